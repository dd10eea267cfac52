#include "platform/settings_store.h"

#include "platform/dialogs.h"
#include "platform/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The file holds the super-user's password hashes: it is readable by its
// owner only. A new file is made so before anything is written to it (a
// rewrite keeps the permissions of the file it replaces), and a file that
// others could read is narrowed.
void keep_private(const QString& file)
{
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileInfo info(file);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return;  // the first write reports the folder's trouble
        QFile f(file);
        (void)f.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner);
        return;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(file);
    if (now & others)
        QFile::setPermissions(file, now & ~others);
}

}  // namespace

SettingsStore::SettingsStore()
    : s_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("gentest"), application_title()))
{
    keep_private(s_->fileName());
}

SettingsStore::SettingsStore(const QString& ini_path)
    : s_(std::make_unique<QSettings>(ini_path, QSettings::IniFormat))
{
    keep_private(s_->fileName());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::raw(const QString& key) const
{
    return s_->value(QStringLiteral("Settings/") + key).toString();
}

QString SettingsStore::export_path() const
{
    const QVariant v = s_->value(QStringLiteral("Settings/Path"));
    if (!v.isValid())
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return v.toString();
}

void SettingsStore::set_export_path(const QString& path)
{
    s_->setValue(QStringLiteral("Settings/Path"), path);
}

static bool on_unless_false(const QSettings& s, const char* key)
{
    // Absent means "1"; only the exact text "False" switches off.
    return s.value(QStringLiteral("Settings/") + QLatin1String(key), QStringLiteral("1")).toString()
           != QLatin1String("False");
}

bool SettingsStore::alarm_sound() const { return on_unless_false(*s_, "mac"); }
bool SettingsStore::alarm_flash() const { return on_unless_false(*s_, "lamp"); }

static QString true_false(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

void SettingsStore::set_alarm_sound(bool on) { s_->setValue(QStringLiteral("Settings/mac"), true_false(on)); }
void SettingsStore::set_alarm_flash(bool on) { s_->setValue(QStringLiteral("Settings/lamp"), true_false(on)); }
void SettingsStore::set_auto_layout_shown(bool shown) { s_->setValue(QStringLiteral("Settings/zd"), true_false(shown)); }

QString SettingsStore::port_device(int n) const
{
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(n - 1);
    // The file may have been changed since it was read (by hand, or by the
    // simulated meter's --set-port): take what it holds now.
    s_->sync();
    return s_->value(QStringLiteral("Ports/%1").arg(n), fallback).toString();
}

void SettingsStore::set_port_device(int n, const QString& device)
{
    s_->setValue(QStringLiteral("Ports/%1").arg(n), device);
}

// The super-user may be stored by "gentest --set-superuser" while this
// program runs: the checks read the file afresh (sync re-reads it when it
// changed on disk and writes this program's pending values first).
void SettingsStore::reread_super_user() const { s_->sync(); }

bool SettingsStore::has_super_user() const
{
    reread_super_user();
    return password::looks_hashed(s_->value(QStringLiteral("SuperUser/name_upper")).toString());
}

bool SettingsStore::set_super_user(const QString& name, const QString& pass)
{
    const QString hashes[4] = {password::hash(name.toUpper()), password::hash(name.toLower()),
                               password::hash(pass.toUpper()), password::hash(pass.toLower())};
    for (const QString& h : hashes)
        if (h.isEmpty())
            return false;
    s_->setValue(QStringLiteral("SuperUser/name_upper"), hashes[0]);
    s_->setValue(QStringLiteral("SuperUser/name_lower"), hashes[1]);
    s_->setValue(QStringLiteral("SuperUser/password_upper"), hashes[2]);
    s_->setValue(QStringLiteral("SuperUser/password_lower"), hashes[3]);
    s_->sync();
    return s_->status() == QSettings::NoError;
}

bool SettingsStore::is_super_user(const QString& name, const QString& pass) const
{
    if (!has_super_user() || name.isEmpty())
        return false;
    auto stored = [this](const char* key) {
        return s_->value(QStringLiteral("SuperUser/") + QLatin1String(key)).toString();
    };
    // A typed text can only equal an upper-case form if it has no lower-case
    // letter, so the checks stay exact while costing at most two hashes.
    if (name == name.toUpper() && pass == pass.toUpper()
        && password::verify(stored("name_upper"), name)
        && password::verify(stored("password_upper"), pass))
        return true;
    return name == name.toLower() && pass == pass.toLower()
           && password::verify(stored("name_lower"), name)
           && password::verify(stored("password_lower"), pass);
}

bool SettingsStore::is_super_user_name_lower(const QString& name) const
{
    reread_super_user();
    return !name.isEmpty() && name == name.toLower()
           && password::verify(s_->value(QStringLiteral("SuperUser/name_lower")).toString(), name);
}

void SettingsStore::sync() { s_->sync(); }
QString SettingsStore::file_name() const { return s_->fileName(); }
