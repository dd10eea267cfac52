#pragma once
// the busy dialog of every meter job, object name frm_press
// The busy dialog every meter job shows: a message face with one status
// line, and a countdown face with a round gauge while the meter runs a timed
// test. One instance at a time, created on first use (press()), destroyed
// when unloaded. It belongs to the window whose job it shows, so that the
// window manager keeps it centred in front of that window: the main window,
// or the window a running job names at its take. While it stands it is kept
// in front of every window of the program, whatever the user clicks (a test
// window beside the main window among them), and steps back behind a box
// of the program for as long as the box stands (keep_in_front). It steps aside for the failure prompt of
// every window's exchange and is in view after it
// (step_aside_for_link_prompts). Both faces have one size; the gauge fits
// in it.
#include <QDialog>
#include <QTimer>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class CircularGauge;

class BusyDialog : public QDialog {
    Q_OBJECT
public:
    explicit BusyDialog(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;     // status line
    QFrame* Picture2 = nullptr;   // message face
    QFrame* Picture1 = nullptr;   // countdown face
    CircularGauge* bkCProg1 = nullptr;
    QLabel* Label1 = nullptr;     // countdown text
    QPushButton* Command1 = nullptr;  // "OK,知道了"
    QPushButton* Command2 = nullptr;  // "取消", never enabled
    QTimer Timer1;   // auto-close after a job has ended
    QTimer tmrDemo;  // countdown tick

    // A job's end: the outcome into Label2, the button enabled and the
    // auto-close started.
    void finish(const QString& text);
    // Starts a countdown of 151 ticks of interval_ms. At its end `ended`
    // runs, then the dialog unloads: the job that started this countdown
    // hears of it, never a job that used the dialog before. A starter that
    // can go away binds the call to its own QPointer:
    //     press().start_countdown(ms, text, [p = QPointer(this)] { if (p) p->countdown_end(); });
    void start_countdown(int interval_ms, const QString& text, std::function<void()> ended);
    // Stops a countdown early (the stop job closes the dialog afterwards);
    // its end never comes.
    void stop_countdown();
    bool counting() const { return tmrDemo.isActive(); }

    // Hides and destroys the dialog; the next press() makes a fresh one.
    void unload();
    // Becomes owner's dialog (shown again if it was shown).
    void stand_over(QWidget* owner);

    // The one client size of both faces (9990 x 1095 twips).
    static constexpr QSize client_size{666, 73};

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Its own showing and every box's coming and going (on the application).
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Asks the window manager to keep the dialog in front of all the
    // program's windows, or, while a box of the program stands, only in
    // front of its owner, so that the box stays readable above it.
    void keep_in_front();
    void Command1_Click();
    void Timer1_Timer();
    void tmrDemo_Timer();

    std::function<void()> countdown_ended_;
};

// The window the busy dialog belongs to now: the running job's window while
// that is on the screen, else the main window that app().press_parent names.
QWidget* busy_dialog_owner();
// The busy dialog, created when it does not exist, and made the dialog of
// busy_dialog_owner() when it is another window's.
BusyDialog& press();
// The dialog if it exists, without creating it.
BusyDialog* press_if_loaded();

namespace meter {
class MeterLink;
}
// The link's failure prompt, in any window's exchange, puts the busy dialog
// aside (making it first when there is none) and in view after it; the
// link's outcome boxes of writes and the clock wait for their job's end.
// The program sets this up at start; every dialog made sets it up again on
// the program's link.
void step_aside_for_link_prompts(meter::MeterLink& link);
