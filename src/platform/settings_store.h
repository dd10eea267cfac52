#pragma once
// Per-user preferences of the program (INI file under the application title,
// group "Settings"), the serial device of each port number and the
// installation's super-user, which is kept only as password hashes.
#include <QString>
#include <memory>

class QSettings;

class SettingsStore {
public:
    // Opens the user's settings file ($XDG_CONFIG_HOME/gentest/<title>.ini).
    SettingsStore();
    // Opens a given INI file (tests, tools).
    explicit SettingsStore(const QString& ini_path);
    ~SettingsStore();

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
    // and password are stored as libsodium password hashes.
    bool has_super_user() const;
    bool set_super_user(const QString& name, const QString& password);
    // The super-user's rule: name and password both typed in upper case and
    // matching the upper-case forms, or both in lower case and matching the
    // lower-case forms. Mixed case never matches.
    bool is_super_user(const QString& name, const QString& password) const;
    // Whether name equals the super-user's name written in lower case.
    bool is_super_user_name_lower(const QString& name) const;

    void sync();
    QString file_name() const;

private:
    void reread_super_user() const;
    std::unique_ptr<QSettings> s_;
};
