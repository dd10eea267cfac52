#pragma once
// A two-position toggle switch: the lever picture (off: red lever down, on:
// green lever up), an optional text box under it and a title at its top.
// The host sets the position through set_state and hears every change by
// statechg; clicks only raise Click / DblClick, they never move the lever.
// Positions are kept in twips (15 to the pixel) like the layout they follow.
#include "widgets/gauge_math.h"

#include <QWidget>

class PropertyBag;
class QLabel;
class QLineEdit;

class SwitchControl : public QWidget {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);

    bool state() const { return check1_ == 1; } // a greyed 2 reads as off
    void set_state(bool on);
    int check_value() const { return check1_; }
    QString Text() const;
    void SetText(const QString& t);
    QString Title() const;
    void SetTitle(const QString& t);
    bool Style() const;
    void SetStyle(bool on);
    int distxt() const { return check2_; }
    // 0 no text box, 1 shown under the pictures, 2 shown at the bottom; any
    // other value is an invalid property value: false, and nothing changes.
    [[nodiscard]] bool set_distxt(int v);
    ColorValue ForeColor() const { return fore_color_; }
    void SetForeColor(ColorValue c);
    ColorValue BackColor() const { return back_color_; }
    void SetBackColor(ColorValue c);
    int BackStyle() const { return back_style_; } // 0 transparent, 1 opaque
    void SetBackStyle(int v);
    QFont Font() const;
    void SetFont(const QFont& f);
    void SetEnabled(bool on);

    // The form's store: saving leaves out values equal to their defaults;
    // loading applies each stored value at once and skips those a part
    // refuses (a "state" or "distxt" outside 0 to 2).
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);
    int extleft() const { return ext_left_; }
    int exttop() const { return ext_top_; }

    // The picture shown: 0 off, 1 on.
    int shown_picture() const;

    QSize sizeHint() const override { return {61, 136}; }

Q_SIGNALS:
    void Resize();
    void Paint();
    void Click();
    void DblClick();
    void statechg();
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Lever;
    void layout(bool from_repaint);
    void repaint_handling();
    void position_changed();
    void text_box_changed();

    void apply_colors();
    QFont ambient_font() const;

    int check1_ = 0, check2_ = 0;
    ColorValue back_color_ = sys_color(15);
    ColorValue fore_color_ = rgb_value(255, 255, 255);
    int back_style_ = 1;
    double last_w_ = 0, last_h_ = 0;
    int ext_left_ = 0, ext_top_ = 0;
    QLineEdit* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    Lever* image_off_ = nullptr;
    Lever* image_on_ = nullptr;
};
