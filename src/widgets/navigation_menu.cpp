/*
 * Draws a column of group buttons that parts at the selected one: the buttons down to it stand in
 * the upper strip, the rest in the lower strip, and its node list lies between two header bars.
 * Adding a button or resizing runs relayout, which places everything as if nothing were selected
 * and then selects the former button again. Strips and header bars are only marked stale and get
 * drawn when next painted or drawn on, while draw_commands draws the node list at once. Button and
 * node numbers count from 1, with 0 for none.
 */
#include "widgets/navigation_menu.h"

#include "widgets/flat_scroll_bars.h"
#include "widgets/hand_cursor.h"
#include "widgets/menu_surface.h"
#include "widgets/paint_helpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

const QColor grey(128, 128, 128);

// Pictures of the image lists are keyed on black; transparent parts of a
// picture become black so that they stay see-through.
QImage keyed(const QPixmap& pix)
{
    QImage img(pix.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    // The temporary painter ends with this statement, so none is still open on the image when it
    // is returned.
    QPainter(&img).drawPixmap(0, 0, pix);
    return img;
}

// Each icon gives one entry, a null icon a null pixmap, so the positions that Ico refers to do not
// shift.
QList<QPixmap> pixmaps(const QList<QIcon>& icons, int size)
{
    QList<QPixmap> out;
    for (const QIcon& i : icons)
        out.append(i.pixmap(size, size));
    return out;
}

} // namespace

MenuNode* MenuButton::SetNode(const QString& key, const QString& caption, int ico,
                              const QString& tag, bool visabled)
{
    auto* n = new MenuNode(this);
    n->Key = key;
    n->Caption = caption;
    n->Ico = ico;
    n->Tag = tag;
    n->Visabled = visabled;
    return n;
}

void MenuButton::AddNode(MenuNode* node)
{
    if (node)
        Nodes.append(node);
}

NavigationMenu::NavigationMenu(QWidget* parent) : QWidget(parent), skin_(menu_skin()), hand_(widgets::hand_cursor())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    pic_button_top_ = new MenuSurface(this, this, "PicButtonTop");
    pic_top_ = new MenuSurface(this, this, "PicTop");
    // A plain widget that clips the taller node list inside it; scrolling moves pic_cmd2_ up and
    // down within this one.
    pic_cmd_ = new QWidget(this);
    pic_cmd_->setObjectName("PicCmd");
    pic_cmd_->setAutoFillBackground(true);
    QPalette pal = pic_cmd_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pic_cmd_->setPalette(pal);
    pic_cmd2_ = new MenuSurface(this, pic_cmd_, "PicCmd2");
    pic_cmd2_->installEventFilter(this);
    pic_buttom_ = new MenuSurface(this, this, "PicButtom");
    pic_button_ = new MenuSurface(this, this, "PicButton");
    for (QWidget* w : {static_cast<QWidget*>(pic_button_top_), static_cast<QWidget*>(pic_button_)})
        w->setCursor(hand_);
    // Nothing is placed before the first button arrives.
    for (QWidget* w : {static_cast<QWidget*>(pic_button_top_), static_cast<QWidget*>(pic_top_),
                       pic_cmd_, static_cast<QWidget*>(pic_buttom_),
                       static_cast<QWidget*>(pic_button_)})
        w->hide();

    scroll_ = new FlatScrollBars(this);
    scroll_->Create(pic_cmd_);
    scroll_->SetStyle(2);
    connect(scroll_, &FlatScrollBars::Change, this, [this](int& bar) { ScrollBar_Change(bar); });
    connect(scroll_, &FlatScrollBars::Scroll, this, [this](int& bar) { ScrollBar_Scroll(bar); });
}

NavigationMenu::~NavigationMenu() = default;

void NavigationMenu::SetImageList32(const QList<QPixmap>& images)
{
    // Rows already laid out keep the pictures they were laid out with.
    draw_stale_strips();
    images32_ = images;
}

