// The menu bar of the main window. Every item exists with its name as the
// QAction's objectName (submenus: the QMenu and its menuAction); commands of
// windows that join later are connected by their code to action(name).
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/login_dialog.h"
#include "shell/accounts_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <map>

namespace {

// Bits are combined in Item::flags. A row with 0 is a plain entry, visible and enabled. Menu turns
// the row into a submenu, and the other bits then apply to that submenu's own action.
enum : unsigned { Hidden = 1, Disabled = 2, Checkable = 4, Checked = 8, Menu = 16 };

// A caption of "-" makes a separator, and then only the name, parent and flags matter. A parent
// other than "" must name a row that carries Menu.
struct Item {
    const char* name;
    const char* caption;
    const char* parent;  // "" for the bar itself
    unsigned flags;
};

// The index becomes the suffix of the action's name. Captions repeat on the way down (25% stands
// at 1 and at 9), so code must tell the steps apart by name, not by caption. The length must match
// the loop bound in build_menus.
const char* const k_steps[11] = {"0%负载下", "25%负载下", "50%负载下", "75%负载下", "100%负载下",
                                 "110%负载下", "100%负载下", "75%负载下", "50%负载下", "25%负载下",
                                 "0%负载下"};

// The row order is both the order on screen and the order of creation. A submenu row must stand
// before its children, as "iqxsz" does before "iqxdw": the lookup of a parent not yet built yields
// a null menu. Names must stay unique, since action() and menu() search by them.
const Item k_items[] = {
    {"mnulogin", "管理员登录", "", 0},
    {"mnugl", "管理员功能", "", Menu | Hidden},
    {"mnuopt", "操作员管理", "mnugl", 0},
    {"opt_l1", "-", "mnugl", 0},
    {"mnusupper", "管理员功能", "mnugl", 0},
    {"opt_l2", "-", "mnugl", 0},
    {"mnurelay", "恢复默认布局", "mnugl", 0},
    {"mnudata", "数据", "", Menu},
    {"inew", "新建", "mnudata", 0},
    {"isave", "保存", "mnudata", Disabled},
    {"iedit", "编辑", "mnudata", Hidden | Disabled},
    {"iserch", "查询", "mnudata", 0},
    {"idel", "删除", "mnudata", Hidden | Disabled},
    {"icancel", "取消", "mnudata", Hidden | Disabled},
    {"mnuprn", "曲线打印", "", Menu | Hidden | Disabled},
    {"iqxsz", "曲线打印设置", "mnuprn", Menu},
    {"iqxdw", "底纹", "iqxsz", Checkable},
    {"iqxym", "页面", "iqxsz", Menu | Hidden},
    {"a4", "A4", "iqxym", Checkable | Checked},
    {"a3", "A3", "iqxym", Checkable | Hidden | Disabled},
    {"iqx", "打印测试曲线", "mnuprn", Menu},
    {"iaddv", "突加电压", "iqx", 0},
    {"ijv", "突卸电压", "iqx", 0},
    {"l3", "-", "iqx", 0},
    {"iaddi", "突加电流", "iqx", 0},
    {"iji", "突卸电流", "iqx", 0},
    {"l2", "-", "iqx", 0},
    {"iaddf", "突加频率", "iqx", 0},
    {"ijf", "突卸频率", "iqx", 0},
    {"l1", "-", "iqx", 0},
    {"ixbu", "电压谐波", "iqx", 0},
    {"ixbi", "电流谐波", "iqx", 0},
    {"mnubg", "测试报告", "", Menu},
    {"isy", "试验记录单", "mnubg", Hidden},
    {"ijl", "巡检记录单", "mnubg", Hidden},
    {"l8", "-", "mnubg", Hidden},
    {"ixjbg", "巡检报告", "mnubg", 0},
    {"ichu", "机组出厂记录", "mnubg", 0},
    {"l4", "-", "mnubg", 0},
    {"ixn", "机组性能报告", "mnubg", 0},
    {"xn97", "机组性能报告97", "mnubg", Hidden},
    {"xn90", "机组性能报告90", "mnubg", Hidden},
    {"mnubgj", "机组性能报告_军标", "mnubg", Hidden},
    {"l5", "-", "mnubg", 0},
    {"mnubl", "并联测试报告", "mnubg", Hidden},
    {"xn97d", "机组性能报告97_单相", "mnubg", Hidden},
    {"xn90d", "机组性能报告90_单相", "mnubg", Hidden},
    {"mnubgjd", "机组性能报告_军标单相", "mnubg", Hidden},
    {"mnubb", "报表设计", "mnubg", Menu | Hidden},
    {"mnubbadd", "建立", "mnubb", 0},
    {"l16", "-", "mnubb", 0},
    {"mnubbgl", "报表模扳管理", "mnubb", 0},
    {"l17", "-", "mnubg", Hidden},
    {"mnuzdy", "自定义", "mnubg", Menu | Hidden},
    {"izdy_0", "自定义1", "mnuzdy", 0},
    {"mnualarm", "报警管理", "", Menu},
    {"al_jl", "报警记录", "mnualarm", Hidden},
    {"al_1", "-", "mnualarm", Hidden},
    {"al_en", "允许报警", "mnualarm", Checkable | Checked},
    {"al_l1", "-", "mnualarm", 0},
    {"al_exp", "导出报警数据", "mnualarm", 0},
    {"al_prn", "打印报警数据", "mnualarm", 0},
    {"fdj_para", "发电机参数", "", Menu | Hidden},
    {"mnuhlp", "帮助", "", Menu},
    {"bt", "标题", "mnuhlp", 0},
    {"k", "峰值K系数", "mnuhlp", Hidden | Disabled},
    {"l6", "-", "mnuhlp", Hidden},
    {"mnuhelp", "帮助向导", "mnuhlp", Hidden},
    {"l7", "-", "mnuhlp", Hidden},
    {"mnuabout", "关于", "mnuhlp", Hidden},
    {"mnuexit", "退出", "", 0},
    {"mnubd", "波动试验", "", Menu | Hidden},
    {"mnuzdV", "整定电压试验", "", Menu | Hidden},
    {"mnuzdF", "整定频率试验", "", Menu | Hidden},
};

}  // namespace

