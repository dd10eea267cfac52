/*
 * Keeps the range, page and position of two scroll bars in bars_ and mirrors them into two
 * QScrollBar children of the bound window. Calls from code change a Bar, clamp it and push it out
 * through sync(); a user's action takes the way through on_action() and scroll_request() into the
 * same setters. raise_change() compares with the value last reported, so one change is not
 * announced twice. Properties may be set before Create(), which builds the widgets from them.
 */
#include "widgets/flat_scroll_bars.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {
// Equals the 16px arrows and margins in the style sheet below; the numbers have to change
// together.
constexpr int bar_thickness = 16;

// Flat look: no bevels, plain grey arrows and thumb.
const char* flat_sheet =
    "QScrollBar { background: #f4f4f4; border: none; margin: 16px 0 16px 0; }"
    "QScrollBar:horizontal { margin: 0 16px 0 16px; }"
    "QScrollBar::handle { background: #c8c8c8; min-height: 12px; min-width: 12px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { background: #e2e2e2; border: none;"
    " width: 16px; height: 16px; subcontrol-origin: margin; }"
    "QScrollBar::add-line:vertical { subcontrol-position: bottom; }"
    "QScrollBar::sub-line:vertical { subcontrol-position: top; }"
    "QScrollBar::add-line:horizontal { subcontrol-position: right; }"
    "QScrollBar::sub-line:horizontal { subcontrol-position: left; }";
} // namespace

FlatScrollBars::FlatScrollBars(QObject* parent) : QObject(parent) {}

// The views are children of the window and not of this object, so they would outlive it without
// this.
FlatScrollBars::~FlatScrollBars() { detach(); }

// The pointers are QPointers: a window or view already destroyed reads as null and is passed over.
// bars_ is left alone, so the properties carry over to the next window.
void FlatScrollBars::detach()
{
    if (window_)
        window_->removeEventFilter(this);
    for (auto& v : views_)
        delete v.data();
    views_ = {};
    shown_later_ = {};
    window_ = nullptr;
}

// A null window just releases the former one.
void FlatScrollBars::Create(QWidget* window)
{
    detach();
    window_ = window;
    if (!window)
        return;
    window->installEventFilter(this);
    for (int bar = 0; bar < 2; ++bar) {
        auto* v = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, window);
        v->setObjectName(bar == 0 ? "HScroll" : "VScroll");
        v->setVisible(bars_[bar].visible);
        v->setEnabled(bars_[bar].enabled);
        connect(v, &QScrollBar::actionTriggered, this, [this, bar](int a) { on_action(bar, a); });
        // The end of a drag reports a position that has not been announced yet.
        connect(v, &QScrollBar::sliderReleased, this, [this, bar] { scroll_request(bar, 8); });
        v->installEventFilter(this);  // presses on the bar raise ScrollClick
        views_[bar] = v;
        sync(bar);
    }
    // Runs after the views got their visibility, since SetStyle() passes over bars that are hidden
    // and undressed.
    SetStyle(style_);
    place();
    wheel_lines_ = QApplication::wheelScrollLines();
    if (wheel_lines_ < 1)
        wheel_lines_ = 3;
}

// In a window of 300 x 200 the horizontal bar starts at y 184 and the vertical one at x 284.
void FlatScrollBars::place()
{
    if (!window_)
        return;
    const int w = window_->width(), h = window_->height();
    if (views_[0])
        views_[0]->setGeometry(0, h - bar_thickness, w, bar_thickness);
    if (views_[1])
        views_[1]->setGeometry(w - bar_thickness, 0, bar_thickness, h);
}

void FlatScrollBars::sync(int bar)
{
    auto* v = views_[bar == 0 ? 0 : 1].data();
    if (!v)
        return;
    const Bar& b = at(bar);
    // Without the block, the range and value set below would go out as signals of the view.
    const QSignalBlocker block(v);
    // n_max includes the page while a QScrollBar's maximum does not: n_max 110 with page 10 gives
    // 100.
    v->setRange(b.n_min, std::max(b.n_min, b.n_max - b.n_page));
    v->setPageStep(b.n_page);
    v->setSingleStep(std::max(1, b.small_change));
    v->setValue(b.n_pos);
}

