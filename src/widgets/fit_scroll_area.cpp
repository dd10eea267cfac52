#include "widgets/fit_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The content's size hint, not cut to a few dozen lines as a scroll area's
// own is, with room for the vertical scroll bar: where the window is made
// lower than that, the content keeps its width beside the bar.
QSize FitScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    return content->sizeHint() + QSize(f + bar_room(), f);
}

QSize FitScrollArea::minimumSizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    const int f = 2 * frameWidth();
    return {content->minimumSizeHint().width() + f + bar_room(), 4 * fontMetrics().height() + f};
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int FitScrollArea::bar_room() const
{
    const int spacing = style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + std::max(0, spacing);
}
