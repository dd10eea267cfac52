/*
 * Shows a line of text while sparing the layout above it. setText compares the new text's width
 * with laid_out_width_, the width sizeHint last gave out, and either calls updateGeometry at once
 * or sets untold_. The event filter on the parent passes such a held-back change on later.
 */
#include "widgets/status_panel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>


namespace {
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter;
}

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) { watch_parent(); }

QSize StatusPanel::hint_for(const QString& text) const
{
    // An unused slot has an invalid size; without that test its null text would match an empty
    // one.
    for (const Measured& m : measured_)
        if (m.hint.isValid() && m.text == text)
            return m.hint;
    // As a QLabel without frame, margin or indent measures one line.
    const QRect r = fontMetrics().boundingRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, kFlags, text);
    const QMargins m = contentsMargins();
    const QSize hint(r.width() + m.left() + m.right(), r.height() + m.top() + m.bottom());
    measured_[next_measured_] = {text, hint};
    // The slots are refilled in turn, so the oldest of the four measurements is overwritten.
    next_measured_ = (next_measured_ + 1) % measured_.size();
    return hint;
}

QSize StatusPanel::sizeHint() const
{
    const QSize h = hint_for(text_);
    laid_out_width_ = h.width();
    return h;
}

void StatusPanel::setText(const QString& text)
{
    if (text == text_)
        return;
    const int wanted = hint_for(text).width();
    text_ = text;
    const int had = laid_out_width_;
    // With 80 laid out in a panel 100 wide, a text of 90 is held back and one of 110 asks at once.
    // A negative width means that no hint was asked for yet.
    if (had < 0 || (wanted != had && (wanted >= width() || had >= width()))) {
        untold_ = false;
        updateGeometry();
    } else if (wanted != had) {
        untold_ = true;
    }
    update();
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    const QRect r = contentsRect();
    QPainter p(this);
    // The last character of the key tells enabled from disabled, so that the two pictures of one
    // text are kept apart.
    looks_.paint(p, r.topLeft(), r.size(), text_ + (isEnabled() ? u'1' : u'0'), [this, r](QPainter& ip) {
        ip.setFont(font());
        style()->drawItemText(&ip, QRect(QPoint(0, 0), r.size()), kFlags, palette(), isEnabled(), text_,
                              foregroundRole());
    });
}

void StatusPanel::changeEvent(QEvent* event)
{
    looks_.forget_on(event);
    // A new font or style measures the text anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The sizes must go before updateGeometry, or the layout would be given those of the old
        // font or style.
        measured_ = {};
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

bool StatusPanel::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watch_parent();
    return QWidget::event(event);
}

void StatusPanel::watch_parent()
{
    if (QWidget* bar = parentWidget()) {
        // Taking the filter off first keeps it from being installed twice.
        bar->removeEventFilter(this);
        bar->installEventFilter(this);
    }
}

// A former parent may still carry this filter; its events fail the comparison with parentWidget().
// The result is false throughout, so the bar still handles the event itself.
bool StatusPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The bar is about to be laid out (it comes before the bar's layout
    // sees the event): with the text as it stands.
    if (watched == parentWidget() && untold_
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        untold_ = false;
        updateGeometry();
    }
    return false;
}
