/*
 * Builds the switch from child widgets: two lever pictures, of which one is shown, a text box and
 * a title. check1_ holds the position and check2_ the text box mode; when one changes,
 * position_changed or text_box_changed brings the children into line. The children are laid out on
 * a resize, and on a repaint when the size differs from last_w_ and last_h_; zeroing these two
 * forces a new layout.
 */
#include "widgets/switch_control.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr double twips = 15.0;
// Rounds to the nearest pixel: 870 twips are 58 pixels, and 875 (58.33) are 58 too.
int px(double tw) { return int(std::nearbyint(tw / twips)); }
constexpr double label1_height = 315;
} // namespace

// One lever picture: a brushed plate, a round bezel and the lever.
class SwitchControl::Lever : public QWidget {
public:
    Lever(bool on, QWidget* parent) : QWidget(parent), on_(on)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents); // clicks belong to the switch
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient plate(r.topLeft(), r.topRight());
        plate.setColorAt(0, QColor(150, 152, 156));
        plate.setColorAt(0.5, QColor(222, 224, 228));
        plate.setColorAt(1, QColor(140, 142, 146));
        p.fillRect(r, plate);
        p.setPen(QColor(255, 255, 255, 40));
        for (int y = 0; y < height(); y += 2)
            p.drawLine(0, y, width(), y);
        // Measured from the shorter side, so that the bezel stays a circle inside the tall plate.
        const double d = std::min(r.width(), r.height()) * 0.62;
        const QPointF c = r.center();
        QRadialGradient bezel(c, d / 2);
        bezel.setColorAt(0, QColor(90, 90, 96));
        bezel.setColorAt(0.8, QColor(40, 40, 44));
        bezel.setColorAt(1, QColor(200, 200, 204));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(bezel);
        p.drawEllipse(c, d / 2, d / 2);
        const double len = r.height() * 0.36;
        // y grows downwards, so the negative length points the lever up for on.
        const QPointF tip = c + QPointF(0, on_ ? -len : len);
        p.setPen(QPen(on_ ? QColor(40, 170, 60) : QColor(200, 40, 40), std::max(3.0, d / 5),
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, tip);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 230, 230));
        p.drawEllipse(c, d / 7, d / 7);
    }

private:
    // Fixed for the life of the picture: the switch changes position by showing the other Lever,
    // not by altering this one.
    bool on_;
};

SwitchControl::SwitchControl(QWidget* parent) : QWidget(parent)
{
    image_off_ = new Lever(false, this);
    image_off_->setObjectName("Image1_0");
    image_off_->setGeometry(0, 0, px(870), px(1650));
    image_on_ = new Lever(true, this);
    image_on_->setObjectName("Image1_1");
    image_on_->setGeometry(0, 0, px(875), px(1650));
    image_on_->hide();
    label1_ = new QLineEdit(QStringLiteral("Text1"), this);
    label1_->setObjectName("Label1");
    label1_->setGeometry(px(30), px(1680), px(855), px(label1_height));
    QFont f = label1_->font();
    f.setPointSizeF(10.5);
    label1_->setFont(f);
    // Made after the levers, the title lies above them in the stacking order of the children.
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    label2_->setGeometry(px(30), px(60), px(735), px(255));
    label2_->setStyleSheet("QLabel { color: rgb(128, 0, 128); }");
    label2_->setAttribute(Qt::WA_NoMousePropagation); // clicks on the title raise nothing
    label2_->hide();
    apply_colors();
    resize(61, 136);
}

void SwitchControl::apply_colors()
{
    // The text box stays black whatever back_color_ is; that colour goes to the switch's own
    // background below.
    label1_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: black; border: none; }")
                               .arg(to_qcolor(fore_color_).name()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, to_qcolor(back_color_));
    setPalette(pal);
    // Any style other than 1 leaves the background unfilled, so the parent shows through.
    setAutoFillBackground(back_style_ == 1);
}

// Asks for visibility relative to the switch, so that the answer is also right while the switch
// itself is not on screen.
int SwitchControl::shown_picture() const { return image_on_->isVisibleTo(this) ? 1 : 0; }

// statechg comes only with a real change, PropertyChanged with every call. A loaded check value of
// 2 differs from both 0 and 1, so it counts as a change either way.
void SwitchControl::set_state(bool on)
{
    const int v = on ? 1 : 0;
    if (v != check1_) {
        check1_ = v;
        position_changed();
    }
    Q_EMIT PropertyChanged(QStringLiteral("state"));
}

void SwitchControl::position_changed()
{
    // Handlers run before the pictures are swapped: state() already gives the new position,
    // shown_picture() still the old one. check1_ is read again afterwards, so a handler that calls
    // set_state still ends with the picture that fits.
    Q_EMIT statechg();
    image_off_->setVisible(check1_ == 0);
    image_on_->setVisible(check1_ != 0);
}

