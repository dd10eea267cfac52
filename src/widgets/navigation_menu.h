#pragma once
// The navigation bar on the left of the main window: a column of group
// buttons (MenuButton), the selected one's command nodes (MenuNode) listed
// between an upper and a lower strip. The host builds it once
// (SetButton / SetNode / AddNode / AddButton, then SetClickButton) and reacts
// to the four signals by the Key of the item passed.
#include <QIcon>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class FlatScrollBars;
class MenuSurface;

// One command of a group. Plain values; the bar never reads Tag or Visabled.
class MenuNode : public QObject {
    Q_OBJECT
public:
    explicit MenuNode(QObject* parent = nullptr) : QObject(parent) {}

    QString Caption;
    QString Key;
    QString Tag;
    int Ico = 0;          // 1-based index into ImageList16; anything else: no icon
    bool Visabled = false; // free flag for the host (the name is the host's)
};

// One group button with its command nodes.
class MenuButton : public QObject {
    Q_OBJECT
public:
    explicit MenuButton(QObject* parent = nullptr) : QObject(parent) {}

    // Creates a node owned by this button; it is NOT appended to Nodes.
    MenuNode* SetNode(const QString& key = {}, const QString& caption = {}, int ico = 0,
                      const QString& tag = {}, bool visabled = false);
    // Appends a node; nothing is redrawn (shown the next time the group is selected).
    void AddNode(MenuNode* node);
    int Count() const { return int(Nodes.size()); }

    QList<MenuNode*> Nodes;
    QString Caption;
    QString Key;
    QString Tag;
    int Ico = 0;          // 1-based index into ImageList32; anything else: no icon
    bool Visabled = false;
};

class NavigationMenu : public QWidget {
    Q_OBJECT
public:
    explicit NavigationMenu(QWidget* parent = nullptr);
    ~NavigationMenu() override;

    // Button pictures (32 x 32, the 30 x 30 top-left cell is drawn) and node
    // pictures (16 x 16). Black pixels are transparent. Ico n is entry n - 1.
    void SetImageList32(const QList<QPixmap>& images);
    void SetImageList32(const QList<QIcon>& icons);
    void SetImageList16(const QList<QPixmap>& images);
    void SetImageList16(const QList<QIcon>& icons);
    // Node pictures drawn when a node list that shows them is first drawn:
    // draw(i) gives entry i (0-based) of count, once.
    void SetImageList16(int count, std::function<QPixmap(int)> draw);
    const QList<QPixmap>& ImageList32() const { return images32_; }
    const QList<QPixmap>& ImageList16() const; // draws any still missing

    // Creates a button owned by the bar; it is NOT added until AddButton.
    MenuButton* SetButton(const QString& key = {}, const QString& caption = {}, int ico = 0,
                          const QString& tag = {}, bool visabled = false);
    // Appends the button and lays the bar out again.
    void AddButton(MenuButton* button);
    // Selects the first button whose Key equals buttonKey (case-sensitive) and
    // highlights its first node whose Key equals nodeKey. An unknown button
    // key changes nothing; an unknown node key only selects the button.
    void SetClickButton(const QString& buttonKey, const QString& nodeKey = {});

    // Shows the captions the buttons and nodes hold now (the host renamed
    // some): the strips and the selected group's node list are drawn again
    // at once, the list where it was scrolled to, its highlighted node
    // still highlighted. Nothing is raised.
    void RefreshCaptions();

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on);

    // The lower button strip (the old handle property pointed there too).
    QWidget* hWnd() const;

    // Handlers of the command area's scroll bar; bar 1 is the vertical one.
    void ScrollBar_Change(int eBar);
    void ScrollBar_Scroll(int eBar) { ScrollBar_Change(eBar); }

    // State the host and the tests may read.
    const QList<MenuButton*>& buttons() const { return buttons_; }
    int selectedIndex() const { return selected_; }   // 1-based, 0 none
    int clickedNode() const { return clicked_node_; } // 1-based, 0 none
    MenuButton* selectedButton() const;
    FlatScrollBars* scrollBars() const { return scroll_; }

Q_SIGNALS:
    // A different button became the selected one (click or SetClickButton);
    // raised after the strips and the node list were redrawn.
    void ButtonClick(MenuButton* clickButton);
    // The pointer (no mouse button held) moved onto another strip row.
    void ButtonMouseMove(MenuButton* button);
    // The pointer (no mouse button held) is over a node's caption.
    void CommandMouseMove(MenuButton* button, MenuNode* node);
    // A node was highlighted (click on its caption or SetClickButton).
    void CommandClick(MenuButton* clickButton, MenuNode* clickNode);
    // A saved property changed (only "Enabled").
    void PropertyChanged(const QString& name);
    // The user clicked a node's caption while the bar is disabled: nothing
    // was highlighted, the host may say why.
    void CommandRefused(MenuButton* button, MenuNode* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class MenuSurface;

    const QPixmap& image16(int ico) const; // 1-based
    void relayout();
    void layout_frame();
    void select_button(int index, bool keep_nodes = false);
    void slide_buttons(int k);
    void redraw_strip(MenuSurface* strip);
    void draw_stale_strips();
    void draw_button(MenuSurface* strip, int row, int state);
    void draw_commands(int k);
    void update_scroll_range();
    void click_command(int row, bool highlighted);
    void draw_node_frame(int row, bool highlighted);
    void draw_header(MenuSurface* bar);
    void frame_outline(QImage& img, int x1, int y1, int x2, int y2);
    void frame_outline(QPainter& p, int x1, int y1, int x2, int y2);
    int inner_w() const { return width() - 6; }

    // Pointer handling (navigation_menu_pointer.cpp); positions in surface pixels.
    void pointer_move(MenuSurface* surface, QPointF pos, Qt::MouseButtons held);
    void pointer_release(MenuSurface* surface, QPointF pos, Qt::MouseButton button);
    void pointer_leave(MenuSurface* surface);
    bool pointer_wheel(MenuSurface* surface, int delta);
    void strip_move(bool top, QPointF pos);
    void strip_click(bool top, QPointF pos);
    void strip_left();
    void nodes_move(QPointF pos);
    void nodes_click(QPointF pos);
    MenuNode* node_at(QPointF pos) const;
    bool hit_command(int row, double x) const;
    void click_command_row(int row);

    QList<MenuButton*> buttons_;
    QList<QPixmap> images32_;
    // Node pictures; with draw16_ set, a null entry is drawn when first asked for.
    mutable QList<QPixmap> images16_;
    std::function<QPixmap(int)> draw16_;
    int button_count_ = 0;
    int selected_ = 0;
    int hover_row_ = 0;
    bool hover_in_top_ = false;
    int clicked_node_ = 0;
    int node_hover_row_ = 0;
    QImage skin_;
    QCursor hand_;  // over the strips and the node captions

    // The bar's own picture, drawn at each paint as the layout and the
    // selections since left it: white over the size it was laid out at,
    // the frame outlines in their order, the skin's top edge after the
    // first. Kept as a list of strokes rather than an image the bar's size.
    QSize frame_size_;
    std::vector<QRect> frame_outlines_;  // left, top, right, bottom as drawn
    int frame_skin_w_ = 0;
    MenuSurface* pic_button_top_ = nullptr;
    MenuSurface* pic_top_ = nullptr;
    QWidget* pic_cmd_ = nullptr;
    MenuSurface* pic_cmd2_ = nullptr;
    MenuSurface* pic_buttom_ = nullptr;
    MenuSurface* pic_button_ = nullptr;
    FlatScrollBars* scroll_ = nullptr;
};
