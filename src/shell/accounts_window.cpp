/*
 * Runs the operator form as a small state machine over the account table. The user's level at load
 * picks one of two layouts: name list and four buttons, or a single confirm button for the own
 * account. Choosing a name sets current_, the rowid that later edits and deletions act on. Adding
 * and editing take two clicks: the first enters a state, the second writes. The writing handlers
 * build a short-lived Accounts on the shared database and show its error text when a write is
 * refused.
 */
#include "shell/accounts_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "shell/accounts.h"
#include "widgets/window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
const char* const k_need_admin = "此功能需要管理员权限";
}

AccountsWindow::AccountsWindow(Database& db, QWidget* parent) : QWidget(parent, Qt::Window), db_(db)
{
    setObjectName(QStringLiteral("frm_operator"));
    setWindowTitle(QStringLiteral("操作员管理"));
    auto* heading = new QLabel(QStringLiteral("操作员管理"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setGeometry(20, 10, 300, 30);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    auto* l1 = new QLabel(QStringLiteral("操作员名称："), this);
    l1->setGeometry(20, 60, 100, 24);
    txt1_ = new QComboBox(this);
    txt1_->setObjectName(QStringLiteral("txt1"));
    txt1_->setEditable(true);
    txt1_->setInsertPolicy(QComboBox::NoInsert);
    txt1_->setGeometry(130, 60, 180, 24);
    auto* l2 = new QLabel(QStringLiteral("操作员密码："), this);
    l2->setGeometry(20, 100, 100, 24);
    txtpw_ = new QLineEdit(this);
    txtpw_->setObjectName(QStringLiteral("txtpw"));
    txtpw_->setEchoMode(QLineEdit::Password);
    txtpw_->setMaxLength(kPasswordLength);
    txtpw_->setPlaceholderText(QStringLiteral("（不变）"));
    txtpw_->setGeometry(130, 100, 180, 24);
    chkpow_ = new QCheckBox(QStringLiteral("系统管理"), this);
    chkpow_->setObjectName(QStringLiteral("chkpow"));
    chkpow_->setGeometry(130, 140, 180, 24);
    own_ok_ = new QPushButton(QStringLiteral("确定"), this);
    own_ok_->setObjectName(QStringLiteral("Command1"));
    // Overlaps chkpow_ on purpose: admin_mode_ makes exactly one of the two visible further down.
    own_ok_->setGeometry(130, 138, 100, 28);

    // The three arrays run in parallel, so an entry must keep the same index in each. The buttons
    // land at x = 20, 100, 180 and 260. The loop fills the members through pointers and has to run
    // before the connects below use them.
    const char* names[4] = {"cmdAdd", "cmdUpdate", "cmdDelete", "cmdClose"};
    const char* captions[4] = {"新增", "编辑", "删除", "关闭"};
    QPushButton** buttons[4] = {&add_, &update_, &delete_, &close_};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        (*buttons[i])->setObjectName(QLatin1String(names[i]));
        (*buttons[i])->setGeometry(20 + i * 80, 220, 72, 30);
    }
    connect(add_, &QPushButton::clicked, this, &AccountsWindow::add_clicked);
    connect(update_, &QPushButton::clicked, this, &AccountsWindow::update_clicked);
    connect(delete_, &QPushButton::clicked, this, &AccountsWindow::delete_clicked);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(own_ok_, &QPushButton::clicked, this, &AccountsWindow::own_ok_clicked);
    // activated fires only on a user's choice, so the clear() and setEditText() calls in
    // refresh_list() do not run name_chosen().
    connect(txt1_, &QComboBox::activated, this, &AccountsWindow::name_chosen);

    // The mode is chosen at load; the rights are checked at every action.
    admin_mode_ = app().user_level != 0;
    // The heights are in twips, 1440 to the inch. At 96 dpi tpp is 15, giving 280 pixels for an
    // administrator and 206 for an operator; the latter ends above the button row at y = 220,
    // which is how those buttons drop out of view.
    const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
    const int tpp = qMax(1, qRound(1440.0 / (dpi > 0 ? dpi : 96.0)));
    setFixedSize(360, (admin_mode_ ? 4200 : 3100) / tpp);
    own_ok_->setVisible(!admin_mode_);
    chkpow_->setVisible(admin_mode_);
    refresh_list();
    // Its frame centred on the screen's free area, as the window manager
    // frames it (placement::Keeper, when it is shown).
    placement::centre_on_screen(this);
}

// Leaves the form on the logged-in user's row. The list is filled in administrator mode only; an
// operator gets just the own name in the edit field.
void AccountsWindow::refresh_list()
{
    Accounts accounts(db_);
    txt1_->clear();
    if (admin_mode_)
        txt1_->addItems(accounts.names());
    txt1_->setEditText(app().user_name);
    txtpw_->clear();
    current_ = 0;
    show_row_of(app().user_name);
}

// Without a matching row both current_ and the name field are emptied, so the form does not show a
// name that no rowid stands behind.
void AccountsWindow::show_row_of(const QString& name)
{
    Accounts accounts(db_);
    const auto row = name.isEmpty() ? std::nullopt : accounts.find(name);
    if (row) {
        current_ = row->rowid;
        chkpow_->setChecked(row->level > 0);
    } else {
        current_ = 0;
        txt1_->setEditText(QString());
    }
    txtpw_->clear();
}

void AccountsWindow::name_chosen(int index)
{
    // The state is tested before the rights, so a choice made while adding or editing is ignored
    // without a message and current_ stays on the row being edited.
    if (index < 0 || state_ != State::Idle || !admin_now())
        return;
    Accounts accounts(db_);
    if (const auto row = accounts.find(txt1_->itemText(index))) {
        current_ = row->rowid;
        chkpow_->setChecked(row->level > 0);
        txtpw_->clear();
    }
}

bool AccountsWindow::admin_now()
{
    if (app().user_level != 0)
        return true;
    dialogs().message(QString::fromUtf8(k_need_admin));
    return false;
}

void AccountsWindow::fail(const QString& why) { dialogs().message(why, Buttons::Ok, Icon::Warning); }

void AccountsWindow::set_state(State s)
{
    // Relabels the buttons for the second click and disables the one that would start the other
    // operation. The input fields are left to the callers.
    state_ = s;
    add_->setText(s == State::Adding ? QStringLiteral("保存") : QStringLiteral("新增"));
    update_->setText(s == State::Editing ? QStringLiteral("更新") : QStringLiteral("编辑"));
    delete_->setText(s == State::Idle ? QStringLiteral("删除") : QStringLiteral("取消"));
    add_->setEnabled(s != State::Editing);
    update_->setEnabled(s != State::Adding);
}

void AccountsWindow::add_clicked()
{
    if (!admin_now())
        return;
    if (state_ == State::Idle) {
        txt1_->setEditText(QString());
        txtpw_->clear();
        set_state(State::Adding);
        return;
    }
    if (state_ != State::Adding)
        return;
    Accounts accounts(db_);
    // On failure the state stays Adding and the typed values remain, so the user can correct them
    // and save again.
    if (!accounts.add(txt1_->currentText(), txtpw_->text(), chkpow_->isChecked() ? 1 : 0)) {
        fail(accounts.error());
        return;
    }
    set_state(State::Idle);
    refresh_list();
}

void AccountsWindow::update_clicked()
{
    if (!admin_now())
        return;
    if (state_ == State::Idle) {
        // Editing needs a target row; the second click passes current_ on without testing it
        // again.
        if (current_ == 0) {
            fail(QStringLiteral("请先选择一个操作员！"));
            return;
        }
        set_state(State::Editing);
        return;
    }
    if (state_ != State::Editing)
        return;
    Accounts accounts(db_);
    // An empty password box keeps the stored password.
    if (!accounts.update(current_, txt1_->currentText(), txtpw_->text(),
                         chkpow_->isChecked() ? 1 : 0)) {
        fail(accounts.error());
        return;
    }
    txtpw_->clear();
    set_state(State::Idle);
}

void AccountsWindow::delete_clicked()
{
    // Cancelling returns to the logged-in user's row, whichever row was being edited.
    if (state_ != State::Idle) {  // "取消": discarding needs no rights
        set_state(State::Idle);
        txt1_->setEditText(app().user_name);
        show_row_of(app().user_name);
        return;
    }
    if (!admin_now())
        return;
    if (current_ == 0)
        return;
    Accounts accounts(db_);
    if (!accounts.remove(current_)) {
        fail(accounts.error());
        return;
    }
    refresh_list();
}

void AccountsWindow::own_ok_clicked()
{
    // Only the logged-in user's own row, as it is now.
    Accounts accounts(db_);
    const QString me = app().user_name;
    const auto row = me.isEmpty() ? std::nullopt : accounts.find(me);
    if (!row || row->rowid != current_) {
        fail(QStringLiteral("只能修改当前登录操作员本人的账户！"));
        return;
    }
    // Passes the level just read from the table, so this path changes name and password but cannot
    // raise the user's own rights.
    if (!accounts.update(row->rowid, txt1_->currentText(), txtpw_->text(), row->level)) {
        fail(accounts.error());
        return;
    }
    close();
}