void NavigationMenu::SetImageList32(const QList<QIcon>& icons) { SetImageList32(pixmaps(icons, 32)); }
void NavigationMenu::SetImageList16(const QList<QPixmap>& images)
{
    images16_ = images;
    // Without this, a null entry of the new list would be filled by the former draw function.
    draw16_ = nullptr;
}

void NavigationMenu::SetImageList16(const QList<QIcon>& icons) { SetImageList16(pixmaps(icons, 16)); }

void NavigationMenu::SetImageList16(int count, std::function<QPixmap(int)> draw)
{
    // The null pixmaps mark entries not drawn yet; a negative count gives an empty list.
    images16_ = QList<QPixmap>(std::max(0, count));
    draw16_ = std::move(draw);
}

// Does no range check: callers make sure that ico lies in 1 to images16_.size(). The picture is
// stored in the mutable list, so draw16_ runs once for an entry unless it returns a null pixmap,
// which is asked for again next time. The reference points into the list and holds only until the
// list is replaced.
const QPixmap& NavigationMenu::image16(int ico) const
{
    QPixmap& pix = images16_[ico - 1];
    if (pix.isNull() && draw16_)
        pix = draw16_(ico - 1);
    return pix;
}

const QList<QPixmap>& NavigationMenu::ImageList16() const
{
    for (int i = 1; i <= images16_.size(); ++i)
        image16(i);
    return images16_;
}

MenuButton* NavigationMenu::SetButton(const QString& key, const QString& caption, int ico,
                               const QString& tag, bool visabled)
{
    auto* b = new MenuButton(this);
    b->Key = key;
    b->Caption = caption;
    b->Ico = ico;
    b->Tag = tag;
    b->Visabled = visabled;
    return b;
}

void NavigationMenu::AddButton(MenuButton* button)
{
    if (!button)
        return;
    buttons_.append(button);
    relayout();
}

void NavigationMenu::SetClickButton(const QString& buttonKey, const QString& nodeKey)
{
    int b = 0;
    for (int i = 0; i < buttons_.size() && b == 0; ++i)
        if (buttons_[i]->Key == buttonKey)
            b = i + 1;
    if (b == 0)
        return;
    // Raises ButtonClick when the selection changes. A handler may select another button
    // meanwhile, hence the test of selected_ before a node of this one is clicked.
    select_button(b);
    if (nodeKey.isEmpty() || b != selected_)
        return;
    const MenuButton* button = buttons_[b - 1];
    for (int j = 0; j < button->Nodes.size(); ++j) {
        if (button->Nodes[j]->Key == nodeKey) {
            click_command_row(j + 1);
            return;
        }
    }
}

