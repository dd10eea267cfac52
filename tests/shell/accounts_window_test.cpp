/*
 * Drives the account window through its named widgets and compares the result with the user table.
 * The fixture creates an administrator and an operator; each test sets the logged-in user in app()
 * before it builds a window, since the window takes its mode and starting row from there. Some
 * tests then change app() under an open window, to see that the rights are judged at the click.
 * Names and levels are read back by plain SQL, passwords by Accounts, because a stored password is
 * never displayed.
 */
#include "platform/database.h"
#include "shell/accounts.h"
#include "shell/accounts_window.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

class OperatorWindow : public HomeTest {
protected:
    // The order of the two adds matters: rows() sorts by rowid, so the tests find "admin" at index
    // 0 and "op" at index 1.
    void SetUp() override
    {
        HomeTest::SetUp();
        ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
        Accounts acc(db);
        ASSERT_TRUE(acc.add("admin", "pw", 1));
        ASSERT_TRUE(acc.add("op", "Op1", 0));
    }
    struct Row { QString name; int level; };
    // Reads the table directly, so a change shown only in the window does not count as stored.
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        QSqlQuery q = db.query("SELECT name, level FROM user ORDER BY rowid");
        EXPECT_TRUE(q.exec());
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toInt()});
        return out;
    }
    // An unknown name gives false, just as a wrong password does, so a true result also proves
    // that the row exists.
    bool pass_ok(const QString& name, const QString& pw)
    {
        Accounts acc(db);
        const auto r = acc.find(name);
        return r && acc.check_password(r->rowid, pw) == password::Check::Match;
    }
    // Both the type and the object name must match: findChild gives null otherwise, and the
    // callers use the result at once.
    template <class T> T* c(AccountsWindow& w, const char* n) { return w.findChild<T*>(n); }
    void press(AccountsWindow& w, const char* n) { c<QPushButton>(w, n)->click(); }
    Database db;
};

TEST_F(OperatorWindow, AdministratorAddsEditsAndDeletes)
{
    app().user_level = 1;
    app().user_name = "admin";
    AccountsWindow w(db);
    EXPECT_EQ(w.windowTitle(), "操作员管理");
    EXPECT_TRUE(w.admin_mode());
    EXPECT_EQ(c<QComboBox>(w, "txt1")->count(), 2);
    EXPECT_EQ(c<QComboBox>(w, "txt1")->currentText(), "admin");
    EXPECT_TRUE(c<QLineEdit>(w, "txtpw")->text().isEmpty()) << "a stored password is never shown";
    EXPECT_TRUE(c<QCheckBox>(w, "chkpow")->isChecked());

    // The first press only opens a new entry and turns the buttons into save and cancel; the
    // second press of the same button stores it.
    press(w, "cmdAdd");
    EXPECT_EQ(c<QPushButton>(w, "cmdAdd")->text(), "保存");
    EXPECT_EQ(c<QPushButton>(w, "cmdDelete")->text(), "取消");
    EXPECT_FALSE(c<QPushButton>(w, "cmdUpdate")->isEnabled());
    c<QComboBox>(w, "txt1")->setEditText("new");
    c<QLineEdit>(w, "txtpw")->setText("Secret");
    c<QCheckBox>(w, "chkpow")->setChecked(false);
    press(w, "cmdAdd");
    EXPECT_EQ(c<QPushButton>(w, "cmdAdd")->text(), "新增");
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[2].name, "new");
    EXPECT_EQ(rows()[2].level, 0);
    EXPECT_TRUE(pass_ok("new", "Secret"));

    // A duplicate name, letter case ignored, is refused and the state kept.
    press(w, "cmdAdd");
    c<QComboBox>(w, "txt1")->setEditText("NEW");
    press(w, "cmdAdd");
    EXPECT_EQ(dialogs_.messages().back(), "操作员“NEW”已存在！");
    EXPECT_EQ(c<QPushButton>(w, "cmdAdd")->text(), "保存");
    press(w, "cmdDelete");  // 取消
    EXPECT_EQ(c<QPushButton>(w, "cmdDelete")->text(), "删除");
    EXPECT_EQ(rows().size(), 3u);

    // Edit "op": a new name, the password box left empty keeps the password.
    c<QComboBox>(w, "txt1")->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, as a user's pick would, so the choice of "op" is
    // handed to the window directly.
    w.name_chosen(1);
    press(w, "cmdUpdate");
    EXPECT_EQ(c<QPushButton>(w, "cmdUpdate")->text(), "更新");
    c<QComboBox>(w, "txt1")->setEditText("op2");
    c<QCheckBox>(w, "chkpow")->setChecked(true);
    press(w, "cmdUpdate");
    EXPECT_EQ(rows()[1].name, "op2");
    EXPECT_EQ(rows()[1].level, 1);
    // "Op1" is the password from SetUp, still valid after the rename.
    EXPECT_TRUE(pass_ok("op2", "Op1"));

    // Delete acts on the current row at once.
    press(w, "cmdDelete");
    EXPECT_EQ(rows().size(), 2u);
    // With "op2" gone, "new" moves up from index 2 to index 1.
    EXPECT_EQ(rows()[1].name, "new");
}

