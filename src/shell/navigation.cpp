// The navigation bar's content and dispatch.
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/icons.h"
#include "shell/layouts.h"
#include "shell/nav_items.h"
#include "widgets/navigation_menu.h"

#include <QPushButton>

void MainWindow::InitializeFace(NavigationMenu* menu)
{
    menu->SetImageList32(icons::group_icons());
    menu->SetImageList16(icons::item_icon_count, icons::ItemIcons());
    const QStringList& names = app().scheme_names;
    for (const nav::Group& g : nav::groups()) {
        MenuButton* b = menu->SetButton(g.key, g.caption, g.ico, QString(), true);
        for (const nav::Item& it : g.items) {
            QString caption = it.caption;
            if (it.scheme_name >= 0)
                caption = names.value(it.scheme_name, caption);
            b->AddNode(b->SetNode(it.key, caption, it.ico, QString(), true));
        }
        menu->AddButton(b);
        if (!scheme_group_)
            scheme_group_ = b;
    }
    connect(menu, &NavigationMenu::ButtonClick, this, &MainWindow::on_button_click, Qt::UniqueConnection);
    connect(menu, &NavigationMenu::ButtonMouseMove, this, &MainWindow::on_button_mouse_move,
            Qt::UniqueConnection);
    connect(menu, &NavigationMenu::CommandClick, this, &MainWindow::on_command_click, Qt::UniqueConnection);
    // While a job runs the bar is disabled; a click on an item says why.
    connect(menu, &NavigationMenu::CommandRefused, this, &MainWindow::on_refused_click, Qt::UniqueConnection);
    // No item has this key: only the group is selected.
    menu->SetClickButton(QStringLiteral("CheckDnb1"), QStringLiteral("常规测试"));
}

bool MainWindow::return_static_visible() const { return !return_static_->isHidden(); }

void MainWindow::on_button_click(MenuButton* button)
{
    if (!button)
        return;
    return_static_->setVisible(false);
    if (button->Key == QLatin1String("CheckDnb1")) {
        picdesk_->setVisible(true);
        if (app().user_level == 0)
            picture2_->setVisible(true);
        if (!frame4_0_tag_.isEmpty()) {
            frame4_[0]->setVisible(true);
            frame4_0_tag_.clear();
        }
    } else {
        if (!frame4_[0]->isHidden())
            frame4_0_tag_ = QStringLiteral("1");
        frame4_[0]->setVisible(false);
    }
    if (button->Key == QLatin1String("CheckDnb2"))
        return_static_->setVisible(true);
}

void MainWindow::on_button_mouse_move(MenuButton* button)
{
    if (!button || !menu_left_)
        return;
    const QString tip = nav::help_text(button->Key);
    if (!tip.isEmpty())
        menu_left_->setToolTip(tip);
}

void MainWindow::on_refused_click()
{
    // The bar is disabled from the job's take, before the job writes its
    // title anywhere else: the refusal names the job that holds it.
    meter::JobHandle::tell_refusal(meter::JobHandle::refusal());
}

void MainWindow::on_command_click(MenuButton*, MenuNode* node)
{
    if (!node)
        return;
    const int item = nav::item_number(node->Key);
    // A refused click changes nothing: the arrangement, the current item and
    // the windows stay as they are, so a later exit stores the right scheme.
    if (item >= 6 && item <= 29 && meter::JobHandle::refuse_if_busy())
        return;
    if (layouts::is_scheme(cur_item))
        save_state(cur_item);
    cur_item = item;
    if (layouts::is_scheme(cur_item))
        load_state(cur_item);
    picdesk_->setVisible(true);
    if (app().user_level == 0 && (cur_item < 20 || cur_item == 32 || cur_item == 33))
        picture2_->setVisible(true);
    switch (item) {
    case 6: case 7: case 9: case 10: case 22: case 30:
        picture2_->setVisible(false);
        picdesk_->setVisible(false);
        break;
    case 20: case 21:
        picture2_->setVisible(false);
        break;
    default:
        return;
    }
    if (auto it = item_actions_.find(item); it != item_actions_.end() && it->second)
        it->second();
}