void NavigationMenu::SetEnabled(bool on)
{
    setEnabled(on);
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

QWidget* NavigationMenu::hWnd() const { return pic_button_; }

MenuButton* NavigationMenu::selectedButton() const
{
    return selected_ > 0 ? buttons_.value(selected_ - 1) : nullptr;
}

// The list moves up by the bar's value: at 38 its top lies at y = -38 in the command area. Other
// bars are ignored.
void NavigationMenu::ScrollBar_Change(int eBar)
{
    if (eBar == 1)
        pic_cmd2_->move(pic_cmd2_->x(), -scroll_->Value(1));
}

void NavigationMenu::resizeEvent(QResizeEvent*) { relayout(); }

void NavigationMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The size stays empty until the first layout, which needs a button.
    if (frame_size_.isEmpty()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    const QRect laid_out(QPoint(0, 0), frame_size_);
    p.setClipRect(laid_out, Qt::IntersectClip);
    p.fillRect(laid_out, Qt::white);
    for (std::size_t i = 0; i < frame_outlines_.size(); ++i) {
        const QRect& o = frame_outlines_[i];
        frame_outline(p, o.left(), o.top(), o.right(), o.bottom());
        if (i == 0)
            p.drawImage(QRect(3, 0, frame_skin_w_, 2), skin_, QRect(40, 0, 10, 2));
    }
}

void NavigationMenu::frame_outline(QImage& img, int x1, int y1, int x2, int y2)
{
    QPainter p(&img);
    frame_outline(p, x1, y1, x2, y2);
}

void NavigationMenu::frame_outline(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.fillRect(x1, y1, x2 - x1 + 1, 1, grey);
    p.fillRect(x1, y2, x2 - x1 + 1, 1, grey);
    p.fillRect(x1, y1, 1, y2 - y1 + 1, grey);
    p.fillRect(x2, y1, 1, y2 - y1 + 1, grey);
}

void NavigationMenu::draw_header(MenuSurface* bar)
{
    const int w = inner_w();
    // Centres the 40-pixel middle piece, shifted by 3: w = 200 gives 83. A narrower bar starts it
    // at 3.
    const int gx = w >= 40 ? (w - 40) / 2 + 3 : 3;
    QPainter p(&bar->kept());
    p.drawImage(QRect(0, 0, w, 7), skin_, QRect(0, 32, 10, 7));
    p.drawImage(gx, 0, skin_, 0, 39, 40, 7);
    p.end();
    bar->show_kept();
}

void NavigationMenu::layout_frame()
{
    const int W = width(), H = height(), n = button_count_, w = inner_w();
    // The top of the lower header bar while nothing is selected. With H = 400 and n = 3 it is 294:
    // the command area takes y 9 to 293, the header 294 to 300 and the button strip starts at 301.
    const int yb = H - n * 32 - 10;
    pic_button_top_->hide();
    pic_top_->setGeometry(3, 2, w, 7);
    pic_top_->set_stale();
    pic_top_->show();
    // Too low for its buttons: the command area keeps its former place.
    if (yb - 9 >= 0 && w >= 0) {
        pic_cmd_->setGeometry(3, pic_top_->geometry().bottom() + 1, w, yb - 9);
        pic_cmd_->show();
    }
    pic_cmd2_->setGeometry(0, 0, std::max(0, pic_cmd_->width() - 16), pic_cmd2_->height());

    // Kept at 1 x 1 or more, because paintEvent takes an empty size to mean that nothing is laid
    // out.
    frame_size_ = QSize(std::max(1, W), std::max(1, H));
    // Starts the list afresh, dropping the outlines that selections left at the former size.
    frame_outlines_ = {QRect(QPoint(2, 1), QPoint(W - 3, yb + 7))};
    frame_skin_w_ = w;

    const int sh = n * 32 + 3;
    pic_button_->setGeometry(0, H - sh, W, sh);
    pic_button_->show();
    pic_buttom_->setGeometry(3, pic_button_->y() - 7, w, 7);
    pic_buttom_->set_stale();
    pic_buttom_->show();
    update();
}

void NavigationMenu::relayout()
{
    button_count_ = int(buttons_.size());
    if (button_count_ == 0)
        return;
    const int keep = selected_;
    // Cleared so that select_button does not return early for the same index, and because
    // layout_frame places all buttons in the lower strip.
    selected_ = 0;
    hover_row_ = 0;
    layout_frame();
    pic_button_->set_stale();
    if (keep > 0) {
        select_button(keep, true);
        // The list itself stays as drawn; only its reach follows the new height.
        update_scroll_range();
    }
}

// Selecting the selected button again does nothing and raises nothing. With keep_nodes only the
// strips move: the node list, its highlighted node and the signals are left alone, as relayout
// needs.
void NavigationMenu::select_button(int index, bool keep_nodes)
{
    if (index == selected_)
        return;
    // Set before the strips move, since redraw_strip and draw_button work out their rows from it.
    selected_ = index;
    hover_row_ = 0;
    slide_buttons(index);
    if (keep_nodes)
        return;
    draw_commands(index);
    clicked_node_ = 0;
    Q_EMIT ButtonClick(buttons_.value(index - 1));
}

// Moves k rows from the lower strip to the upper one. The command area keeps its height and only
// shifts down: with H = 400, n = 3 and k = 2 the upper strip ends at 65, the command area spans 73
// to 357 and the lower strip starts at 365.
void NavigationMenu::slide_buttons(int k)
{
    const int W = width(), H = height(), n = button_count_;
    pic_button_top_->setGeometry(pic_button_->x(), 2, pic_button_->width(), k * 32);
    pic_button_top_->show();
    pic_button_top_->set_stale();

    pic_top_->move(3, 2 + k * 32);
    pic_cmd_->move(3, pic_top_->y() + 7);

    const int sh = (n - k) * 32 + 3;
    pic_button_->setGeometry(0, H - sh, W, sh);
    pic_button_->set_stale();
    // Drawn over the skin's edge; the same outline again changes nothing.
    const QRect outline(QPoint(2, 1), QPoint(W - 3, pic_button_->y()));
    // The search skips the first outline, as the skin's edge is painted right after that one.
    // Since repeats are not added, going back and forth between buttons does not make the list
    // grow.
    if (!frame_outlines_.empty()
        && std::find(frame_outlines_.begin() + 1, frame_outlines_.end(), outline) == frame_outlines_.end())
        frame_outlines_.push_back(outline);
    update();
    pic_buttom_->move(3, pic_button_->y() - 7);
}

void NavigationMenu::draw_button(MenuSurface* strip, int row, int state)
{
    // Rows of the lower strip count from the button after the selected one: with selected_ = 2,
    // row 1 is button 3. A row past the last button draws nothing.
    const int b = strip == pic_button_ ? row + selected_ : row;
    const MenuButton* button = buttons_.value(b - 1);
    if (!button)
        return;
    const int top = (row - 1) * 32;
    QPainter p(&strip->kept());
    // The state picks a column of the skin 10 pixels wide, stretched over the row: state 2 starts
    // at x = 20.
    p.drawImage(QRect(3, top, inner_w(), 32), skin_, QRect(10 * state, 0, 10, 32));
    if (button->Ico >= 1 && button->Ico <= images32_.size())
        draw_transparent(p, keyed(images32_[button->Ico - 1]), 0, 0, 30, 30, 5, top, Qt::black);
    const QFontMetrics fm(strip->font());
    p.setFont(strip->font());
    p.setPen(state == 2 ? Qt::white : Qt::black);
    p.drawText(40, top + (32 - fm.height()) / 2 + fm.ascent(), button->Caption);
    p.end();
    strip->show_kept();
}

void NavigationMenu::update_scroll_range()
{
    const int h = pic_cmd2_->height();
    if (h > pic_cmd_->height()) {
        scroll_->SetMin(1, 0);
        // The bar ends where the list's last row reaches the bottom: a list of 278 pixels in an
        // area of 200 gives 78.
        scroll_->SetMax(1, h - pic_cmd_->height());
        scroll_->SetSmallChange(1, 19);
        scroll_->SetLargeChange(1, h);
        scroll_->SetVisible(1, true);
    } else {
        scroll_->SetValue(1, 0);
        scroll_->SetVisible(1, false);
    }
}

void NavigationMenu::draw_commands(int k)
{
    const MenuButton* button = buttons_.value(k - 1);
    if (!button)
        return;
    const int m = button->Count();
    // A heading of 26 pixels, then 21 for each node: three nodes make 89. The resize must come
    // before update_scroll_range, which reads this height.
    const int h = m * 21 + 26;
    pic_cmd2_->resize(pic_cmd2_->width(), h);
    // A new list starts at its top, the bar with it.
    scroll_->SetValue(1, 0);
    update_scroll_range();
    pic_cmd2_->move(pic_cmd2_->x(), 0);

    // The list is drawn as its nodes are set, maybe before the window has
    // its size: it keeps room for its longest caption and the frame a
    // click draws around it, so that a wider list shows them whole.
    const QFontMetrics fm(pic_cmd2_->font());
    int room = 25 + fm.horizontalAdvance(button->Caption);
    for (const MenuNode* node : button->Nodes)
        room = std::max(room, 46 + fm.horizontalAdvance(node->Caption) + 3);
    // Must precede the drawing, as kept() sizes the image by it. A longest caption of 100 pixels
    // asks for 46 + 100 + 3 + 1 = 150.
    pic_cmd2_->keep_room_for(room + 1);
    // The kept image never shrinks, so a longer former list would otherwise remain in it.
    pic_cmd2_->clear();
    QPainter p(&pic_cmd2_->kept());
    p.setFont(pic_cmd2_->font());
    p.setPen(Qt::black);
    p.drawImage(5, 5, skin_, 50, 30, 16, 16);
    p.drawText(25, 8 + fm.ascent(), button->Caption);
    for (int i = 1; i <= m; ++i) {
        const MenuNode* node = button->Nodes[i - 1];
        const int y = (i - 1) * 21 + 26;
        if (node->Ico >= 1 && node->Ico <= images16_.size())
            draw_transparent(p, keyed(image16(node->Ico)), 0, 0, 16, 16, 25, y, Qt::black);
        p.drawText(46, y + 3 + fm.ascent(), node->Caption);
    }
    p.end();
    pic_cmd2_->show_kept();
}

void NavigationMenu::click_command(int row, bool highlighted)
{
    MenuButton* button = selectedButton();
    if (!button || row < 1 || row > button->Count())
        return;
    draw_node_frame(row, highlighted);
    // Raised only for highlighting, once the frame is drawn; taking a highlight away is silent.
    if (highlighted)
        Q_EMIT CommandClick(button, button->Nodes[row - 1]);
}

void NavigationMenu::draw_node_frame(int row, bool highlighted)
{
    const MenuButton* button = selectedButton();
    if (!button || row < 1 || row > button->Count())
        return;
    const MenuNode* node = button->Nodes[row - 1];
    const QFontMetrics fm(pic_cmd2_->font());
    // Matches the text position in draw_commands, so the caption lands on the same pixels: row 2
    // gives 50, that is 47 + 3.
    const int y0 = (row - 1) * 21 + 29;
    const int x2 = fm.horizontalAdvance(node->Caption) + 46;
    const int y2 = y0 + fm.height();
    QPainter p(&pic_cmd2_->kept());
    const QRect frame(44, y0 - 2, x2 + 2 - 44 + 1, y2 + 2 - (y0 - 2) + 1);
    if (highlighted) {
        p.setPen(grey);
        // drawRect with this pen covers one pixel more each way than its size, so the shrunk
        // rectangle fills just the area that the white fill below wipes.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    } else {
        p.fillRect(frame, Qt::white);
    }
    p.setFont(pic_cmd2_->font());
    p.setPen(Qt::black);
    p.drawText(46, y0 + fm.ascent(), node->Caption);
    p.end();
    pic_cmd2_->show_kept();
}

void NavigationMenu::RefreshCaptions()
{
    if (button_count_ == 0)
        return;
    pic_button_top_->set_stale();
    pic_button_->set_stale();
    if (selected_ < 1)
        return;
    // Saved first, because draw_commands sets the bar back to 0. Nodes may have been added or
    // removed since, so the value is held to the new maximum: 78 becomes 57 if that is now the
    // end.
    const int scrolled = scroll_->Value(1);
    draw_commands(selected_);
    if (scroll_->Visible(1)) {
        scroll_->SetValue(1, std::min(scrolled, scroll_->Max(1)));
        ScrollBar_Change(1);
    }
    // Calls the drawing step directly, so no CommandClick is raised; with no clicked node, row 0
    // fails its range check and nothing is drawn.
    draw_node_frame(clicked_node_, true);
}
