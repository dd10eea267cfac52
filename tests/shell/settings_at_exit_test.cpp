// The settings file written at the program's exit, on a disk that fills up:
// with no room the file stays as it was and the exit says which file and
// why; with one page of room the exit stores it.
#include "app/entry.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/small_disk.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class SettingsAtExit : public HomeTest {
protected:
    // Starts the program's window and leaves it through "退出".
    void run_and_exit()
    {
        MainWindow w;
        w.on_quit = [] {};
        install_subsystems(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        dialogs_.clear();
        w.action("mnuexit")->trigger();
    }
    QByteArray bytes() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString ini;
};

TEST_F(SettingsAtExit, IsWrittenWholeOrNotAtAllAndAFailureIsSaid)
{
    GENTEST_ON_SMALL_DISK(64);
    ini = QDir(small_disk::folder()).filePath("gentest/settings.ini");
    SettingsStore settings(ini);
    ASSERT_TRUE(settings.set_super_user("Boss", "Key9"));
    settings.set_port_device(1, "/dev/ttyUSB3");
    ASSERT_TRUE(settings.sync());
    app().settings = &settings;
    const QByteArray before = bytes();

    small_disk::fill(0);
    run_and_exit();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QString("无法写入 %1：磁盘空间不足").arg(ini)});
    EXPECT_TRUE(bytes() == before) << bytes().constData();
    EXPECT_EQ(QDir(QFileInfo(ini).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});

    small_disk::fill(1);
    run_and_exit();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{});
    const SettingsStore after(ini);
    EXPECT_EQ(after.raw("zd"), "False");
    EXPECT_EQ(after.raw("mac"), "True");
    EXPECT_EQ(after.raw("lamp"), "True");
    EXPECT_TRUE(after.is_super_user("BOSS", "KEY9"));
    EXPECT_EQ(after.port_device(1), "/dev/ttyUSB3");
    app().settings = settings_.get();
}
