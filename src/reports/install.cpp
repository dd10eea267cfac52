/*
 * Connects the report menu to the main window. install packs the window's controls into callbacks
 * with host_from, hands them to a new menu, then lets wire point the actions and navigation items
 * at its slots. report_menu finds that menu again by the object name install gave it, so the two
 * names must match.
 */
#include "reports/install.h"

#include "reports/report_menu.h"
#include "shell/main_window.h"

#include <QAction>
#include <QLineEdit>

namespace reports {

ReportHost host_from(MainWindow& m)
{
    // The callbacks hold the window by reference and look their control up when called, so the
    // host must not be used after the window is gone.
    ReportHost h;
    h.station_text = [&m] { return m.station_text(); };
    h.gen_param = [&m](int k) {
        QLineEdit* e = m.text2(k);
        return e ? e->text() : QString();
    };
    h.hide_desk = [&m] {
        if (QWidget* d = m.picdesk())
            d->setVisible(false);
    };
    h.hide_picture2 = [&m] {
        if (QWidget* p = m.picture2())
            p->setVisible(false);
    };
    return h;
}

void wire(MainWindow& m, ReportMenu& menu)
{
    const std::pair<const char*, void (ReportMenu::*)()> entries[] = {
        {"ixjbg", &ReportMenu::ixjbg_Click}, {"ichu", &ReportMenu::ichu_Click},
        {"xn97", &ReportMenu::xn97_Click},   {"ijl", &ReportMenu::ijl_Click},
        {"isy", &ReportMenu::isy_Click},     {"mnubl", &ReportMenu::mnubl_Click},
    };
    for (const auto& [name, fn] : entries)
        if (QAction* a = m.action(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, &menu, fn);
    m.set_item_action(20, [&menu] { menu.ichu_Click(); });
    m.set_item_action(21, [&menu] { menu.ixjbg_Click(); });
    m.set_item_action(22, [&menu] { menu.show_accuracy_report_window(); });
}

ReportMenu* install(MainWindow& m)
{
    auto* menu = new ReportMenu(host_from(m), &m);
    menu->setObjectName(QStringLiteral("report_menu"));
    wire(m, *menu);
    return menu;
}

ReportMenu* report_menu(MainWindow& m)
{
    return m.findChild<ReportMenu*>(QStringLiteral("report_menu"), Qt::FindDirectChildrenOnly);
}

}  // namespace reports
