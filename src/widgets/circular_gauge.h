#pragma once
// The circular progress gauge (the busy dialog's countdown display): a value
// between Min and Max shown as a coloured arc or a needle on a full circle
// or an arc, with optional ticks, border, circle fill, value text with a
// shadow, a stretched background picture and a shape mask.
#include "widgets/gauge_math.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>

class PropertyBag;

class CircularGauge : public QFrame {
    Q_OBJECT
public:
    explicit CircularGauge(QWidget* parent = nullptr);

    // The gauge's state; every field has a setter below.
    struct State {
        bool ShowBorder = true, ShowValue = false, Gradient = true, ShowZeroLine = false;
        bool Clockwise = true, Fade = false, Tricolor = true, ShowNeedle = false;
        bool TextShadow = false, AutoSize = true, ShowArc = true, ShowCircle = true;
        bool ShowValueAsPercent = false, AutoMask = false;
        int Radius = 0, Min = 0, Max = 100, Value = 50, OffsetAngle = 0;
        int XCenter = 0, YCenter = 0, Span = 360, TextOffsetX = 0, TextOffsetY = 0;
        float TickFrequency = 10;
        int BorderWidth = 1, TickSize = 4, TickWidth = 1;
        int TextShadowXOffset = 1, TextShadowYOffset = 1;
        ColorValue BorderColor = 0, StartColor = 192, EndColor = 49152, MidColor = 65535;
        ColorValue TextColor = 0xFFFFFF, NeedleColor = sys_color(18), TickColor = 0;
        ColorValue CircleColor = sys_color(15), TextShadowColor = 0x808080;
        int TickStyle = 0;    // 0 none, 1 line, 2/3 filled/hollow circle, 4/5 filled/hollow square
        int TickPosition = 0; // 0 inside, 1 outside, 2 centred on the circle
    };
    const State& state() const { return st_; }

    void Repaint();
    void AutoSizeToPicture();
    void RecheckColors();
    // The drawn gauge (what the control shows inside its border).
    const QImage& image() const { return image_; }
    QColor colorAt(float f) const;

    int Value() const { return st_.Value; }
    void SetValue(int v);
    void SetMin(int v);
    void SetMax(int v);
    void SetOffsetAngle(int v);
    void SetSpan(int v);
    void SetBorderWidth(int v);
    void SetRadius(int v);
    void SetXCenter(int v);
    void SetYCenter(int v);
    void SetAutoSize(bool on);
    void SetAutoMask(bool on);
    void SetShowArc(bool on);
    void SetShowNeedle(bool on);
    void SetShowValue(bool on);
    void SetShowValueAsPercent(bool on);
    void SetShowBorder(bool on);
    void SetShowCircle(bool on);
    void SetShowZeroLine(bool on);
    void SetClockwise(bool on);
    void SetFade(bool on);
    void SetGradient(bool on);
    void SetTricolor(bool on);
    void SetTextShadow(bool on);
    void SetStartColor(ColorValue c);
    void SetMidColor(ColorValue c);
    void SetEndColor(ColorValue c);
    void SetBorderColor(ColorValue c);
    void SetCircleColor(ColorValue c);
    void SetNeedleColor(ColorValue c);
    void SetTextColor(ColorValue c);
    void SetTextShadowColor(ColorValue c);
    void SetTickColor(ColorValue c);
    void SetTextOffsetX(int v);
    void SetTextOffsetY(int v);
    void SetTextShadowXOffset(int v);
    void SetTextShadowYOffset(int v);
    void SetTickFrequency(float v);
    void SetTickPosition(int v);
    void SetTickSize(int v);
    void SetTickStyle(int v);
    void SetTickWidth(int v);
    void SetGaugeFont(const QFont& f);

    // The control window's own settings.
    ColorValue BackColor() const { return back_color_; }
    void SetBackColor(ColorValue c);
    ColorValue MaskColor() const { return mask_color_; }
    void SetMaskColor(ColorValue c);
    bool Inset() const { return frameShape() != QFrame::NoFrame; }
    void SetInset(bool on);
    bool UseMask() const { return transparent_; }
    void SetUseMask(bool on);
    QPixmap Picture() const { return picture_; }
    void SetPicture(const QPixmap& p);
    QPixmap MaskPicture() const { return mask_picture_; }
    void SetMaskPicture(const QPixmap& p);

    // The form's store: saving leaves out values equal to their defaults;
    // loading takes the stored values as they stand (pixel values are kept
    // in twips) and ends with AutoMask through its setter.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

Q_SIGNALS:
    // A property changed, under its saved name ("Border" for ShowBorder).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont ambient_font() const;
    void announce(const char* name) { Q_EMIT PropertyChanged(QString::fromLatin1(name)); }
    void apply_geometry();
    void compose_mask();
    void apply_window_mask();
    GaugeColors colors() const;

    State st_;
    ColorValue start_resolved_ = 192, mid_resolved_ = 65535, end_resolved_ = 49152;
    ColorValue back_color_ = sys_color(15);
    ColorValue mask_color_ = sys_color(15);
    bool transparent_ = false;
    QPixmap picture_, mask_picture_;
    QImage back_stretched_, mask_stretched_;
    QImage image_;
};