void FlatScrollBars::clamp(Bar& b)
{
    // A page larger than the range would put the upper end below n_min, which std::clamp does not
    // allow; the position then rests at n_min.
    const int hi = std::max(b.n_min, b.n_max - b.n_page);
    b.n_pos = std::clamp(b.n_pos, b.n_min, hi);
}

// The flag is recorded at once, so Visible() answers with the wish even while the bar still waits
// for its window.
void FlatScrollBars::SetVisible(int bar, bool state)
{
    const int i = bar == 0 ? 0 : 1;
    at(bar).visible = state;
    QScrollBar* v = views_[i];
    if (!v)
        return;
    // On a window nobody sees yet a bar waits for the window to show: one
    // turned on and off again while the window is set up costs nothing.
    shown_later_[i] = state && window_ && !window_->isVisible();
    if (shown_later_[i])
        return;
    if (state)
        dress(v);
    v->setVisible(state);
}

// The exchange clears each flag as it is read, so a later Show event does not bring the bar up
// again.
void FlatScrollBars::show_waiting()
{
    for (int i = 0; i < 2; ++i)
        if (QScrollBar* v = views_[i]; v && std::exchange(shown_later_[i], false)) {
            dress(v);
            v->setVisible(true);
        }
}

void FlatScrollBars::SetOrientation(int orientation)
{
    orientation_ = orientation;
    show_bars();
}

void FlatScrollBars::show_bars()
{
    SetVisible(0, orientation_ == 0 || orientation_ == 2);
    SetVisible(1, orientation_ == 1 || orientation_ == 2);
}

void FlatScrollBars::SetStyle(int style)
{
    style_ = style;
    // A hidden bar takes the flat look when it is first shown: a style
    // sheet costs its bar a style of its own.
    for (int bar = 0; bar < 2; ++bar)
        if (QScrollBar* v = views_[bar]; v && (!v->isHidden() || !v->styleSheet().isEmpty()))
            dress(v);
}

// Style 0 clears the sheet and any other value gives the flat one. An unchanged sheet is not set
// again, as that would make Qt restyle the bar for nothing.
void FlatScrollBars::dress(QScrollBar* v) const
{
    const QString sheet = style_ == 0 ? QString() : QString::fromLatin1(flat_sheet);
    if (v->styleSheet() != sheet)
        v->setStyleSheet(sheet);
}

void FlatScrollBars::SetEnabled(int bar, bool on)
{
    at(bar).enabled = on;
    if (auto* v = views_[bar == 0 ? 0 : 1].data())
        v->setEnabled(on);
}

// Max() stays as it was. If the clamp moves the position no signal goes out here, in contrast to
// SetMax().
void FlatScrollBars::SetMin(int bar, int value)
{
    Bar& b = at(bar);
    const int max = Max(bar), page = b.n_page;
    b.n_min = value;
    b.n_max = max + page;
    clamp(b);
    sync(bar);
}

// The value excludes the page: with page 10, SetMax(100) stores 110. Change follows only if the
// position differs from the last one reported.
void FlatScrollBars::SetMax(int bar, int value)
{
    Bar& b = at(bar);
    b.n_max = b.n_page + value;
    clamp(b);
    sync(bar);
    raise_change(bar, false);
}

// A value out of range is clamped: 120 with a maximum of 100 ends at 100, and if 100 was already
// reported, nothing is raised.
void FlatScrollBars::SetValue(int bar, int value)
{
    Bar& b = at(bar);
    if (value == b.n_pos)
        return;
    b.n_pos = value;
    clamp(b);
    sync(bar);
    raise_change(bar, false);
}

