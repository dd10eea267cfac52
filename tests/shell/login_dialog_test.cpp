/*
 * Drives the login window with key events over a started main window and checks which rights,
 * menus and messages each kind of user ends up with, and how stored passwords are kept. Each Login
 * test begins with two rows in the user table, one of level 1 and one of level 0, plus a
 * super-user held in the settings. Every attempt through the login helper builds a new dialog, so
 * effects are read from the main window, app() and the recorded messages. The last test checks the
 * window's cut-out shape on a small hand-made picture.
 */
#include "jobs/job_handle.h"
#include "started_main.h"
#include "platform/password.h"
#include "platform/database.h"
#include "shell/accounts.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSqlQuery>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
void key(QWidget* w, int k, const QString& text = {})
{
    // sendEvent delivers at once and does not take ownership, so both events can live on the stack
    // and the press is fully handled before the release is sent.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
void type(QWidget* w, const QString& text)
{
    // The character's code doubles as the key code, which matches Qt::Key for digits and capitals
    // only; the text argument is what a line edit inserts.
    for (QChar c : text)
        key(w, c.unicode(), QString(c));
}
}  // namespace

class Login : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        Accounts acc(w->db());
        ASSERT_TRUE(acc.add("admin", "pw", 1));
        ASSERT_TRUE(acc.add("op", "Op1", 0));
        ASSERT_TRUE(settings_->set_super_user("Boss", "Key9"));
    }
    // Types into the login window and presses Enter; true when it closed.
    bool login(const QString& name, const QString& pass)
    {
        // Shown with show() and not exec(), so no nested event loop blocks the test; Return goes
        // to the dialog itself and is handled before key() comes back.
        LoginDialog dlg(*w);
        dlg.show();
        dlg.findChild<QComboBox*>("txt1")->setEditText(name);
        auto* pw = dlg.findChild<QLineEdit*>("txt2");
        pw->setFocus();
        pw->setText(pass);
        key(&dlg, Qt::Key_Return);
        // Copied now because the box dies with dlg, while tests look at it after the call.
        last_password_box = pw->text();
        return dlg.result() == QDialog::Accepted && dlg.isHidden();
    }
    bool gl_visible() { return w->menu("mnugl")->menuAction()->isVisible(); }
    QString last_password_box;
};