bool SwitchControl::set_distxt(int v)
{
    if (v < 0 || v > 2)
        return false;  // the check box refuses it as an invalid property value
    if (v != check2_) {
        check2_ = v;
        text_box_changed();
    }
    // Called directly so that a changed mode is laid out now rather than at the next paint; it
    // raises Paint even when the mode stays the same.
    repaint_handling();
    Q_EMIT PropertyChanged(QStringLiteral("distxt"));
    return true;
}

void SwitchControl::text_box_changed()
{
    label1_->setVisible(check2_ != 0);
    // Sizes of zero match no switch of a real size, so the next repaint_handling lays the children
    // out again.
    last_w_ = last_h_ = 0;
}

QString SwitchControl::Text() const { return label1_->text(); }
void SwitchControl::SetText(const QString& t) { label1_->setText(t); Q_EMIT PropertyChanged("Text"); }
QString SwitchControl::Title() const { return label2_->text(); }
void SwitchControl::SetTitle(const QString& t) { label2_->setText(t); Q_EMIT PropertyChanged("Title"); }
bool SwitchControl::Style() const { return label1_->isEnabled(); }

void SwitchControl::SetStyle(bool on)
{
    label1_->setEnabled(on);
    label2_->setVisible(on);
    Q_EMIT PropertyChanged(QStringLiteral("Style"));
}

void SwitchControl::SetForeColor(ColorValue c)
{
    fore_color_ = c;
    apply_colors();
    Q_EMIT PropertyChanged(QStringLiteral("ForeColor"));
}

void SwitchControl::SetBackColor(ColorValue c)
{
    back_color_ = c;
    apply_colors();
    Q_EMIT PropertyChanged(QStringLiteral("BackColor"));
}

void SwitchControl::SetBackStyle(int v)
{
    back_style_ = v;
    apply_colors();
    Q_EMIT PropertyChanged(QStringLiteral("BackStyle"));
}

QFont SwitchControl::Font() const { return label1_->font(); }

void SwitchControl::SetFont(const QFont& f)
{
    label1_->setFont(f);
    Q_EMIT PropertyChanged(QStringLiteral("Font"));
}

void SwitchControl::SetEnabled(bool on)
{
    setEnabled(on);
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

// Reckons in twips and converts at the end. A part whose size would come out negative keeps the
// one it has. from_repaint affects only the title's width: at 61 pixels (915 twips) it is 58 after
// a repaint and 60 after a resize.
void SwitchControl::layout(bool from_repaint)
{
    const double W = width() * twips, H = height() * twips;
    // Only mode 1 makes room for the text box. At a height of 136 pixels (2040 twips) the pictures
    // then get 1715 twips, or 114 pixels, and the box fills 115 to 136; otherwise they get 135
    // pixels.
    const double pic_h = check2_ == 1 ? H - label1_height - 10 : H - 10;
    for (QWidget* img : {static_cast<QWidget*>(image_off_), static_cast<QWidget*>(image_on_)})
        if (W - 10 >= 0 && pic_h >= 0)
            img->resize(px(W - 10), px(pic_h));
    // Uses the height the picture was just given, so the pictures have to be resized first.
    if (W - 50 >= 0)
        label1_->setGeometry(px(30), image_off_->height() + px(10), px(W - 50), px(label1_height));
    QFont f = label1_->font();
    f.setPointSize(10);
    label1_->setFont(f);
    const double title_w = from_repaint ? W - 50 : W - 10;
    if (title_w >= 0)
        label2_->resize(px(title_w), label2_->height());
}

void SwitchControl::resizeEvent(QResizeEvent*)
{
    Q_EMIT Resize();
    // Cleared so that the next paint runs layout again, this time with the title width for
    // repaints.
    last_w_ = last_h_ = 0;
    layout(false);
}

void SwitchControl::repaint_handling()
{
    // Raised on every pass, before the size test, so hosts hear of repaints that change nothing.
    Q_EMIT Paint();
    if (last_w_ == width() && last_h_ == height())
        return;
    // Noted before layout, so that a repaint caused by moving the children finds the sizes equal
    // and stops there.
    last_w_ = width();
    last_h_ = height();
    ext_left_ = x();
    ext_top_ = y();
    layout(true);
}

void SwitchControl::paintEvent(QPaintEvent*) { repaint_handling(); }

void SwitchControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the switch raises nothing, so a press can be called off by
    // dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

// Qt sends a release after each press of a double click, so with the left button a host hears
// Click, DblClick, Click.
void SwitchControl::mouseDoubleClickEvent(QMouseEvent*) { Q_EMIT DblClick(); }
