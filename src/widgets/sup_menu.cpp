/*
 * Keeps the contents of a button menu: buttons, the nodes under them and two lists of pictures.
 * SetButton and SetNode create and fill an object without listing it; AddButton and AddNode do
 * that in a second step, and the order of those calls is the order of the lists.
 */
#include "widgets/sup_menu.h"

// The caller has to hand the result to AddNode, or it stays out of Nodes.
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

SupMenu::SupMenu(QWidget* parent) : QWidget(parent) {}
SupMenu::~SupMenu() = default;
void SupMenu::SetImageList32(const QList<QPixmap>& images) { images32_ = images; }
void SupMenu::SetImageList32(const QList<QIcon>&) {}
void SupMenu::SetImageList16(const QList<QPixmap>& images) { images16_ = images; }
void SupMenu::SetImageList16(const QList<QIcon>&) {}
MenuButton* SupMenu::SetButton(const QString& key, const QString& caption, int ico,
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
// A null button is dropped here, so the list gains no empty entries.
void SupMenu::AddButton(MenuButton* button) { if (button) buttons_.append(button); }
void SupMenu::SetClickButton(const QString&, const QString&) {}
void SupMenu::SetEnabled(bool on) { setEnabled(on); }
QWidget* SupMenu::hWnd() const { return reinterpret_cast<QWidget*>(pic_button_); }
void SupMenu::ScrollBar_Change(int) {}
// selected_ counts from 1, and 0 or less means none. value() gives null past the end: of three
// buttons, 3 is the last and 4 yields nullptr.
MenuButton* SupMenu::selectedButton() const { return selected_ > 0 ? buttons_.value(selected_ - 1) : nullptr; }
void SupMenu::resizeEvent(QResizeEvent*) {}
void SupMenu::paintEvent(QPaintEvent*) {}
