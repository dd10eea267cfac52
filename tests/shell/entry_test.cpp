/*
 * Runs the built program as a child process, and once drives its login dialog in-process, to check
 * what a start does with its options, home folder and settings file. Command runs it to its end
 * and keeps exit code and output, while Program leaves it running until the test is over. Each
 * test works in temporary or fixture folders and points XDG_CONFIG_HOME into them, so the user's
 * own settings stay out of it. Where the program keeps running, the lock file in its home is the
 * sign that the start got far enough to look at the other files.
 */
#include "started_main.h"
#include "platform/home.h"
#include "platform/database.h"
#include "shell/login_dialog.h"
#include "support/fixtures.h"
#include "support/small_disk.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A copy of the program running without a visible window. The constructor returns before the
// process is up, so callers wait for the start or for a file themselves. The destructor kills a
// copy that still runs, which also holds when an ASSERT leaves the test early.
struct Program {
    QProcess p;
    explicit Program(const QString& home, const QString& config)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config);
        p.setProcessEnvironment(env);
        p.start(testing_support::bin_dir() + "/gentest", {"--home", home});
    }
    ~Program()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

// Looks for the file in steps of 50 ms, pumping in between. The time is counted in steps and not
// measured: 20000 gives up to 400 looks, and a limit of zero or less returns false without
// looking.
bool wait_for_file(const QString& f, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFile::exists(f))
            return true;
        testing_support::pump(50);
    }
    return false;
}

// The program run for a command that must not need a window system: no
// display at all, and the X11 platform asked for, so that any use of it fails.
struct Command {
    QProcess p;
    QString out, err;
    // Blocks until the program has ended or 20 seconds are over, so out and err are complete for a
    // command that ended.
    Command(const QString& config, const QStringList& args, const QByteArray& input = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", config);
        p.setProcessEnvironment(env);
        p.start(testing_support::bin_dir() + "/gentest", args);
        p.write(input);
        // Gives the program an end of input after the given bytes, so a read beyond them ends
        // instead of waiting for more.
        p.closeWriteChannel();
        p.waitForFinished(20000);
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
    }
    // False for every code while the process still runs after the wait. The exit status is tested
    // too, because the exit code means nothing after a crash.
    bool ended_with(int code) const
    {
        return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit
               && p.exitCode() == code;
    }
};

}  // namespace

TEST(Entry, HelpAndSuperUserNeedNoDisplay)
{
    QTemporaryDir tmp;
    const Command help(tmp.filePath("cfg"), {"--help"});
    EXPECT_TRUE(help.ended_with(0)) << qPrintable(help.err);
    EXPECT_TRUE(help.out.contains("--set-superuser")) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains("--home")) << qPrintable(help.out);

    // The password is read from standard input twice, and both lines have to agree.
    const Command su(tmp.filePath("cfg"), {"--set-superuser", "Boss"}, "Key9\nKey9\n");
    EXPECT_TRUE(su.ended_with(0)) << qPrintable(su.err);
    const QString ini = QDir(tmp.filePath("cfg")).filePath(QString("gentest/") + application_title() + ".ini");
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    // The mask keeps all permission bits and drops the file type, so 0600 has to match exactly:
    // nothing for group or others and no special bit.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the password hashes are the owner's alone";
    SettingsStore stored(ini);
    // Stored as Boss and Key9 but asked for in upper case, so this also pins that the spelling in
    // capitals is accepted.
    EXPECT_TRUE(stored.is_super_user("BOSS", "KEY9"));

    // The two lines differ, a and b, which is a refusal with code 2. A second config folder is
    // used because the first already holds a super-user.
    const Command differ(tmp.filePath("cfg2"), {"--set-superuser", "Boss"}, "a\nb\n");
    EXPECT_TRUE(differ.ended_with(2)) << qPrintable(differ.err);
    // The store is opened only if the folder exists. Both no folder at all and a file without a
    // super-user pass.
    EXPECT_FALSE(QFile::exists(tmp.filePath("cfg2/gentest")) && SettingsStore(QDir(tmp.filePath("cfg2")).filePath(QString("gentest/") + application_title() + ".ini")).has_super_user());

    // The unknown option wins over the --help beside it: code 2, and the option is named on
    // standard error.
    const Command unknown(tmp.filePath("cfg"), {"--no-such-option", "--help"});
    EXPECT_TRUE(unknown.ended_with(2)) << qPrintable(unknown.err);
    EXPECT_TRUE(unknown.err.contains("no-such-option")) << qPrintable(unknown.err);
}

