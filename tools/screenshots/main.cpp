// screenshots: the whole program on the screen it is given (a virtual X
// screen under scripts/screenshots), fed by the simulated meter, photographed
// in each display scheme and with each test window open.
//   screenshots --out DIR [--scenario FILE] [--maximised]
// Every picture is the whole screen, so that what lies off the screen or
// behind another window shows too. Message boxes are answered without
// waiting (their texts go to DIR/messages.txt).
#include "link/meter_link.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/app_font.h"
#include "platform/font_hinting.h"
#include "platform/home.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "app/entry.h"
#include "shell/main_window.h"
#include "shell/icons.h"
#include "widgets/navigation_menu.h"
#include "widgets/window_placement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

// Answers every box at once, with the answer that leaves things as they
// are, and notes what it was asked.
class QuietDialogs final : public Dialogs {
public:
    // Opening for writing empties the file, so it holds the messages of one run only.
    explicit QuietDialogs(const QString& log_path) : log_(log_path) { log_.open(QIODevice::WriteOnly); }
    void note(const QString& line)
    {
        QTextStream(&log_) << line << '\n';
        // Flushed line by line, so that the log is complete up to the last message even if the run
        // ends abruptly.
        log_.flush();
    }

protected:
    Answer do_message(const QString& text, Buttons b, Icon, const QString& title,
                      Answer default_button, QWidget*) override
    {
        note(QStringLiteral("[%1] %2").arg(title, text));
        // A failure asked again and again would never end the run.
        if (b == Buttons::RetryCancel) return Answer::Cancel;
        if (b == Buttons::AbortRetryIgnore) return Answer::Abort;
        // Every other set of buttons gets the caller's own default.
        return default_button;
    }
    std::optional<QString> do_input(const QString& prompt, const QString&, const QString&,
                                    QWidget*) override
    {
        note(QStringLiteral("[input] ") + prompt);
        return std::nullopt;
    }
    // The file and setup dialogs answer without a line in the log, unlike messages and input
    // prompts.
    QString do_open_file(const QString&, const QString&, const QString&, QWidget*) override
    {
        return {};
    }
    QString do_save_file(const QString&, const QString&, const QString&, QWidget*) override
    {
        return {};
    }
    bool do_print_setup(QPrinter&, QWidget*) override { return false; }
    bool do_page_setup(wb::PageSetup&, QWidget*) override { return false; }

private:
    QFile log_;
};

// Keeps the event loop turning for at least the given time, so that timers, repaints and queued
// signals go on; a plain sleep would freeze the windows about to be photographed.
void pump(int ms)
{
    QDeadlineTimer dl(ms);
    while (!dl.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Numbers and saves the pictures, and writes each name into the message log, so that the log shows
// between which pictures a box came up.
class Camera {
public:
    Camera(const QString& dir, QuietDialogs& log) : dir_(dir), log_(log) {}
    void shot(const QString& name)
    {
        // Half a second for windows to open, paint and settle before the grab.
        pump(500);
        QScreen* s = QGuiApplication::primaryScreen();
        // The counter rises before use and is padded to two digits, so files sort in the order
        // taken, starting with 01-start.png. A failed save still uses up its number.
        const QString file = QDir(dir_).filePath(QStringLiteral("%1-%2.png").arg(++n_, 2, 10, QLatin1Char('0')).arg(name));
        // Window id 0 grabs the whole screen instead of a single window.
        if (!s->grabWindow(0).save(file))
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        log_.note(QStringLiteral("-- shot %1").arg(QFileInfo(file).fileName()));
    }
    // Runs what opens a modal window, photographs it once it is up (after
    // `prepare`, when given, has filled it) and closes it again.
    void modal(const QString& name, const std::function<void()>& open,
               const std::function<void(QWidget*)>& prepare = {})
    {
        // open has to block until the modal window closes. The window's own event loop meanwhile
        // fires the timer, which takes the picture and closes the window, and that lets open
        // return. If open returns without a modal window having been seen, the log says so.
        bool seen = false;
        QTimer watch;
        watch.setInterval(100);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            // Only the first modal window found is handled; later ticks do nothing.
            if (!m || seen) return;
            seen = true;
            if (prepare) prepare(m);
            shot(name);
            m->close();
        });
        watch.start();
        open();
        watch.stop();
        if (!seen) log_.note(QStringLiteral("-- no modal window for ") + name);
    }

private:
    QString dir_;
    QuietDialogs& log_;
    int n_ = 0;
};

// Searches all descendants by object name. A null parent gives null, so a window that did not open
// can be passed on without a check.
template <class T = QWidget>
T* find(QWidget* in, const char* name)
{
    return in ? in->findChild<T*>(QString::fromUtf8(name)) : nullptr;
}

