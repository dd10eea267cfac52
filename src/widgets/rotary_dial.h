#pragma once
// A rotary knob turned by dragging with the left button: Value 0 to 100,
// shown as one of 61 knob pictures. DialMove is raised on every drag step,
// DialChange when a mouse button is released over the knob. Handlers get the
// dial's value by reference; what they assign becomes the dial's Value.
#include <QWidget>

class PropertyBag;

class RotaryDial : public QWidget {
    Q_OBJECT
public:
    explicit RotaryDial(QWidget* parent = nullptr);

    int Value() const { return value_; }
    // 101 and above give 0, below 0 gives 100; no event.
    void SetValue(int v);
    // The knob picture shown (0 to 60).
    int cell() const { return cell_; }
    static int cell_for(int value);
    // The form's store: "Value", default 0. Loading does not redraw, so the
    // knob keeps its picture until Value is written or the knob turned.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

    QSize sizeHint() const override { return {37, 37}; }

Q_SIGNALS:
    void DialMove(int& nValue);
    void DialChange(int& nValue);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int value_ = 0;
    int cell_ = 0;
    float prev_x_ = 0, prev_y_ = 0; // kept across drags on purpose
};
