#include "app/entry.h"

#include "app/application_setup.h"
#include "app/qt_dialogs.h"
#include "jobs/busy_dialog.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/home_lock.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "shell/main_window.h"
#include "widgets/window_placement.h"
#include "perfreport/install.h"
#include "realtime/install.h"
#include "records/install.h"
#include "reports/install.h"
#include "testcontrol/install.h"
#include "waveform/install.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string read_hidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
    }
    return line;
}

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
    QString error;
    if (!store.set_super_user(name, QString::fromStdString(p1), &error)) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "gentest: super-user stored in %s\n", qPrintable(store.file_name()));
    return 0;
}

// The options of the program; the same parser serves the command-line run
// and the window's run.
struct Options {
    QCommandLineParser cli;
    QCommandLineOption help = cli.addHelpOption();
    QCommandLineOption home{QStringLiteral("home"), QStringLiteral("Program folder."),
                            QStringLiteral("DIR")};
    QCommandLineOption super_user{
        QStringLiteral("set-superuser"),
        QStringLiteral("Store the super-user NAME (asks for the password) and exit."),
        QStringLiteral("NAME")};
    Options()
    {
        cli.setApplicationDescription(QStringLiteral("gentest: generator-set test bench"));
        cli.addOption(home);
        cli.addOption(super_user);
    }
};

QStringList arguments_of(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The commands that need no window: help and the super-user. Returns the
// exit code when one of them ran, nothing when the window is to start.
std::optional<int> run_command_line(int argc, char** argv)
{
    Options o;
    // A first look without an application object: the window system's own
    // options (-platform ...) are unknown here and left to the window's run.
    o.cli.parse(arguments_of(argc, argv));
    const bool help_all = o.cli.isSet(QStringLiteral("help-all"));
    if (!o.cli.isSet(o.help) && !help_all && !o.cli.isSet(o.super_user))
        return std::nullopt;
    QCoreApplication core(argc, argv);
    application_setup::name_application();
    if (help_all)
        o.cli.process(core);  // prints the help with Qt's own options and ends
    if (!o.cli.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(o.cli.errorText()));
        return 2;
    }
    if (o.cli.isSet(o.help)) {
        std::fputs(qPrintable(o.cli.helpText()), stdout);
        return 0;
    }
    return set_super_user(o.cli.value(o.super_user));
}

}  // namespace

// The one list of installs; no install calls another. The order is the
// order in which the hooks they wrap and the records_attached listeners run.
void install_subsystems(MainWindow& w)
{
    // The busy dialog of every job sits in front of the main window.
    app().press_parent = &w;
    QObject::connect(&w, &QObject::destroyed, [] { app().press_parent = nullptr; });
    // The link's failure prompt shows the busy dialog afterwards, even before any
    // job has made one.
    if (meter::MeterLink* link = meter::program_link())
        step_aside_for_link_prompts(*link);
    records::install(w);
    realtime::Realtime* rt = realtime::install(w);
    testcontrol::install(w, rt);
    waveform::install(w);
    reports::install(w);
    perfreport::install(w);
}

int run_program(int argc, char** argv)
{
    if (const std::optional<int> done = run_command_line(argc, argv))
        return *done;

    application_setup::before_application();
    QApplication qapp(argc, argv);
    placement::Keeper keeper;
    application_setup::after_application(qapp, keeper);
    Options o;
    o.cli.process(qapp);

    QtDialogs qt_dialogs;
    SettingsStore settings;
    LibusbBridge usb;
    meter::MeterLink link({}, {&usb, &settings, &qt_dialogs});
    PcSpeakerBeeper beeper;
    AppState& st = app();
    st.beeper = &beeper;
    st.dialogs = &qt_dialogs;
    st.settings = &settings;
    st.usb = &usb;
    meter::set_program_link(&link);

    qt_dialogs.set_parent(nullptr);
    const QString dir = home::resolve(o.cli.value(o.home));
    QString error;
    if (!home::prepare(dir, home::factory_dir(), &error)) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(error));
        dialogs().message(error, Buttons::Ok, Icon::Critical);
        return 1;
    }
    st.home = dir;

    // One copy per home: a second start ends at once and says nothing.
    HomeLock lock(dir);
    if (!lock.try_lock())
        return 0;

    MainWindow window;
    qt_dialogs.set_parent(&window);
    install_subsystems(window);
    QString details;  // the library's own words, shown on request
    if (!window.start_up(&error, &details)) {
        std::fprintf(stderr, "gentest: %s\n", qPrintable(error));
        dialogs().message_with_details(error, details, Buttons::Ok, Icon::Critical);
        return 1;
    }
    st.main_loaded = true;
    window.show();
    // The panes settle their sizes in events the show posts (layout
    // requests, the spare width given to the panes, the columns fitted to
    // them); run before the window's first paint, the user sees the settled
    // window at once instead of a frame that is laid out again.
    // Each round delivers what the round before it posted.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
    return QApplication::exec();
}