// Hidden windows are passed over, so one that was closed but still exists counts as absent.
QWidget* top_level(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() && w->isVisible() && w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}

// A missing button is reported on stderr, a disabled one is skipped silently. The click runs the
// button's handlers before it returns, so it blocks for as long as a handler keeps a modal window
// open.
void click(QWidget* in, const char* name)
{
    if (auto* b = find<QAbstractButton>(in, name)) {
        if (b->isEnabled()) b->click();
    } else {
        std::fprintf(stderr, "screenshots: no button %s\n", name);
    }
}

// The busy dialog stays up with its outcome until clicked away.
void dismiss_busy()
{
    // Does nothing when no frm_press is visible, so it can follow every fetch unconditionally.
    if (QWidget* d = top_level("frm_press")) click(d, "Command1");
}

void close_window(const char* name)
{
    if (QWidget* w = top_level(name)) {
        w->close();
        // A window may refuse to close; hiding it keeps it out of the following pictures and out
        // of top_level's reach.
        if (w->isVisible()) w->hide();
    }
}

}  // namespace

// Sets up a throwaway environment, starts the simulated meter, brings up the main window and then
// walks through the schemes and test windows in a fixed order. Only setup errors change the exit
// code: 2 for a missing or unusable --out, 1 for the rest. A missing button or an unsaved picture
// is reported on stderr and the run goes on.
int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder holds the configuration and the home, and
    // is deleted only after everything that uses them is gone.
    QTemporaryDir tmp;
    // Set before the application object and the settings exist, so that whatever looks up the XDG
    // configuration folder finds the temporary one and not the user's.
    qputenv("XDG_CONFIG_HOME", QDir(tmp.path()).filePath(QStringLiteral("config")).toUtf8());
    font_hinting::install();  // the program's own text, as it starts
    QApplication qapp(argc, argv);
    app_font::name_resolved_family();
    QCoreApplication::setApplicationName(application_title());
    QCoreApplication::setOrganizationName(QStringLiteral("gentest"));
    QApplication::setWindowIcon(icons::program_icon());

    placement::Keeper keeper;
    qapp.installEventFilter(&keeper);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("scenario"), QStringLiteral("Scenario of the simulated meter."), QStringLiteral("FILE")});
    cli.addOption({QStringLiteral("maximised"), QStringLiteral("Photograph the main window maximised.")});
    cli.process(qapp);
    const QString out = cli.value(QStringLiteral("out"));
    // mkpath also succeeds for a folder that already exists, so a second run may write into the
    // same one.
    if (out.isEmpty() || !QDir().mkpath(out)) {
        std::fputs("screenshots: --out DIR is needed\n", stderr);
        return 2;
    }

    metersim::MeterSim sim;
    QString error;
    bool ok = true;
    if (cli.isSet(QStringLiteral("scenario")))
        sim.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(cli.value(QStringLiteral("scenario")), &error); });
    // The scenario is loaded before the meter starts; if loading fails, start is not called and
    // error keeps the loading message.
    if (!ok || !sim.start(&error)) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(error));
        return 1;
    }

    QuietDialogs quiet(QDir(out).filePath(QStringLiteral("messages.txt")));
    SettingsStore settings;
    // Port 1 leads to the simulator's device instead of a real serial port.
    settings.set_port_device(1, sim.device());
    FakeUsbBridge usb;
    meter::MeterLink link({}, {&usb, &settings, &quiet});
    RecordingBeeper beeper;
    // The shared state gets plain pointers to locals of this function. They are declared before
    // the main window, so the window is destroyed first, while they still exist.
    AppState& st = app();
    st.beeper = &beeper;
    st.dialogs = &quiet;
    st.settings = &settings;
    st.usb = &usb;
    meter::set_program_link(&link);
    const QString home = QDir(tmp.path()).filePath(QStringLiteral("home"));
    // The program works in a fresh home made from the factory files, so every run starts from the
    // same data and changes none of the originals.
    if (!home::prepare(home, home::factory_dir(), &error)) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(error));
        return 1;
    }
    st.home = home;

    MainWindow w;
    install_subsystems(w);
    if (!w.start_up(&error)) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(error));
        return 1;
    }
    st.main_loaded = true;
    if (cli.isSet(QStringLiteral("maximised")))
        w.showMaximized();
    else
        w.show();
    Camera cam(out, quiet);
    cam.shot(QStringLiteral("start"));

    // Measure once (with the waveform) and fetch the sudden-load curves, so
    // that every pane has something to show.
    if (auto* wave = find<QCheckBox>(&w, "Check2_6")) wave->setChecked(true);
    click(&w, "xpcmdbutton1_0");
    dismiss_busy();
    click(&w, "Btnqx");
    dismiss_busy();
    NavigationMenu* nav = w.menu_left();
    const char* schemes[] = {"wp_01", "wp_02", "wp_03", "wp_04"};
    for (int i = 0; i < 4; ++i) {
        // The first three schemes sit in group CheckDnb1, the fourth in CheckDnb2.
        nav->SetClickButton(i < 3 ? QStringLiteral("CheckDnb1") : QStringLiteral("CheckDnb2"),
                            QString::fromLatin1(schemes[i]));
        cam.shot(QStringLiteral("scheme%1").arg(i + 1));
    }
    // Back to the first scheme, so that the next pictures don't depend on where the loop ended.
    nav->SetClickButton(QStringLiteral("CheckDnb1"), QStringLiteral("wp_01"));
    click(&w, "Image3_0");
    cam.shot(QStringLiteral("automatic"));
    click(&w, "Image3_1");
    cam.shot(QStringLiteral("manual-again"));

    // The test windows, each opened as the user opens it.
    if (QAction* a = w.toolbar_button(1)) a->trigger();
    cam.shot(QStringLiteral("frm_qt"));
    close_window("frm_qt");

    // window is the object name to look for and also the start of the picture's name; fetch is the
    // button that fills the window, or null where nothing is clicked.
    struct Nav { const char* group; const char* item; const char* window; const char* fetch; };
    const Nav windows[] = {
        {"CheckDnb2", "wp_06", "frm_chartbd", "Command7"},
        {"CheckDnb2", "wp_07", "frm_chartzd", "Command7"},
        {"CheckDnb2", "wp_09", "frm_chartbx", "Command1_0"},
        {"CheckDnb2", "wp_10", "frm_charttz", "Command4"},
        {"CheckDnb4", "wp_30", "frm_bgxn", nullptr},
        {"CheckDnb4", "wp_20", "frm_bglx", nullptr},
        {"CheckDnb4", "wp_21", "frm_bglx", nullptr},
        {"CheckDnb4", "wp_22", "frm_jdcl", nullptr},
    };
    // The picture is taken even when the window did not appear, so the failure shows. The item is
    // part of the name because wp_20 and wp_21 both open frm_bglx and would otherwise share one.
    for (const Nav& n : windows) {
        nav->SetClickButton(QString::fromLatin1(n.group), QString::fromLatin1(n.item));
        pump(300);
        QWidget* win = top_level(n.window);
        if (win && n.fetch) {
            click(win, n.fetch);
            dismiss_busy();
        }
        cam.shot(QString::fromLatin1(n.window) + QLatin1Char('-') + QLatin1String(n.item));
        // Command1_2 opens a modal window and so blocks, which is why the click goes through
        // modal; Command1 is pressed inside that window before its picture is taken.
        if (win && QLatin1String(n.window) == QLatin1String("frm_chartbx"))
            cam.modal(QStringLiteral("frm_xb"), [win] { click(win, "Command1_2"); },
                      [](QWidget* xb) { click(xb, "Command1"); });
        // frm_chartlb is reached only from this window, so it is opened, filled, photographed and
        // closed before its opener is closed below.
        if (win && QLatin1String(n.window) == QLatin1String("frm_charttz")) {
            click(win, "Command3");
            pump(300);
            if (QWidget* lb = top_level("frm_chartlb")) {
                click(lb, "Command4");
                dismiss_busy();
                cam.shot(QStringLiteral("frm_chartlb"));
                close_window("frm_chartlb");
            }
        }
        close_window(n.window);
    }
    nav->SetClickButton(QStringLiteral("CheckDnb1"), QStringLiteral("wp_01"));

    if (QAction* a = w.toolbar_button(6)) a->trigger();
    cam.shot(QStringLiteral("frm_rpt"));
    close_window("frm_rpt");
    cam.modal(QStringLiteral("frm_qx"), [&w] { click(&w, "CurtButton4_0"); });
    cam.modal(QStringLiteral("frmLogin"), [&w] { w.action(QStringLiteral("mnulogin"))->trigger(); });
    cam.modal(QStringLiteral("frm_optsupper"), [&w] { w.action(QStringLiteral("mnusupper"))->trigger(); });
    // Not passed to modal: the code goes straight on to the picture after the trigger, and the
    // window is closed by name.
    w.action(QStringLiteral("mnuopt"))->trigger();
    cam.shot(QStringLiteral("frm_operator"));
    close_window("frm_operator");
    cam.modal(QStringLiteral("prm_prn"), [&w] {
        // Without the action nothing opens, and modal then notes the missing window in the log.
        if (QAction* a = w.findChild<QAction*>(QStringLiteral("ButtonMenu_4"))) a->trigger();
    });

    // The window shuts down while the simulated meter still runs, the reverse of the order in
    // which they were started.
    w.shut_down();
    sim.stop();
    return 0;
}