TEST_F(Login, AdministratorNameIgnoresCasePasswordDoesNot)
{
    EXPECT_TRUE(login("ADMIN", "pw"));
    EXPECT_EQ(app().user_level, 1);
    // The name is kept as typed, not as stored: the row says "admin".
    EXPECT_EQ(app().user_name, "ADMIN");
    EXPECT_EQ(w->text2(16)->text(), "ADMIN");
    EXPECT_TRUE(gl_visible());
    EXPECT_FALSE(w->action("mnurelay")->isVisible());
    EXPECT_EQ(app().desk_width_offset, 0);
    EXPECT_TRUE(w->panes_movable());
    EXPECT_TRUE(w->panes_closable());
    EXPECT_FALSE(w->panes_floatable());
    EXPECT_TRUE(w->picture2()->isHidden());
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(Login, WrongPasswordAndUnknownName)
{
    EXPECT_FALSE(login("op", "op1"));
    ASSERT_NE(dialogs_.last(), nullptr);
    EXPECT_EQ(dialogs_.last()->text, "无效的密码，请重试!注意大小写");
    EXPECT_EQ(dialogs_.last()->title, "登录");
    EXPECT_TRUE(last_password_box.isEmpty());
    EXPECT_EQ(app().user_level, 0);

    // The super-user's name with only a capital first letter is an ordinary name.
    EXPECT_FALSE(login("Boss", "Key9"));
    EXPECT_EQ(dialogs_.last()->text, "无效的用户名，请重试!");
    EXPECT_EQ(dialogs_.last()->title, "登录");
}

TEST_F(Login, SuperUserInUpperOrLowerCase)
{
    // The set-up gives name and password in mixed case; the pair is accepted all in capitals or
    // all in small letters.
    EXPECT_TRUE(login("BOSS", "KEY9"));
    EXPECT_EQ(app().user_level, 1);
    EXPECT_TRUE(w->action("mnurelay")->isVisible());
    EXPECT_TRUE(gl_visible());
    EXPECT_TRUE(w->panes_floatable());
    bool chart_options = false;
    // Set after the first login, so only the second can raise the flag.
    w->hooks().chart_options = [&](bool) { chart_options = true; };
    EXPECT_TRUE(login("boss", "key9"));
    EXPECT_TRUE(chart_options);
}

TEST_F(Login, OperatorAndCancel)
{
    // Super-user first, so the checks below show that the operator's login takes rights away, not
    // merely that none were given.
    EXPECT_TRUE(login("BOSS", "KEY9"));
    EXPECT_TRUE(login("op", "Op1"));
    EXPECT_EQ(app().user_level, 0);
    EXPECT_FALSE(gl_visible());
    EXPECT_FALSE(w->action("mnurelay")->isVisible());
    EXPECT_FALSE(w->panes_movable());
    EXPECT_FALSE(w->panes_closable());
    EXPECT_EQ(w->pane(1)->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(w->createPopupMenu(), nullptr);
    EXPECT_EQ(app().desk_width_offset, 300);
    EXPECT_FALSE(w->picture2()->isHidden());

    EXPECT_TRUE(login("BOSS", "KEY9"));
    // A cancel is not neutral: the level drops from 1 to 0 and the menu goes, while the user name
    // stays that of the last login.
    LoginDialog dlg(*w);
    dlg.show();
    key(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isHidden());
    EXPECT_EQ(app().user_level, 0);
    EXPECT_FALSE(gl_visible());
    EXPECT_TRUE(w->action("mnurelay")->isVisible()) << "a cancel leaves the item inside the hidden menu";
    EXPECT_EQ(app().user_name, "BOSS");
}

TEST_F(Login, PasswordBoxTakesEightStarredCharacters)
{
    LoginDialog dlg(*w);
    dlg.show();
    auto* pw = dlg.findChild<QLineEdit*>("txt2");
    pw->setFocus();
    // Typed key by key; the ninth character is dropped.
    type(pw, "123456789");
    EXPECT_EQ(pw->text(), "12345678");
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.findChild<QComboBox*>("txt1")->currentText(), "admin");
    EXPECT_FALSE(dlg.mask().isEmpty());
}

TEST_F(Login, EmptyTableLetsOnlyTheSuperUserIn)
{
    ASSERT_TRUE(w->db().exec("DELETE FROM user"));
    // With rows in the table this same pair brings the unknown-name message.
    EXPECT_FALSE(login("Boss", "Key9"));
    EXPECT_TRUE(dialogs_.messages().empty()) << "nothing happens, no message";
    EXPECT_TRUE(login("BOSS", "KEY9"));
}

TEST_F(Login, RefusedWhileAJobRuns)
{
    // Must stay alive across login_command(); its name opens the refusal text.
    meter::JobHandle job("突加试验");  // a running job
    w->login_command();
    EXPECT_EQ(dialogs_.messages().back(), "突加试验,进行中!请停止后登录!");
    EXPECT_EQ(w->findChild<LoginDialog*>(), nullptr);
}

TEST_F(Login, TableHoldsNoPasswordInTheClear)
{
    QSqlQuery q = w->db().query("SELECT pass FROM user");
    ASSERT_TRUE(q.exec());
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_TRUE(password::looks_hashed(q.value(0).toString()));
        EXPECT_NE(q.value(0).toString(), "pw");
    }
    // Guards against the loop passing on an empty result; the super-user has no row here.
    EXPECT_EQ(rows, 2);
}

