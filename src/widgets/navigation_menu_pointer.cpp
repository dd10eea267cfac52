// Pointer handling of the navigation bar: hover looks of the strip rows and
// of the node captions, and left clicks. Qt's enter and leave events stand in
// for the polling that noticed the pointer leaving a strip or the list.
#include "widgets/flat_scroll_bars.h"
#include "widgets/menu_surface.h"
#include "widgets/navigation_menu.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Row arithmetic works on whole pixels, a half going to the even neighbour.
int whole(double v) { return int(std::nearbyint(v)); }

// Rows are 32 pixels high and count from 1. Hovering measures from pixel 1: y = 32 gives 31 / 32 +
// 1 = 1, y = 33 gives row 2.
int strip_hover_row(double y) { return whole(y - 1) / 32 + 1; }
int strip_click_row(double y) { return whole(y) / 32 + 1; }
// Node rows are 21 pixels high below a 26-pixel top: y = 46 is row 1, y = 47 row 2. Division
// truncates toward zero, so y = 10 would give row 1 as well; the callers turn away y below 26
// first.
int node_row(double y) { return whole(y - 26) / 21 + 1; }

} // namespace

void NavigationMenu::pointer_move(MenuSurface* surface, QPointF pos, Qt::MouseButtons held)
{
    if (held != Qt::NoButton)
        return;
    if (surface == pic_button_top_ || surface == pic_button_)
        strip_move(surface == pic_button_top_, pos);
    else if (surface == pic_cmd2_)
        nodes_move(pos);
}

void NavigationMenu::pointer_release(MenuSurface* surface, QPointF pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (surface == pic_button_top_ || surface == pic_button_)
        strip_click(surface == pic_button_top_, pos);
    else if (surface == pic_cmd2_)
        nodes_click(pos);
}

void NavigationMenu::pointer_leave(MenuSurface* surface)
{
    if (surface == pic_cmd2_) {
        // Only the underline goes; the remembered row stays, so coming back
        // onto the same caption underlines nothing until another row.
        pic_cmd2_->clear_overlay();
        return;
    }
    // Only the strip that holds the hover may clear it. When a move on the other strip came in
    // before this leave, hover_in_top_ already names that one and its lit row stays.
    if ((surface == pic_button_top_) == hover_in_top_)
        strip_left();
}

bool NavigationMenu::pointer_wheel(MenuSurface* surface, int delta)
{
    // The wheel over the node list turns the list's scroll bar.
    return surface == pic_cmd2_ && scroll_->Visible(1) && scroll_->wheel(delta);
}

void NavigationMenu::strip_move(bool top, QPointF pos)
{
    MenuSurface* strip = top ? pic_button_top_ : pic_button_;
    // Row numbers count within one strip, so the number from the other strip is dropped; otherwise
    // the same number here would pass for already lit.
    if (hover_in_top_ != top)
        hover_row_ = 0;
    hover_in_top_ = top;
    const double x = pos.x(), y = pos.y();
    const int sw = strip->width(), sh = strip->height();
    if (!(x > 1 && x < sw - 2 && y > 1 && y < (top ? sh : sh - 3)))
        return;
    const int r = strip_hover_row(y);
    if (r == hover_row_)
        return;
    if (top) {
        // The old row goes back to its resting look before the new one is lit: 3 for the selected
        // button, 0 for the rest. Under the pointer these become 2 and 1.
        if (hover_row_ != 0)
            draw_button(strip, hover_row_, hover_row_ == selected_ ? 3 : 0);
        draw_button(strip, r, r == selected_ ? 2 : 1);
        hover_row_ = r;
        Q_EMIT ButtonMouseMove(buttons_.value(r - 1));
    } else {
        if (r > button_count_)
            return;
        if (hover_row_ != 0)
            draw_button(strip, hover_row_, 0);
        draw_button(strip, r, 1);
        hover_row_ = r;
        // The lower strip goes on after the selected button: with selected_ = 2 its row 1 is
        // button 3, at index 2. strip_click counts the same way.
        Q_EMIT ButtonMouseMove(buttons_.value(selected_ + r - 1));
    }
}

void NavigationMenu::strip_left()
{
    if (hover_row_ == 0)
        return;
    MenuSurface* strip = hover_in_top_ ? pic_button_top_ : pic_button_;
    draw_button(strip, hover_row_, hover_in_top_ && hover_row_ == selected_ ? 3 : 0);
    hover_row_ = 0;
}