// Works in two stages: first every action is created from the table, then the commands of this
// window are connected by name. The connections use the result of action() unchecked, so a name
// renamed in the table must be renamed here too.
void MainWindow::build_menus()
{
    QMenuBar* bar = menuBar();
    std::map<QString, QMenu*> menus;
    // Shared by the table rows and the generated load steps. Each new submenu is entered in menus,
    // where later rows find their parent.
    auto add = [&](const QString& name, const QString& caption, const QString& parent,
                   unsigned flags) {
        QAction* a = nullptr;
        if (flags & Menu) {
            auto* m = new QMenu(caption, this);
            m->setObjectName(name);
            menus[name] = m;
            // The submenu's own action stands for it in the bar or parent menu, so hiding and
            // disabling go through it. Menu and action share one name without a clash, because
            // menu() and action() search by different types.
            a = m->menuAction();
            if (parent.isEmpty())
                bar->addAction(a);
            else
                menus[parent]->addAction(a);
        } else if (caption == QLatin1String("-")) {
            a = menus[parent]->addSeparator();
        } else {
            a = new QAction(caption, this);
            if (parent.isEmpty())
                bar->addAction(a);
            else
                menus[parent]->addAction(a);
        }
        a->setObjectName(name);
        // A check mark counts only on a checkable action, so a row with Checked needs Checkable as
        // well, as "a4" has.
        a->setCheckable(flags & Checkable);
        a->setChecked(flags & Checked);
        // Only the items that start disabled carry the state from the start
        // (item_enabled reads a missing one as enabled).
        if (flags & Disabled) {
            a->setEnabled(false);
            a->setProperty("item_enabled", false);
        }
        // Visibility is independent of the stored enabled state: "iedit" starts both hidden and
        // disabled, and making it visible alone leaves it disabled.
        a->setVisible(!(flags & Hidden));
    };
    for (const Item& it : k_items) {
        add(QString::fromUtf8(it.name), QString::fromUtf8(it.caption), QString::fromUtf8(it.parent),
            it.flags);
        // The three test pop-ups carry the eleven load steps.
        for (const char* popup : {"mnubd", "mnuzdV", "mnuzdF"}) {
            if (qstrcmp(it.name, popup) != 0)
                continue;
            // The pop-up itself was added just above, so its menu is already known. For "mnubd"
            // and i = 5 this gives the action "mnubdtest_5" with the 110% caption.
            for (int i = 0; i < 11; ++i)
                add(QStringLiteral("%1test_%2").arg(QLatin1String(popup)).arg(i),
                    QString::fromUtf8(k_steps[i]), QLatin1String(popup), 0);
        }
    }

    connect(action(QStringLiteral("mnulogin")), &QAction::triggered, this, &MainWindow::login_command);
    connect(action(QStringLiteral("mnuopt")), &QAction::triggered, this, &MainWindow::operator_command);
    connect(action(QStringLiteral("mnurelay")), &QAction::triggered, this,
            &MainWindow::restore_factory_layouts);
    connect(action(QStringLiteral("bt")), &QAction::triggered, this, &MainWindow::title_command);
    connect(action(QStringLiteral("mnuexit")), &QAction::triggered, this, &MainWindow::exit_command);
    // Uses toggled, not triggered, so that a change made by setChecked, as in apply_sys_row, also
    // reaches the application state. Connected after the table is built, so the initial check mark
    // does not write it.
    connect(action(QStringLiteral("al_en")), &QAction::toggled, this,
            [](bool on) { app().alarm_enabled = on; });
    connect(action(QStringLiteral("al_exp")), &QAction::triggered, this, &MainWindow::alarm_export);
    connect(action(QStringLiteral("al_prn")), &QAction::triggered, this, &MainWindow::alarm_print);
    // The hook is tested at each click, not here, so it may be set after the menus are built;
    // until then the click does nothing.
    connect(action(QStringLiteral("iserch")), &QAction::triggered, this, [this] {
        if (hooks_.show_record_browser)
            hooks_.show_record_browser();
    });
    // "机组性能报告": the panel and desk go first; the report's own
    // connection, made later, shows the window.
    connect(action(QStringLiteral("ixn")), &QAction::triggered, this, [this] {
        picture2_->hide();
        picdesk_->hide();
    });
}