// "--set-superuser" on a disk that fills up: with no room the file stays as
// it was and the command says why and fails; with one page left, which
// QSettings' lock file used to take before it emptied the file, it is stored.
TEST(Entry, SuperUserOnAFullDiskIsStoredWholeOrNotAtAll)
{
    GENTEST_ON_SMALL_DISK(64);
    const QString config = small_disk::folder();
    const QString ini = QDir(config).filePath(QString("gentest/") + application_title() + ".ini");
    const Command first(config, {"--set-superuser", "Boss"}, "Key9\nKey9\n");
    ASSERT_TRUE(first.ended_with(0)) << qPrintable(first.err);
    {
        // A setting that has nothing to do with the super-user, to see below that rewriting the
        // file keeps it. The scope ends this store before the file's bytes are taken.
        SettingsStore s(ini);
        s.set_port_device(1, "/dev/ttyUSB3");
        ASSERT_TRUE(s.sync());
    }
    // Reads the file afresh at each call. A file that can't be opened gives a marker text, so a
    // lost file can't pass for an empty one.
    const auto bytes = [&ini] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray before = bytes();
    // The marker has only 9 bytes, so passing this also proves that the file was there and was
    // read.
    ASSERT_GT(before.size(), 400);

    small_disk::fill(0);
    const Command full(config, {"--set-superuser", "Other"}, "Pw2\nPw2\n");
    // A failed write ends with 1, unlike the 2 of wrong input or an unknown option.
    EXPECT_TRUE(full.ended_with(1)) << qPrintable(full.err);
    // Only the end of standard error is compared, so text printed before the reason does no harm.
    EXPECT_TRUE(full.err.endsWith(QString("gentest: 无法写入 %1：磁盘空间不足\n").arg(ini))) << qPrintable(full.err);
    EXPECT_TRUE(bytes() == before);
    // The settings file has to be alone in its folder. Hidden entries are listed too, so that a
    // dot file left behind would show.
    EXPECT_EQ(QDir(QFileInfo(ini).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(ini).fileName()});

    small_disk::fill(1);
    const Command room(config, {"--set-superuser", "Other"}, "Pw2\nPw2\n");
    EXPECT_TRUE(room.ended_with(0)) << qPrintable(room.err);
    const SettingsStore after(ini);
    EXPECT_TRUE(after.is_super_user("OTHER", "PW2"));
    // There is one super-user: storing Other replaces Boss instead of adding to it.
    EXPECT_FALSE(after.is_super_user("BOSS", "KEY9"));
    EXPECT_EQ(after.port_device(1), "/dev/ttyUSB3");
}

// A super-user stored from the command line while the program runs is
// accepted at the program's next login, without a restart.
class SuperUserWhileRunning : public StartedMainTest {};

TEST_F(SuperUserWhileRunning, IsAcceptedAtTheNextLogin)
{
    SettingsStore program_settings;  // the running program's own file
    app().settings = &program_settings;
    // Fills in the dialog and presses Return. The dialog is shown, not executed, and sendEvent
    // delivers the key before it returns, so the result can be read straight away.
    auto login = [this](const QString& name, const QString& pass) {
        LoginDialog dlg(*w);
        dlg.show();
        dlg.findChild<QComboBox*>("txt1")->setEditText(name);
        auto* pw = dlg.findChild<QLineEdit*>("txt2");
        pw->setFocus();
        pw->setText(pass);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &press);
        return dlg.result() == QDialog::Accepted;
    };
    // With no rows in the user table, an accepted login can't come from an ordinary user.
    ASSERT_TRUE(w->db().exec("DELETE FROM user"));
    // Refused before the command has run, which proves that the later acceptance comes from what
    // the command stored.
    EXPECT_FALSE(login("BOSS", "KEY9"));

    // Another process writes the super-user, so program_settings can learn of it only through the
    // file.
    const Command su(temp_path("config"), {"--set-superuser", "Boss"}, "Key9\nKey9\n");
    ASSERT_TRUE(su.ended_with(0)) << qPrintable(su.err);
    EXPECT_TRUE(login("BOSS", "KEY9"));
    EXPECT_EQ(app().user_level, 1);
    // program_settings ends with this function, so the fixture's own store is put back first.
    app().settings = settings_.get();
}