TEST_F(OperatorWindow, RightsAreCheckedAtEveryAction)
{
    app().user_level = 1;
    app().user_name = "admin";
    AccountsWindow w(db);
    // The window was built for an administrator and stays open, so only a check made at each press
    // can refuse these actions.
    app().user_level = 0;  // an operator logged in meanwhile
    app().user_name = "op";
    press(w, "cmdDelete");
    EXPECT_EQ(dialogs_.messages().back(), "此功能需要管理员权限");
    press(w, "cmdAdd");
    // The caption has not turned into 保存, so no entry was opened.
    EXPECT_EQ(c<QPushButton>(w, "cmdAdd")->text(), "新增");
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(OperatorWindow, OperatorChangesOnlyTheOwnRow)
{
    app().user_level = 0;
    app().user_name = "op";
    AccountsWindow w(db);
    EXPECT_FALSE(w.admin_mode());
    EXPECT_EQ(c<QComboBox>(w, "txt1")->count(), 0);
    EXPECT_EQ(c<QComboBox>(w, "txt1")->currentText(), "op");
    // isHidden rather than isVisible: the window is never shown, and isVisible would be false for
    // every child.
    EXPECT_FALSE(c<QPushButton>(w, "Command1")->isHidden());
    c<QLineEdit>(w, "txtpw")->setText("Better2");
    press(w, "Command1");
    EXPECT_TRUE(pass_ok("op", "Better2"));
    EXPECT_EQ(rows()[1].level, 0) << "the own level never changes";
    EXPECT_TRUE(pass_ok("admin", "pw"));

    // A window left open from another user's login acts on no one else.
    AccountsWindow again(db);
    // The window still belongs to "op" while "admin" is now logged in; neither row may take the
    // new password.
    app().user_name = "admin";
    c<QLineEdit>(again, "txtpw")->setText("x");
    press(again, "Command1");
    EXPECT_EQ(dialogs_.messages().back(), "只能修改当前登录操作员本人的账户！");
    EXPECT_TRUE(pass_ok("admin", "pw"));
    EXPECT_TRUE(pass_ok("op", "Better2"));
}

// The level is an administrator's but the name is not in the table, so the window has no row to
// start from.
TEST_F(OperatorWindow, UnknownUserOpensEmpty)
{
    app().user_level = 1;
    app().user_name = "BOSS";
    AccountsWindow w(db);
    EXPECT_TRUE(c<QComboBox>(w, "txt1")->currentText().isEmpty());
    press(w, "cmdDelete");
    EXPECT_EQ(rows().size(), 2u) << "no current row, nothing deleted";
}

#include <QCoreApplication>
#include <QKeyEvent>

TEST_F(OperatorWindow, PasswordsTakeAtMostEightCharactersAsTheLoginDoes)
{
    struct Row {
        const char* what;
        int level;
        const char* user;   // logged in
        const char* start;  // the button that opens the edit, or none
        const char* store;  // the button that stores it
        const char* name;   // the row it changes
    };
    // The three ways to store a password: a new row, an edited row and the operator's own row.
    const Row rows_[] = {
        {"新增", 1, "admin", "cmdAdd", "cmdAdd", "long"},
        {"编辑", 1, "admin", "cmdUpdate", "cmdUpdate", "admin"},
        {"确定", 0, "op", nullptr, "Command1", "op"},
    };
    for (const Row& r : rows_) {
        app().user_level = std::uint8_t(r.level);
        app().user_name = r.user;
        AccountsWindow w(db);
        if (r.start)
            press(w, r.start);
        // Only a new row needs its name typed; the other two change the row of the logged-in user.
        if (QString(r.what) == "新增")
            c<QComboBox>(w, "txt1")->setEditText(r.name);
        QLineEdit* pw = c<QLineEdit>(w, "txtpw");
        for (QChar ch : QString("1234567890")) {  // typed key by key
            // For a digit the character code equals the Qt key code, '1' being 0x31 in both, so
            // the same value serves as the key.
            QKeyEvent press_key(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(pw, &press_key);
        }
        EXPECT_EQ(pw->text(), "12345678") << r.what;
        press(w, r.store);
        EXPECT_TRUE(pass_ok(r.name, "12345678")) << r.what;  // what the login box takes
        // The ten typed characters must not match, or more had been stored than the box displays.
        EXPECT_FALSE(pass_ok(r.name, "1234567890")) << r.what;
    }
}
