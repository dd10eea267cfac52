#include "platform/settings_store.h"

#include "platform/dialogs.h"
#include "platform/durable_file.h"
#include "platform/ini_text.h"
#include "platform/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Holds the folder's lock while it lives: one writer at a time, so that the
// program's write at its exit and a "gentest --set-superuser" beside it do
// not undo each other's values. A lock on the folder needs no room on the
// disk, as a lock file would.
class FolderLock {
public:
    explicit FolderLock(const QString& dir)
        : fd_(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Puts values into the file at path: its text is read afresh, the values
// put in and the whole replaced; nothing is written when the file holds
// them already.
bool write_values(const QString& path, const QMap<QString, QString>& values, int* err)
{
    const QString dir = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(dir)) {
        *err = errno ? errno : ENOENT;
        return false;
    }
    const FolderLock lock(dir);
    if (lock.error()) {
        *err = lock.error();
        return false;
    }
    QByteArray old;
    int read_err = 0;
    const bool had = durable::read_file(path, &old, &read_err);
    if (!had && read_err != ENOENT) {
        *err = read_err;  // what it holds cannot be kept
        return false;
    }
    const QByteArray text = ini::with_values(old, values);
    if (had && text == old)
        return true;
    return durable::replace_file(path, text, err, durable::Access::OwnerOnly);
}

QString user_file()
{
    // Where QSettings keeps the user's file of this title.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("gentest"),
                     application_title())
        .fileName();
}

QString super_key(const char* key) { return QStringLiteral("SuperUser/") + QLatin1String(key); }

const char* const k_super_keys[] = {"name_upper", "name_lower", "password_upper", "password_lower"};

}  // namespace

SettingsStore::SettingsStore() : SettingsStore(user_file()) {}

SettingsStore::SettingsStore(const QString& ini_path) : path_(QFileInfo(ini_path).absoluteFilePath())
{
    if (QFileInfo::exists(path_))
        // The file holds the super-user's password hash: each write makes it
        // its owner's alone (durable::Access::OwnerOnly), and a file that
        // others could read is narrowed as soon as it is opened.
        durable::keep_private(path_);
}

SettingsStore::~SettingsStore() { (void)sync(); }

QByteArray SettingsStore::file_text() const
{
    struct stat st {};
    Seen now;
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0)
        now = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
               qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (now == seen_)
        return text_;
    // An unreadable file reads as an empty one; its write says why.
    if (!durable::read_file(path_, &text_))
        text_.clear();
    seen_ = now;
    return text_;
}

std::optional<QString> SettingsStore::value(const QByteArray& text, const QString& name) const
{
    if (const auto it = unwritten_.find(name); it != unwritten_.end())
        return *it;
    return ini::value(text, name);
}

std::optional<QString> SettingsStore::value(const QString& name) const
{
    if (const auto it = unwritten_.find(name); it != unwritten_.end())
        return *it;
    return ini::value(file_text(), name);
}

QString SettingsStore::raw(const QString& key) const
{
    return value(QStringLiteral("Settings/") + key).value_or(QString());
}

QString SettingsStore::export_path() const
{
    if (const std::optional<QString> v = value(QStringLiteral("Settings/Path")))
        return *v;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SettingsStore::set_export_path(const QString& path) { set(QStringLiteral("Settings/Path"), path); }

// Absent means on; only the exact text "False" switches off.
bool SettingsStore::alarm_sound() const { return raw(QStringLiteral("mac")) != QLatin1String("False"); }
bool SettingsStore::alarm_flash() const { return raw(QStringLiteral("lamp")) != QLatin1String("False"); }

static QString true_false(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

void SettingsStore::set_alarm_sound(bool on) { set(QStringLiteral("Settings/mac"), true_false(on)); }
void SettingsStore::set_alarm_flash(bool on) { set(QStringLiteral("Settings/lamp"), true_false(on)); }
void SettingsStore::set_auto_layout_shown(bool shown) { set(QStringLiteral("Settings/zd"), true_false(shown)); }

QString SettingsStore::port_device(int n) const
{
    // The file may have been changed since the last call (by hand, or by the
    // simulated meter's --set-port): it is read afresh.
    return value(QStringLiteral("Ports/%1").arg(n)).value_or(QStringLiteral("/dev/ttyS%1").arg(n - 1));
}

void SettingsStore::set_port_device(int n, const QString& device)
{
    set(QStringLiteral("Ports/%1").arg(n), device);
}

bool SettingsStore::has_super_user() const
{
    const QByteArray text = file_text();
    for (const char* key : k_super_keys)
        if (!value(text, super_key(key)).value_or(QString()).isEmpty())
            return true;
    return false;
}

bool SettingsStore::set_super_user(const QString& name, const QString& pass, QString* error)
{
    const QString hashes[4] = {password::hash(name.toUpper()), password::hash(name.toLower()),
                               password::hash(pass.toUpper()), password::hash(pass.toLower())};
    for (const QString& h : hashes) {
        if (h.isEmpty()) {
            if (error) {
                const QString why = password::unavailable();
                *error = why.isEmpty() ? QStringLiteral("无法计算密码的散列值") : why;
            }
            return false;
        }
    }
    // A super-user that could not be stored is not kept for a later write:
    // the user was told it is not stored.
    const QMap<QString, QString> before = unwritten_;
    for (int k = 0; k < 4; ++k)
        set(super_key(k_super_keys[k]), hashes[k]);
    if (sync(error))
        return true;
    unwritten_ = before;
    return false;
}

SettingsStore::SuperUser SettingsStore::check_super_user(const QString& name, const QString& pass) const
{
    const QByteArray text = file_text();
    const auto stored = [&](const char* key) { return value(text, super_key(key)).value_or(QString()); };
    bool exists = false;
    for (const char* key : k_super_keys)
        exists = exists || !stored(key).isEmpty();
    if (!exists || name.isEmpty())
        return SuperUser::No;
    const auto forms = [&](const char* name_key, const char* pass_key) {
        const password::Check n = password::check(stored(name_key), name);
        if (n != password::Check::Match)
            return n == password::Check::Damaged ? SuperUser::Damaged : SuperUser::No;
        switch (password::check(stored(pass_key), pass)) {
        case password::Check::Match: return SuperUser::Yes;
        case password::Check::Mismatch: return SuperUser::No;
        case password::Check::Damaged: break;
        }
        return SuperUser::Damaged;
    };
    // A typed text can only equal an upper-case form if it has no lower-case
    // letter, so the checks stay exact while costing at most two hashes.
    SuperUser out = SuperUser::No;
    if (name == name.toUpper() && pass == pass.toUpper()) {
        out = forms("name_upper", "password_upper");
        if (out == SuperUser::Yes)
            return out;
    }
    if (name == name.toLower() && pass == pass.toLower()) {
        const SuperUser lower = forms("name_lower", "password_lower");
        if (lower != SuperUser::No)
            return lower;
    }
    return out;
}

bool SettingsStore::is_super_user_name_lower(const QString& name) const
{
    return !name.isEmpty() && name == name.toLower()
           && password::check(value(super_key("name_lower")).value_or(QString()), name)
                  == password::Check::Match;
}

bool SettingsStore::sync(QString* error)
{
    if (unwritten_.isEmpty())
        return true;
    int err = 0;
    if (!write_values(path_, unwritten_, &err)) {
        if (error)
            *error = durable::cannot_write(path_, err);
        return false;
    }
    unwritten_.clear();
    return true;
}