// cmake --install gives the program, its factory files (found from the
// installed program), the desktop entry and its icon.
TEST(Entry, InstallHasProgramFactoryFilesDesktopEntryAndIcon)
{
    QTemporaryDir tmp;
    const QString prefix = tmp.filePath("prefix");
    QProcess install;
    // The build folder is the parent of the folder that holds the programs.
    install.start(GENTEST_CMAKE, {"--install", testing_support::bin_dir() + "/..", "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QDir p(prefix);
    EXPECT_TRUE(QFileInfo(p.filePath("bin/gentest")).isExecutable());
    EXPECT_TRUE(QFile::exists(p.filePath("share/gentest/factory/fdj97.mdb")));
    EXPECT_TRUE(QFile::exists(p.filePath("share/gentest/factory/mode/Layout6.lay")));
    EXPECT_TRUE(QFile::exists(p.filePath("share/icons/hicolor/scalable/apps/gentest.svg")));
    QFile entry(p.filePath("share/applications/gentest.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Exec=gentest", "Icon=gentest",
                             "Name[zh_CN]=发电机测试"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    run.setProcessEnvironment(env);
    // Neither the home nor the config folder exists yet, so this is a first start.
    run.start(p.filePath("bin/gentest"), {"--home", tmp.filePath("home")});
    ASSERT_TRUE(run.waitForStarted(5000));
    // Once the lock file is there, save.vts is expected at once, without a further wait.
    EXPECT_TRUE(wait_for_file(QDir(tmp.filePath("home")).filePath(".gentest.lock"), 20000))
        << "the installed program fills a new home from its factory files";
    EXPECT_TRUE(QFile::exists(QDir(tmp.filePath("home")).filePath("save.vts")));
    run.kill();
    run.waitForFinished(5000);
}

// All three copies share one config folder, so the home alone decides whether a copy may run.
TEST(Entry, OneCopyPerHome)
{
    QTemporaryDir tmp;
    const QString home_a = tmp.filePath("a"), home_b = tmp.filePath("b"), cfg = tmp.filePath("cfg");
    Program first(home_a, cfg);
    ASSERT_TRUE(first.p.waitForStarted(5000));
    // The second copy starts only when the first holds its lock. Started together, either could be
    // the one that ends.
    ASSERT_TRUE(wait_for_file(QDir(home_a).filePath(".gentest.lock"), 20000));
    EXPECT_TRUE(QFile::exists(QDir(home_a).filePath("fdj97.mdb")));

    Program second(home_a, cfg);
    ASSERT_TRUE(second.p.waitForFinished(10000)) << "a second copy on the same home must end";
    // Finding another copy at work is no error, hence code 0.
    EXPECT_EQ(second.p.exitCode(), 0);

    Program other(home_b, cfg);
    // Running out of the 2 seconds is the wanted result here.
    EXPECT_FALSE(other.p.waitForFinished(2000)) << "another home starts its own copy";
    EXPECT_EQ(first.p.state(), QProcess::Running);
}

TEST(Entry, UnwritableHomeIsReportedAndTheProgramEnds)
{
    QTemporaryDir tmp;
    // A plain file stands where the home's parent folder would have to be, so file/home can't be
    // created whatever rights the user of the test has.
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    p.setProcessEnvironment(env);
    // The message box of a failed start waits for a click: close it from outside.
    p.start(testing_support::bin_dir() + "/gentest", {"--home", tmp.filePath("file/home")});
    ASSERT_TRUE(p.waitForStarted(5000));
    p.waitForFinished(3000);
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        p.waitForFinished(5000);
    }
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(tmp.filePath("file/home")));
    EXPECT_NE(p.exitCode(), 0);
}

TEST(Entry, NullTitleInTheSettingsRowEndsTheProgramWithTheReason)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    QString error;
    // The home is prepared here, in the test's process, so that its database can be changed before
    // the program first sees it.
    ASSERT_TRUE(home::prepare(home, testing_support::factory_dir(), &error));
    {
        // The scope closes the database before the program opens the same file.
        Database db;
        ASSERT_TRUE(db.open(QDir(home).filePath("fdj97.mdb"), nullptr));
        ASSERT_TRUE(db.exec("UPDATE sys SET title = NULL"));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    p.setProcessEnvironment(env);
    p.start(testing_support::bin_dir() + "/gentest", {"--home", home});
    ASSERT_TRUE(p.waitForStarted(5000));
    // The error's message box waits for a click: close it from outside.
    p.waitForFinished(3000);
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        p.waitForFinished(5000);
    }
    // The reason has to name the column that holds the NULL.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("title"));
    EXPECT_NE(p.exitCode(), 0);
}
