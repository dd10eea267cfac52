#include "widgets/menu_surface.h"

#include "widgets/navigation_menu.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

#include <algorithm>

MenuSurface::MenuSurface(NavigationMenu* menu, QWidget* parent, const QString& name)
    : QWidget(parent), menu_(menu)
{
    setObjectName(name);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    kept_ = QImage(1, 1, QImage::Format_RGB32);
    kept_.fill(Qt::white);
}

void MenuSurface::clear()
{
    kept_.fill(Qt::white);
    clear_overlay();
}

void MenuSurface::show_kept()
{
    overlay_on_ = false;
    if (!redrawing_)
        update();
}

void MenuSurface::clear_overlay()
{
    if (!overlay_.isNull())
        overlay_.fill(Qt::transparent);
    overlay_on_ = false;
    if (!redrawing_)
        update();
}

void MenuSurface::set_stale()
{
    stale_ = true;
    update();
}

void MenuSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, kept());
    if (overlay_on_)
        p.drawImage(0, 0, overlay());
}

QImage& MenuSurface::kept()
{
    if (stale_ && !redrawing_) {
        stale_ = false;
        redrawing_ = true;
        menu_->redraw_strip(this);
        redrawing_ = false;
    }
    // What was drawn stays where it was when the surface changes size, and
    // the kept image only grows. A surface drawn on while still narrow
    // (before the host window took its size: the node list) keeps the room
    // its texts need, so that they are not cut off; the strips are drawn
    // when painted, at their size.
    const QSize s(std::max({kept_.width(), width(), room_w_}), std::max({kept_.height(), height(), 1}));
    if (kept_.size() != s) {
        QImage grown(s, QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter(&grown).drawImage(0, 0, kept_);
        kept_ = grown;
    }
    return kept_;
}

QImage& MenuSurface::overlay()
{
    const QSize s(std::max(1, width()), std::max(1, height()));
    if (overlay_.size() != s) {
        overlay_ = QImage(s, QImage::Format_ARGB32_Premultiplied);
        overlay_.fill(Qt::transparent);
    }
    return overlay_;
}

void MenuSurface::mouseMoveEvent(QMouseEvent* event)
{
    menu_->pointer_move(this, event->position(), event->buttons());
}

void MenuSurface::mouseReleaseEvent(QMouseEvent* event)
{
    menu_->pointer_release(this, event->position(), event->button());
}

void MenuSurface::leaveEvent(QEvent*)
{
    menu_->pointer_leave(this);
}

void MenuSurface::wheelEvent(QWheelEvent* event)
{
    if (menu_->pointer_wheel(this, event->angleDelta().y()))
        event->accept();
    else
        event->ignore();
}

// The bar's side of a stale surface, drawn afresh as the current selection
// and size give it: the upper strip holds the buttons down to the selected
// one, which is drawn selected; the lower strip holds the rest; a header
// bar is drawn over what it showed.
void NavigationMenu::redraw_strip(MenuSurface* strip)
{
    if (strip == pic_top_ || strip == pic_buttom_) {
        draw_header(strip);
        return;
    }
    strip->clear();
    if (strip == pic_button_top_) {
        const int k = selected_;
        frame_outline(strip->kept(), 2, 0, strip->width() - 3, k * 32);
        for (int r = 1; r <= k; ++r)
            draw_button(strip, r, 0);
        draw_button(strip, k, 2);
    } else {
        frame_outline(strip->kept(), 2, 0, strip->width() - 3, strip->height() - 4);
        for (int r = 1; r <= button_count_ - selected_; ++r)
            draw_button(strip, r, 0);
    }
    strip->show_kept();
}

void NavigationMenu::draw_stale_strips()
{
    for (MenuSurface* strip : {pic_button_top_, pic_button_})
        if (strip->stale())
            strip->kept();
}