// A stored hash not of the form the program writes is a damaged record: the
// login refuses at once and says whose record it is, instead of handing the
// library a cost taken from the damaged text (t=4294967295 never returned).
// An account still logs in past a damaged super-user record.
TEST_F(Login, ADamagedPasswordRecordIsRefusedAtOnce)
{
    using Damage = QString (*)(const QString&);
    // The replacements rely on the hash holding exactly these cost texts; with other costs they
    // would change nothing and the login would succeed. The memory cost counts KiB: 4194304 KiB is
    // 4 GiB.
    const struct {
        const char* what;
        Damage damage;
    } damages[] = {
        {"an endless cost", [](const QString& h) { return QString(h).replace(",t=2,", ",t=4294967295,"); }},
        {"a memory cost of 4 GiB", [](const QString& h) { return QString(h).replace("m=65536,", "m=4194304,"); }},
        {"another algorithm", [](const QString& h) { return QString(h).replace("$argon2id$", "$argon2i$"); }},
        {"a hash cut short", [](const QString& h) { return h.chopped(5); }},
        {"a password in the clear", [](const QString&) { return QString("KEY9"); }},
    };
    // The super-user's name is stored as a hash too, so damage to it gives the same message as a
    // damaged password.
    const struct {
        const char* where;  // the super-user's key, or "user" for op's row
        const char* name;
        const char* pass;
        const char* box;
    } records[] = {
        {"SuperUser/password_upper", "BOSS", "KEY9", "超级用户的密码记录已损坏，请用 --set-superuser 重新设置"},
        {"SuperUser/name_lower", "boss", "key9", "超级用户的密码记录已损坏，请用 --set-superuser 重新设置"},
        {"user", "op", "Op1", "操作员“op”的密码记录已损坏，请管理员在“操作员管理”中重新设置密码"},
    };
    QSqlQuery q = w->db().query("SELECT pass FROM user WHERE name = 'op'");
    ASSERT_TRUE(q.exec() && q.next());
    const QString op_hash = q.value(0).toString();
    QSettings ini(settings_->file_name(), QSettings::IniFormat);
    for (const auto& r : records) {
        const bool account = QString(r.where) == "user";
        const QString intact = account ? op_hash : ini.value(r.where).toString();
        ASSERT_TRUE(password::well_formed(intact)) << r.where;
        const auto put = [&](const QString& stored) {
            if (account) {
                // A failed ASSERT leaves only this lambda, not the test.
                ASSERT_TRUE(w->db().exec("UPDATE user SET pass = ? WHERE name = 'op'", {stored}));
            } else {
                ini.setValue(r.where, stored);
                // Writes the file now instead of at a later turn of the event loop.
                ini.sync();
            }
        };
        for (const auto& d : damages) {
            put(d.damage(intact));
            // Cleared for each damage, so the comparison demands exactly one message.
            dialogs_.clear();
            EXPECT_FALSE(login(r.name, r.pass)) << r.where << ", " << d.what;
            EXPECT_EQ(dialogs_.messages(), std::vector<QString>{r.box}) << r.where << ", " << d.what;
            if (!account) {
                EXPECT_TRUE(login("op", "Op1")) << r.where << ", " << d.what;
                EXPECT_EQ(app().user_level, 0);
            }
        }
        // Put back before the next record, so that only one is damaged at a time; the login then
        // shows the damage alone caused the refusals.
        put(intact);
        EXPECT_TRUE(login(r.name, r.pass)) << r.where;
    }
}

TEST(ShapeRegion, PureRedAndTheFirstRowAndColumnAreCutAway)
{
    QImage face(6, 5, QImage::Format_RGB32);
    face.fill(qRgb(255, 0, 0));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            face.setPixel(x, y, qRgb(10, 20, 30));
    face.setPixel(2, 2, qRgb(255, 0, 0));
    // The non-red block covers 0 to 3 both ways. (0,1) and (1,0) are therefore out by position
    // alone, (2,2) and (4,1) by colour.
    const QRegion r = login::shape_region(face, qRgb(255, 0, 0));
    EXPECT_FALSE(r.contains(QPoint(0, 1)));
    EXPECT_FALSE(r.contains(QPoint(1, 0)));
    EXPECT_TRUE(r.contains(QPoint(1, 1)));
    EXPECT_TRUE(r.contains(QPoint(3, 3)));
    EXPECT_FALSE(r.contains(QPoint(2, 2)));
    EXPECT_TRUE(r.contains(QPoint(2, 3)));
    EXPECT_FALSE(r.contains(QPoint(4, 1)));
}
