#include "platform/password.h"
#include "platform/settings_store.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath("s.ini"); }
    void put(const char* key, const char* value)
    {
        QSettings s(ini(), QSettings::IniFormat);
        s.setValue(key, value);
    }
    QByteArray bytes() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored)
{
    SettingsStore s(ini());
    EXPECT_TRUE(s.alarm_sound());
    EXPECT_TRUE(s.alarm_flash());
    EXPECT_FALSE(s.export_path().isEmpty());
    EXPECT_EQ(s.port_device(1), "/dev/ttyS0");
    EXPECT_EQ(s.port_device(6), "/dev/ttyS5");
    EXPECT_FALSE(s.has_super_user());
    EXPECT_FALSE(s.is_super_user("", ""));
}

TEST_F(SettingsTest, OnlyTheExactTextFalseSwitchesOff)
{
    put("Settings/mac", "false");
    put("Settings/lamp", "False");
    SettingsStore s(ini());
    EXPECT_TRUE(s.alarm_sound());
    EXPECT_FALSE(s.alarm_flash());
}

TEST_F(SettingsTest, WritesTrueFalseTextsAndPorts)
{
    {
        SettingsStore s(ini());
        s.set_export_path("/srv/export");
        s.set_alarm_sound(false);
        s.set_alarm_flash(true);
        s.set_auto_layout_shown(false);
        s.set_port_device(2, "/dev/pts/7");
        s.sync();
    }
    QSettings raw(ini(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Settings/Path").toString(), "/srv/export");
    EXPECT_EQ(raw.value("Settings/mac").toString(), "False");
    EXPECT_EQ(raw.value("Settings/lamp").toString(), "True");
    EXPECT_EQ(raw.value("Settings/zd").toString(), "False");
    EXPECT_EQ(SettingsStore(ini()).port_device(2), "/dev/pts/7");
}

// The simulated meter's --set-port, or an edit by hand, while the program
// runs: the next exchange opens the device the file names then.
TEST_F(SettingsTest, APortIsTheDeviceTheFileNamesNow)
{
    SettingsStore s(ini());
    EXPECT_EQ(s.port_device(2), "/dev/ttyS1");
    for (const char* device : {"/dev/pts/4", "/dev/pts/5", "/dev/pts/6"}) {
        put("Ports/2", device);
        EXPECT_EQ(s.port_device(2), device);
    }
}

TEST_F(SettingsTest, SuperUserMatchesAllUpperOrAllLowerAndIsStoredHashed)
{
    {
        SettingsStore s(ini());
        ASSERT_TRUE(s.set_super_user("Boss", "Key9"));
    }
    SettingsStore s(ini());
    EXPECT_TRUE(s.is_super_user("BOSS", "KEY9"));
    EXPECT_TRUE(s.is_super_user("boss", "key9"));
    EXPECT_FALSE(s.is_super_user("Boss", "Key9"));  // mixed case
    EXPECT_FALSE(s.is_super_user("BOSS", "key9"));  // forms crossed
    EXPECT_FALSE(s.is_super_user("BOSS", "KEY8"));
    EXPECT_TRUE(s.is_super_user_name_lower("boss"));
    EXPECT_FALSE(s.is_super_user_name_lower("BOSS"));

    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll().toLower();
    EXPECT_FALSE(text.contains("boss"));
    EXPECT_FALSE(text.contains("key9"));
}

TEST(Password, HashVerifies)
{
    EXPECT_EQ(password::unavailable(), QString());
    const QString h = password::hash("Op1");
    EXPECT_TRUE(password::looks_hashed(h));
    EXPECT_TRUE(password::verify(h, "Op1"));
    EXPECT_FALSE(password::verify(h, "op1"));
    EXPECT_FALSE(password::verify("Op1", "Op1"));  // a clear text is never accepted
}

// The file holds the super-user's password hashes: mode 0600 whether it is
// new or was left readable by others, and it stays so when rewritten.
TEST_F(SettingsTest, TheFileIsReadableByItsOwnerOnly)
{
    const mode_t umask_before = ::umask(022);
    const auto mode = [this] {
        struct stat st{};
        return ::stat(QFile::encodeName(ini()).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    {
        SettingsStore s(ini());
        ASSERT_TRUE(s.set_super_user("Boss", "Key9"));
        EXPECT_EQ(mode(), 0600);
        s.set_alarm_sound(false);
        s.sync();
        EXPECT_EQ(mode(), 0600);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), 0644), 0);
    {
        SettingsStore s(ini());
        EXPECT_EQ(mode(), 0600);
        EXPECT_TRUE(s.is_super_user("BOSS", "KEY9"));
        EXPECT_FALSE(s.alarm_sound());
    }
    ::umask(umask_before);
}

// A write that the disk cannot take whole leaves the file as it was, with
// nothing beside it, and says which file and why; the values stay to be
// written once there is room. Room for a lock file (some 70 bytes) but not
// for the settings is where QSettings, which writes its lock file first,
// cut the file short and said it was stored.
TEST_F(SettingsTest, AWriteTheDiskCannotTakeLeavesTheFileAsItWas)
{
    {
        SettingsStore s(ini());
        ASSERT_TRUE(s.set_super_user("Boss", "Key9"));
        s.set_port_device(1, "/dev/pts/3");
        s.set_export_path("/srv/报告");
        ASSERT_TRUE(s.sync());
    }
    const QByteArray before = bytes();
    ASSERT_GT(before.size(), 400);
    const QString want = QStringLiteral("无法写入 %1：文件超出系统允许的大小").arg(ini());
    for (const rlim_t room : {rlim_t(0), rlim_t(200), rlim_t(before.size() - 1)}) {
        {
            QFile f(ini());  // as it was before the last row's store wrote its values at its end
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
        }
        SettingsStore s(ini());
        QString error;
        {
            FullDisk full(room);
            EXPECT_FALSE(s.set_super_user("Other", "Pw2", &error)) << room;
            EXPECT_EQ(error, want) << room;
            s.set_alarm_sound(false);
            error.clear();
            EXPECT_FALSE(s.sync(&error)) << room;
            EXPECT_EQ(error, want) << room;
        }
        EXPECT_TRUE(bytes() == before) << room << ": " << bytes().constData();
        EXPECT_EQ(files(), QStringList{"s.ini"}) << room;
        EXPECT_TRUE(s.is_super_user("BOSS", "KEY9")) << room;
        EXPECT_FALSE(s.is_super_user("OTHER", "PW2")) << room;
        EXPECT_FALSE(s.alarm_sound()) << room;  // still to be written
        EXPECT_EQ(s.port_device(1), "/dev/pts/3");
        EXPECT_EQ(s.export_path(), "/srv/报告");
    }
    SettingsStore s(ini());
    s.set_alarm_sound(false);
    EXPECT_TRUE(s.sync());
    EXPECT_FALSE(SettingsStore(ini()).alarm_sound());
    EXPECT_TRUE(SettingsStore(ini()).is_super_user("BOSS", "KEY9"));
}