void NavigationMenu::strip_click(bool top, QPointF pos)
{
    MenuSurface* strip = top ? pic_button_top_ : pic_button_;
    const double x = pos.x(), y = pos.y();
    const int sw = strip->width(), sh = strip->height();
    if (!(x > 1 && x < sw - 2 && y > 1 && y < (top ? sh : sh - 3)))
        return;
    const int r = strip_click_row(y);
    if (r > button_count_)
        return;
    select_button(top ? r : selected_ + r);
}

// The hit area ends at 46 pixels, the text's left edge, plus the caption's width, so a 60-pixel
// caption is hit below x = 106. A row without a node has an empty caption and still hits below 46,
// so callers also compare the row with Count().
bool NavigationMenu::hit_command(int row, double x) const
{
    QString caption;
    if (const MenuButton* b = selectedButton(); b && row >= 1 && row <= b->Count())
        caption = b->Nodes[row - 1]->Caption;
    return x < QFontMetrics(pic_cmd2_->font()).horizontalAdvance(caption) + 16 + 30;
}

void NavigationMenu::nodes_move(QPointF pos)
{
    const double x = pos.x(), y = pos.y();
    auto plain = [this] {
        pic_cmd2_->clear_overlay();
        node_hover_row_ = 0;
        pic_cmd2_->unsetCursor();
    };
    if (y < 26 || x < 25) {
        if (node_hover_row_ != 0)
            plain();
        return;
    }
    const int r = node_row(y);
    MenuButton* button = selectedButton();
    if (!button)
        return;
    const int m = button->Count();
    if (r != node_hover_row_) {
        if (hit_command(r, x) && r <= m) {
            MenuNode* node = button->Nodes[r - 1];
            pic_cmd2_->clear_overlay();
            // The clicked row gets the hand and the signal but no underline, and node_hover_row_
            // does not take its number.
            if (r != clicked_node_) {
                QPainter p(&pic_cmd2_->overlay());
                QFont f = pic_cmd2_->font();
                f.setUnderline(true);
                p.setFont(f);
                p.setPen(QColor(0, 0, 128));
                // drawText wants the baseline, hence the ascent. Row 2 starts at y = 47 and the
                // top of its text lies at 21 + 29 = 50.
                p.drawText(46, (r - 1) * 21 + 29 + QFontMetrics(f).ascent(), node->Caption);
                p.end();
                pic_cmd2_->set_overlay_on();
                node_hover_row_ = r;
            }
            pic_cmd2_->setCursor(hand_);
            Q_EMIT CommandMouseMove(button, node);
        } else if (node_hover_row_ != 0) {
            plain();
        }
    }
    // A move along the underlined row skips the block above, so running off the end of its caption
    // is noticed here.
    if (r == node_hover_row_ && !hit_command(r, x))
        plain();
}

void NavigationMenu::nodes_click(QPointF pos)
{
    const double x = pos.x(), y = pos.y();
    const MenuButton* button = selectedButton();
    if (y < 26 || x < 25 || !button)
        return;
    const int r = node_row(y);
    if (r <= button->Count() && hit_command(r, x))
        click_command_row(r);
}

MenuNode* NavigationMenu::node_at(QPointF pos) const
{
    const MenuButton* button = selectedButton();
    if (pos.y() < 26 || pos.x() < 25 || !button)
        return nullptr;
    const int r = node_row(pos.y());
    return r >= 1 && r <= button->Count() && hit_command(r, pos.x()) ? button->Nodes[r - 1] : nullptr;
}

// A disabled widget gets no mouse events of its own; its filter still sees
// them, so that a click on a node of the disabled bar can be answered.
bool NavigationMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pic_cmd2_ && !isEnabled() && event->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            if (MenuNode* node = node_at(e->position()))
                Q_EMIT CommandRefused(selectedButton(), node);
    }
    return QWidget::eventFilter(watched, event);
}

void NavigationMenu::click_command_row(int row)
{
    // Rows count from 1, so 0 means none clicked yet. The former row gets its call before
    // clicked_node_ takes the new number; a second click on the same row makes both calls.
    if (clicked_node_ != 0)
        click_command(clicked_node_, false);
    clicked_node_ = row;
    click_command(row, true);
}
