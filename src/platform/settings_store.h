#pragma once
// Per-user preferences of the program (INI file under the application title,
// group "Settings"), the serial device of each port number and the
// installation's super-user, which is kept only as password hashes.
//
// The file is in QSettings' INI form but read and written here (ini_text.h):
// a write replaces it whole or not at all, like every save of the program.
#include <QMap>
#include <QString>
#include <optional>

class SettingsStore {
public:
    // The user's settings file ($XDG_CONFIG_HOME/gentest/<title>.ini).
    SettingsStore();
    // A given INI file (tests, tools).
    explicit SettingsStore(const QString& ini_path);
    // Writes what is still unwritten; a failure is no longer told here.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The setters below keep their values until sync() writes them; the
    // getters give them meanwhile.

    // "Path": the first folder of the save dialogs. Absent: the user's
    // documents folder (a Windows drive letter means nothing here).
    QString export_path() const;
    void set_export_path(const QString& path);

    // "mac" and "lamp": off only when the stored text is exactly "False".
    bool alarm_sound() const;
    bool alarm_flash() const;
    void set_alarm_sound(bool on);
    void set_alarm_flash(bool on);

    // "zd": whether the full-automatic layout was showing at the last exit.
    void set_auto_layout_shown(bool shown);
    QString raw(const QString& key) const;  // "Settings/<key>" as stored, empty when absent

    // Ports/<n>: the serial device of port number n (1 to 6), as the file
    // holds it at the moment of the call; /dev/ttyS<n-1> when absent.
    QString port_device(int n) const;
    void set_port_device(int n, const QString& device);

    // The super-user. Both the upper-case and the lower-case forms of name
    // and password are stored as libsodium password hashes. The file is
    // read afresh for each check: "gentest --set-superuser" may store one
    // while the program runs.
    bool has_super_user() const;
    // Stores and writes it; false with the reason (sync) when not stored.
    bool set_super_user(const QString& name, const QString& password, QString* error = nullptr);
    // The super-user's rule: name and password both typed in upper case and
    // matching the upper-case forms, or both in lower case and matching the
    // lower-case forms. Mixed case never matches. Damaged: a hash the check
    // needs is not one the program writes, so the typed text could not be
    // checked.
    enum class SuperUser { No, Yes, Damaged };
    SuperUser check_super_user(const QString& name, const QString& password) const;
    bool is_super_user(const QString& name, const QString& password) const
    {
        return check_super_user(name, password) == SuperUser::Yes;
    }
    // Whether name equals the super-user's name written in lower case.
    bool is_super_user_name_lower(const QString& name) const;

    // Writes the values set since the last write into the file, whole or not
    // at all; the rest of the file stays as it is. False with "无法写入
    // <file>：<reason>" when it could not: the file is as it was and the
    // values stay to be written by a later sync.
    bool sync(QString* error = nullptr);
    QString file_name() const { return path_; }

private:
    // "group/key": the value set and not yet written, else the file's.
    std::optional<QString> value(const QString& name) const;
    std::optional<QString> value(const QByteArray& text, const QString& name) const;
    QByteArray file_text() const;
    void set(const QString& name, const QString& value) { unwritten_[name] = value; }

    QString path_;
    QMap<QString, QString> unwritten_;
    // The file's text as last read, and which file that was: it is read
    // again only once the file has changed (the link asks for the port's
    // device at every exchange).
    struct Seen {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modified_ns = -1;
        bool operator==(const Seen&) const = default;
    };
    mutable Seen seen_;
    mutable QByteArray text_;
};