// Holds Max() steady by moving n_max along: going from page 10 to 20 at a maximum of 100 takes
// n_max from 110 to 120.
void FlatScrollBars::SetLargeChange(int bar, int value)
{
    Bar& b = at(bar);
    const int m = b.n_max - b.n_page;
    b.n_page = value;
    b.n_max = m + value;
    clamp(b);
    sync(bar);
}

void FlatScrollBars::raise_change(int bar, bool scrolling)
{
    int e = bar;
    if (Value(bar) == at(bar).last_value)
        return;
    if (scrolling)
        Q_EMIT Scroll(e);
    else
        Q_EMIT Change(e);
    // Read again after the signal, so a value that a slot has set meanwhile counts as reported.
    at(bar).last_value = Value(bar);
}

void FlatScrollBars::scroll_request(int bar, int request, int track)
{
    switch (request) {
    case 0: {
        const int v = Value(bar) - SmallChange(bar);
        SetValue(bar, v >= Min(bar) ? v : Min(bar));
        break;
    }
    case 1: {
        const int v = Value(bar) + SmallChange(bar);
        SetValue(bar, v <= Max(bar) ? v : Max(bar));
        break;
    }
    // Page steps lean on the clamp in SetValue(): from 95 with page 10 and maximum 100 the bar
    // stops at 100.
    case 2: SetValue(bar, Value(bar) - LargeChange(bar)); break;
    case 3: SetValue(bar, Value(bar) + LargeChange(bar)); break;
    case 5:
        SetValue(bar, track);
        raise_change(bar, true);
        return;
    case 6: SetValue(bar, Min(bar)); break;
    case 7: SetValue(bar, Max(bar)); break;
    case 8: break;
    default: return;
    }
    raise_change(bar, false);
}

void FlatScrollBars::press(int bar, int button)
{
    int e = bar == 0 ? 0 : 1;
    int b = button;
    Q_EMIT ScrollClick(e, b);
}

bool FlatScrollBars::wheel(int delta)
{
    int e = 1;
    // One notch forward (120) with a small change of 1 and three lines gives -3. The division
    // drops partial notches, so a delta of 60 gives 0 and the event is passed on.
    int amount = (-delta / 120) * SmallChange(1) * wheel_lines_;
    // Both arguments are references: a slot can redirect the turn to the other bar, change the
    // amount or cancel it with 0.
    Q_EMIT MouseWheel(e, amount);
    if (amount == 0)
        return false;
    SetValue(e, Value(e) + amount);
    return true;
}

void FlatScrollBars::on_action(int bar, int action)
{
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = 0; break;
    case QAbstractSlider::SliderSingleStepAdd: request = 1; break;
    case QAbstractSlider::SliderPageStepSub: request = 2; break;
    case QAbstractSlider::SliderPageStepAdd: request = 3; break;
    case QAbstractSlider::SliderToMinimum: request = 6; break;
    case QAbstractSlider::SliderToMaximum: request = 7; break;
    case QAbstractSlider::SliderMove: request = 5; break;
    default: return;
    }
    auto* v = views_[bar].data();
    // During a drag sliderPosition() already holds the new place while the view's value is still
    // the old one. Slots run inside this call and may release the bars, so the view is fetched
    // anew afterwards.
    scroll_request(bar, request, v ? v->sliderPosition() : 0);
    // Our position wins over the one the bar would have taken by itself.
    if ((v = views_[bar].data()))
        v->setSliderPosition(Value(bar));
}

// Presses are only reported and still reach the bar. A wheel turn over the window is consumed when
// it gives a nonzero amount and the vertical bar is marked visible.
bool FlatScrollBars::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        for (int bar = 0; bar < 2; ++bar)
            if (watched == views_[bar] && (button == Qt::LeftButton || button == Qt::RightButton))
                press(bar, button == Qt::LeftButton ? 1 : 2);
    }
    if (watched == window_) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::Show)
            show_waiting();
        else if (event->type() == QEvent::Wheel && Visible(1)) {
            auto* we = static_cast<QWheelEvent*>(event);
            if (wheel(we->angleDelta().y()))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
