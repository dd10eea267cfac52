/*
 * Composes the picture of one screen from the program's own top-level windows. stacking_order
 * collects the windows that pass shown and has them arranged bottom first; capture_screen paints
 * them in that order, so that a later window covers the earlier ones.
 */
#include "widgets/screen_capture.h"

#include "widgets/window_stacking.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace screen_capture {
namespace {

bool shown(const QWidget* w)
{
    return w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Desktop &&
           w->windowType() != Qt::ToolTip && !w->size().isEmpty();
}

void draw_frame(QPainter& p, const QWidget* w, const QRect& frame, const QRect& client)
{
    // The two rectangles are equal when the window system adds no frame, and then there is nothing
    // to draw.
    if (frame == client)
        return;
    p.fillRect(frame, QColor(10, 36, 106));
    const QRect band(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
    // A band too low for a line of the window's font stays plain colour without a title.
    if (band.height() < QFontMetrics(w->font()).height())
        return;
    p.setPen(Qt::white);
    p.setFont(w->font());
    p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
}

}  // namespace

QList<QWidget*> stacking_order()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (shown(w))
            windows << w;
    return window_stacking::arrange(windows, window_stacking::system_order(), QApplication::activeWindow());
}

QImage capture_screen(const QWidget* reference)
{
    // Without a reference, or a screen for it, the primary screen is taken; with no screen at all
    // a 1024 by 768 area stands in.
    QScreen* screen = reference && reference->screen() ? reference->screen()
                                                       : QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QImage out(desk.size(), QImage::Format_RGB32);
    out.fill(k_desktop);
    QPainter p(&out);
    // Lets the windows be drawn at global coordinates: on a screen that starts at x 1920, a window
    // at 2000 lands at 80 in the image.
    p.translate(-desk.topLeft());
    for (QWidget* w : stacking_order()) {
        const QRect client(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!client.intersects(desk))
            continue;
        p.save();
        // The mask is in the window's own coordinates and has to be moved to its place. The save
        // and restore around it keep the clip from reaching the next window.
        if (!w->mask().isEmpty()) {
            p.setClipRegion(w->mask().translated(client.topLeft()));
        } else {
            draw_frame(p, w, w->frameGeometry(), client);
        }
        p.drawPixmap(client.topLeft(), w->grab());
        p.restore();
    }
    return out;
}

}  // namespace screen_capture