// Searches all descendants of the window, since a submenu's action belongs to its menu and not to
// the window. Returns null for an unknown name.
QAction* MainWindow::action(const QString& name) const { return findChild<QAction*>(name); }
QMenu* MainWindow::menu(const QString& name) const { return findChild<QMenu*>(name); }

// Writes the property and the real state together, because item_enabled reads only the property. A
// direct setEnabled, such as dis_btn makes on "mnudata", therefore does not change what
// item_enabled reports.
void MainWindow::set_item_enabled(const QString& name, bool on)
{
    if (QAction* a = action(name)) {
        a->setProperty("item_enabled", on);
        a->setEnabled(on);
    }
}

bool MainWindow::item_enabled(const QString& name) const
{
    // An unknown name counts as disabled, while a known item without the property counts as
    // enabled: "isave" starts false, "inew" true.
    const QAction* a = action(name);
    if (!a)
        return false;
    const QVariant on = a->property("item_enabled");
    return !on.isValid() || on.toBool();
}

// A running job blocks the login: the refusal returns before the dialog is created.
void MainWindow::login_command()
{
    if (meter::JobHandle::refuse_if_busy(QStringLiteral(",进行中!请停止后登录!")))
        return;
    LoginDialog login(*this);
    login.exec();
}

void MainWindow::operator_command()
{
    // One account window at a time; a second click brings it forward.
    auto* existing = findChild<AccountsWindow*>();
    if (existing) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return;
    }
    auto* w = new AccountsWindow(db(), this);
    // Closing deletes the window, so the search above finds nothing afterwards and the next click
    // builds a new one. The parent passed above is what makes an open one findable.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

// The new title goes to the application state, the window caption and the first status panel. It
// is not stored here; collect_sys_row picks it up at shut-down.
void MainWindow::title_command()
{
    AppState& st = app();
    const auto answer = dialogs().input(QStringLiteral("请输入打印标题："), QStringLiteral("标题"),
                                        st.report_title);
    // A missing answer and an empty one both keep the old title. The test must come before the
    // answer is dereferenced.
    if (!answer || answer->isEmpty())
        return;
    st.report_title = *answer;
    setWindowTitle(QStringLiteral("发电机测试[%1]").arg(*answer));
    panels_[0]->setText(*answer);
}
