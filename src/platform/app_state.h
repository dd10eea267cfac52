#pragma once
// Program-wide state of gentest. Everything the windows share lives here and
// nowhere else; windows reach it through AppState::instance().
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class Dialogs;
class SettingsStore;
class Beeper;
class UsbBridge;
class QWidget;

class AppState {
public:
    static AppState& instance();

    // Restores every value to its start-up value (tests use it between cases).
    void reset();

    // --- accounts --------------------------------------------------------
    std::uint8_t user_level = 0;   // 0 operator, 1 administrator
    QString user_name;
    std::int16_t desk_width_offset = 300;  // twips; 0 for administrators

    // --- jobs and link ---------------------------------------------------
    // The busy state: true while a meter job runs. Taken and given back
    // only by meter::JobHandle (jobs/job_handle.h); anyone may read it.
    bool link_busy = false;
    // The job holding the busy state (JobHandle's bookkeeping): its handle,
    // its title for refusals, how "返回静态" ends it, how the shut-down ends
    // it when "返回静态" does not, and the refusals kept while one of its
    // paced steps runs. job_ids survives reset().
    struct RunningJob {
        std::uint64_t id = 0;
        QString title;
        std::function<void()> stop;
        std::function<void()> close_stop;
        bool holding_refusals = false;
        QStringList held_refusals;
        QStringList boxes_at_end;       // its failure boxes, told at its end
        QString status;                 // the last status text it wrote
        std::uint64_t failures_at_take = 0;  // the link's failure count then
        QPointer<QWidget> window;       // the window it belongs to (null: the main window)
    } running_job;
    std::uint64_t job_ids = 0;
    // The main window's dis_btn / en_btn, run by JobHandle when a job
    // starts and ends (set by the main window for its lifetime).
    std::function<void()> lock_controls, unlock_controls;
    // The status bar's job panel (the main window's last panel), written
    // through meter::JobHandle::status; set by the main window for its
    // lifetime.
    std::function<void(const QString&)> show_job_status;

    // --- record and report -----------------------------------------------
    int report_kind = 0;
    bool three_phase = true;
    bool single_phase_report = false;
    bool new_record = true;
    float rated_voltage = 380.0f;
    float rated_frequency = 50.0f;
    float freq_f2 = 50.0f;
    QString report_title;
    QString export_path;

    // --- jobs: the running task's title, prefix of status texts and refusals
    QString task_title;

    // --- alarms ------------------------------------------------------------
    std::array<float, 10> alarm_limits{};  // Uup Udn Iup Idn Pup Pdn PFup PFdn Fup Fdn
    bool alarm_enabled = false;
    bool alarm_sound = true;
    bool alarm_flash = true;

    // --- shell -------------------------------------------------------------
    bool main_loaded = false;
    QStringList scheme_names;
    QString home;  // the program folder (see platform/home.h)

    // --- busy dialog (jobs/busy_dialog.h) ------------------------------
    std::int16_t press_ticks = 0;            // the countdown's tick counter
    QWidget* press_parent = nullptr;          // owner of the busy dialog (main window)

    // --- genset tests: the meter's tolerance bands (settings block 5, 6) --
    float inst_setting5 = 0.0f;
    float inst_setting6 = 0.0f;

    // --- printing ----------------------------------------------------------
    QString print_pdf_dir;  // when set, print jobs become PDF files here (tests)

    // --- services (not owned; set up by the entry routine or a test) ------
    Dialogs* dialogs = nullptr;
    SettingsStore* settings = nullptr;
    Beeper* beeper = nullptr;
    UsbBridge* usb = nullptr;

private:
    AppState() = default;
};

// Shorthands used all over the windows.
inline AppState& app() { return AppState::instance(); }
Dialogs& dialogs();
