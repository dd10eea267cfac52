/*
 * Starts the program and owns its long-lived services. One option stores a super-user and exits
 * before anything else is set up. Otherwise the services are published through app(), the home
 * folder is prepared and locked, and the main window is built, wired, started and shown. The
 * services and the lock are locals declared ahead of the window, so they outlive it.
 */
#include "shell/entry.h"

#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/qt_messages.h"
#include "platform/qt_translations.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "shell/frm_main.h"
#include "shell/window_wiring.h"
#include "perfreport/install.h"
#include "realtime/install.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLockFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Prompts on stderr, which leaves stdout free. Echo is switched off only when stdin is a terminal;
// piped input is read as a plain line. At end of input the result is empty, which the caller
// refuses.
std::string read_hidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops unread input, so keys typed before the prompt do not end up in the
        // password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The user's Enter was not echoed, so the line break is written here.
        std::fputs("\n", stderr);
    }
    return line;
}

// Returns the exit code: 2 for refused input, 1 when the settings cannot be written, 0 on success.
int set_super_user(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        std::fputs("gentest: the super-user name must not be empty\n", stderr);
        return 2;
    }
    const std::string p1 = read_hidden("Password: ");
    const std::string p2 = read_hidden("Password again: ");
    if (p1 != p2 || p1.empty()) {
        std::fputs(p1.empty() ? "gentest: empty password, nothing stored\n"
                              : "gentest: the passwords differ, nothing stored\n", stderr);
        return 2;
    }
    SettingsStore store;
    if (!store.set_super_user(name, QString::fromStdString(p1))) {
        std::fprintf(stderr, "gentest: cannot write %s\n", qPrintable(store.file_name()));
        return 1;
    }
    std::fprintf(stderr, "gentest: super-user stored in %s\n", qPrintable(store.file_name()));
    return 0;
}

}  // namespace

int run_program(int argc, char** argv)
{
    // Comes before QApplication so that it is in place while Qt itself starts.
    qt_messages::install_filter();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(application_title());
    QApplication::setOrganizationName(QStringLiteral("gentest"));
    qt_translations::install();  // without the catalogue Qt's own texts stay English

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("gentest: generator-set test bench"));
    cli.addHelpOption();
    QCommandLineOption home_opt(QStringLiteral("home"), QStringLiteral("Program folder."),
                                QStringLiteral("DIR"));
    QCommandLineOption su_opt(QStringLiteral("set-superuser"),
                              QStringLiteral("Store the super-user NAME (asks for the password) and exit."),
                              QStringLiteral("NAME"));
    cli.addOption(home_opt);
    cli.addOption(su_opt);
    // Handles --help and unknown options itself by ending the process.
    cli.process(qapp);

    if (cli.isSet(su_opt))
        return set_super_user(cli.value(su_opt));

    QtDialogs qt_dialogs;
    SettingsStore settings;
    LibusbBridge usb;
    meter::MeterLink link;
    PcSpeakerBeeper beeper;
    // app() receives bare addresses of locals, so nothing may use these services once
    // run_program() has returned.
    AppState& st = app();
    st.beeper = &beeper;
    st.dialogs = &qt_dialogs;
    st.settings = &settings;
    st.usb = &usb;
    st.meter_link = &link;

    // No window exists yet; errors up to its creation appear in dialogs without a parent.
    qt_dialogs.set_parent(nullptr);
    const QString dir = home::resolve(cli.value(home_opt));
    QString error;
    // Must precede the lock, whose file lies inside this folder.
    if (!home::prepare(dir, home::factory_dir(), &error)) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(error));
        dialogs().message(error, Buttons::Ok, Icon::Critical);
        return 1;
    }
    st.home = dir;

    // One copy per home: a second start ends at once and says nothing.
    QLockFile lock(QDir(dir).filePath(QStringLiteral(".gentest.lock")));
    // Zero turns off expiry by age. With Qt's default of 30 seconds, the lock of a long-running
    // copy could be taken for a stale one.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;

    frm_main window;
    qt_dialogs.set_parent(&window);
    realtime::install(window);
    wire_windows(window);
    perfreport::install(window);
    if (!window.start_up(&error)) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(error));
        dialogs().message(error, Buttons::Ok, Icon::Critical);
        return 1;
    }
    st.main_loaded = true;
    window.show();
    return QApplication::exec();
}
