#pragma once
// 发电机测试 main window, object name frm_main
// The main window: menus, toolbar, status bar, the navigation column, the
// desk and the six docking panes. Its code is split by concern:
//   main_window.cpp          construction of the window's controls
//   main_window_startup.cpp  the load step, settings row and preferences
//   main_window_shutdown.cpp exit command and shut-down
//   panes.cpp             the six panes and their frames
//   layouts_main.cpp      display schemes (load_state / save_state, mode switch)
//   refresh_form.cpp      pane contents layout and the resize rule
//   main_window_menus.cpp    the menu bar and its commands
//   navigation.cpp        the navigation bar's content and dispatch
//   user_level.cpp        what a login or a cancel changes in the window
//
// Other subsystems join through: hooks() (steps of the load step and the
// shut-down), the signal records_attached(), set_item_action() (windows of the
// navigation items), action(name) / set_item_enabled() (menu commands and
// their enabled state), frame(i) (the pane frames Frm(0..5), whose
// controls refresh_form places by object name) and the public controls.
#include "link/link_settings.h"
#include "platform/app_state.h"
#include "shell/pane_layout.h"
#include "shell/record_access.h"
#include "widgets/status_panel.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class Database;
namespace wb { class Workbook; }
using wb::Workbook;
class QAction;
class QComboBox;
class QDockWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class NavigationMenu;
class BalloonTip;
class SheetView;
class MenuButton;
class MenuNode;
struct SysRow;
namespace records { class RecordSession; }

// The level a login gives (or a cancel returns to).
enum class UserKind { Operator, Administrator, SuperUser };

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- seams for the subsystems that join later -------------------------
    // Each is called at its place of the load step / shut-down when set;
    // unset ones are skipped (the subsystem is not there yet). Each member
    // names the one file that sets it; the install list (app/entry.cpp)
    // calls those files in a fixed order.
    struct Hooks {
        // Finishes or undoes a record save or delete that a crash cut short;
        // false with the reason. What it kept aside out of a set's way, the
        // set settled, goes to *kept. Set by records/install.cpp.
        std::function<bool(QString* why, QStringList* kept)> recover_records;
        // Makes the record session of the window, fills record_access() and
        // binds the record's controls; nullptr with the reason (and the
        // reader's own words in details) when a book is missing or damaged.
        // Unset: the window runs without a record. The window owns what it
        // returns (shared only for its deleter: the window never sees the
        // class). Set by records/install.cpp.
        std::function<std::shared_ptr<records::RecordSession>(QString* error, QString* details)>
            attach_records;
        // Transient chart and result tables. Set by testcontrol/install.cpp.
        std::function<void()> chart_init;
        // tran_book sheet 1, report title into print_book. Set by records/install.cpp.
        std::function<void()> prepare_books;
        // Real-time chart. Set by realtime/install.cpp.
        std::function<void()> pego1_init;
        // Waveform chart of "虚拟仪器". Set by realtime/install.cpp.
        std::function<void()> pego2_init;
        // creat_pepso with the start-up values. Set by realtime/install.cpp.
        std::function<void()> startup_phasor;
        // inew_Click; unset: en_btn(). Set by records/install.cpp.
        std::function<void()> new_record;
        // BusyDialog when loaded. Set by realtime/install.cpp.
        std::function<void()> unload_windows;
        // Timer3 off, speaker off. Set by realtime/install.cpp.
        std::function<void()> stop_chime;
        // Every LED display stops blinking. Set by realtime/install.cpp.
        std::function<void()> stop_blinking;
        // CurtButton4(4): xpcmdbutton1_Click(8). Set by testcontrol/install.cpp.
        std::function<void()> return_to_static;
        // Further controls locked by dis_btn. Set by realtime/install.cpp.
        std::function<void()> dis_btn_extra;
        // And released by en_btn. Set by realtime/install.cpp, wrapped by
        // testcontrol/install.cpp (the sudden-load buttons).
        std::function<void()> en_btn_extra;
        // Pego1's expert options (19/16). Set by realtime/install.cpp.
        std::function<void(bool lower_case_super_user)> chart_options;
        // Makes the meter parameter window MeterParamsWindow, a child of the
        // main window that asks for its unload through unload_meter_params().
        // Set by realtime/install.cpp.
        std::function<std::unique_ptr<QWidget>()> make_meter_params;
        // ---- windows and procedures of later subsystems, used by the
        // toolbar, the print menu and the pane buttons ----
        // xpcmdbutton1_Click(Index). Set by testcontrol/install.cpp.
        std::function<void(int index)> test_control;
        // Composes (and prints) the real-time chart page into a book laid
        // out as print_book (print_book itself, or the export's copy of it).
        // Set by realtime/install.cpp, once the record session exists.
        std::function<void(Workbook& book, bool print)> print_chart_sheet;
        // Curve sheets of tran_book. Set by perfreport/install.cpp.
        std::function<void(bool active)> print_curve_sheets;
        // CurvePrintPicker shown modal with the box of `sheet` ticked;
        // curve_print_mask. Set by perfreport/install.cpp.
        std::function<std::uint8_t(int sheet)> curve_picker;
        // CurveViewer, modal. Set by perfreport/install.cpp.
        std::function<void()> show_curve_viewer;
        // HarmonicsWindow, modal. Set by waveform/install.cpp.
        std::function<void()> show_harmonics;
        // RecordBrowserWindow shown maximised, as it is designed ("查询" of
        // the menu and of the toolbar). Set by records/install.cpp.
        std::function<void()> show_record_browser;
        // PerformanceReportWindow shown and in front; refresh: bg_refresh(0)
        // first. Set by perfreport/install.cpp.
        std::function<void(bool refresh)> show_performance_report;
        // PerformanceReportWindow prnt(True). Set by perfreport/install.cpp.
        std::function<void()> print_performance_report;
    };
    Hooks& hooks() { return hooks_; }
    // The window a navigation item opens (item numbers 6, 7, 9, 10, 20, 21, 22, 30).
    void set_item_action(int item, std::function<void()> action);

    // ---- load step and shut-down ---------------------------------------
    // false with the reason when the program must not go on, in Chinese;
    // details: the database's or the file reader's own words, where a
    // library said more.
    bool start_up(QString* error, QString* details = nullptr);
    // The exit command "退出": refuses while a job runs.
    void exit_command();
    // Shut-down proper (also when the session ends); true when it ran. With
    // a job running, that job is ended as its own stop ends it, and the
    // windows go only once it is over.
    bool shut_down();
    // The window system ends the session (logging off, shutting down):
    // shut-down without the busy test of "退出".
    void session_end();
    // What ends the program after shut-down (default: quit the application).
    std::function<void()> on_quit;

    // ---- program state of the window -------------------------------------
    // The running job's title; refusals begin with it (the program-wide value).
    QString& task_title = app().task_title;
    int cur_item = 0;     // last navigation item or display scheme
    int shown_scheme = 0; // the scheme whose arrangement is on screen (last loaded)
    bool logo_loaded = false;
    // The balloon tip of the guided tour; the load step makes it.
    BalloonTip* tour_tip() const { return tour_tip_; }

    // The controls that start jobs, locked while a job runs and unlocked at
    // its end. Only the job handle (jobs/job_handle.h) calls them; they do
    // not touch the busy state itself.
    void dis_btn();
    void en_btn();
    // The main window's pause: n ms rounded to whole seconds (halves to
    // even), events delivered meanwhile; measured on the monotonic clock so
    // that midnight does not end it early.
    static int delay_seconds(int n);
    void Delay(int n);

    // ---- panes and schemes -------------------------------------------------
    void create_panes();             // once; the load step does it
    QDockWidget* pane(int id) const; // 1..6
    QDockWidget* pane_by_title(const QString& title) const;
    QWidget* frame(int i) const;     // Frm(0..5)
    void load_state(int n);
    // Stores the arrangement as scheme n; a failure is shown, naming the file.
    void save_state(int n);
    // The same without the box: false with the reason.
    bool store_state(int n, QString* error);
    void report_layout_failures(const QStringList& errors);
    QByteArray layout_bytes() const; // the current arrangement
    void mode_switch(int k);         // Image3(k) click
    void bring_forward(int index);   // Label8(index) click
    void restore_factory_layouts();  // "恢复默认布局"

    // ---- user levels ---------------------------------------------------------
    void apply_user(UserKind kind, const QString& typed_name);  // a successful login
    void apply_login_cancel();
    void set_operator_dock_switches();  // also a failed login with accounts
    bool panes_floatable() const;
    bool panes_closable() const;
    bool panes_movable() const;
    // The pane list's pop-up would let anyone close panes: only for those
    // who may close them.
    QMenu* createPopupMenu() override;

    // ---- layout of the pane contents and the desk ------------------------
    void refresh_form();
    // The record's books were replaced (a new record, a load): the steady-
    // state, transient and real-time books take the pane layout's sizes
    // again, as the books the panes showed had them (records/install.cpp).
    void books_replaced();
    pane_layout::Result last_pane_layout() const { return last_layout_; }
    pane_layout::Desk resize_rule(int screen_twips, int menu_twips) const;
    int twips_per_pixel() const;

    // ---- controls that other windows read --------------------------------
    Database& db() { return *db_; }
    // The record in the window: parameters, record books, life cycle (made
    // by the load step; nullptr before it).
    records::RecordSession* records() const { return records_.get(); }
    // The record's books and commands as the window's own commands use them;
    // attach_records fills it.
    const RecordAccess& record_access() const { return record_; }
    void set_record_access(RecordAccess access) { record_ = std::move(access); }
    StatusPanel* status_panel(int n) const;  // StatusBar2 panels 1..3
    QComboBox* combo(int n) const;      // Combo1 station, Combo2 port, Combo3 baud
    QString station_text() const;
    QString port_text() const;
    QString baud_text() const;
    meter::LinkSettings link_settings() const;  // the link's settings source
    QLineEdit* text2(int i) const;      // Text2(0..18)
    // The longest usual content of parameter box Text2(i), 0..17: the box
    // is never narrower than it needs to show it whole.
    static QString usual_parameter_content(int i);
    QAction* action(const QString& name) const;  // menu items by name
    // The enabled state of a menu item, kept also for hidden items (a hidden
    // QAction always reports itself disabled).
    void set_item_enabled(const QString& name, bool on);
    bool item_enabled(const QString& name) const;
    QMenu* menu(const QString& name) const;
    NavigationMenu* menu_left() const { return menu_left_; }
    QWidget* picdesk() const { return picdesk_; }
    QWidget* picture2() const { return picture2_; }
    QWidget* frame4(int i) const { return frame4_[i]; }
    bool return_static_visible() const;  // CurtButton4(4) "返回静态"
    QWidget* image3(int i) const;
    QWidget* image2(int i) const;

    // ---- navigation bar ------------------------------------------------------
    void InitializeFace(NavigationMenu* menu);
    MenuButton* scheme_group() const { return scheme_group_; }
    void on_button_click(MenuButton* button);
    void on_button_mouse_move(MenuButton* button);
    void on_command_click(MenuButton* button, MenuNode* node);
    void on_refused_click();  // an item of the disabled bar clicked

    // ---- menu commands ---------------------------------------------------------
    void login_command();
    void operator_command();
    void title_command();
    void alarm_switch_click(int index);  // Image2(index)
    void alarm_export();                 // al_exp "导出报警数据"
    void alarm_print();                  // al_prn "打印报警数据"

    // ---- toolbar (toolbar.cpp) -------------------------------------------------
    QAction* toolbar_button(int index) const;  // Tb_ShortcutBar buttons 1..12
    void toolbar_click(int index);             // ButtonClick
    void print_menu_click(int index);          // ButtonMenuClick of button 12
    void export_data();                        // button 8 "导出数据"
    // The meter parameter window MeterParamsWindow (made on first showing; nullptr
    // while not loaded).
    void show_meter_params();
    QWidget* meter_params_window() const;
    // The window asked to go: unloaded after the click that asked for it has
    // returned.
    void unload_meter_params();

    // ---- transient pane (transient_pane.cpp) -----------------------------------
    QComboBox* combo5() const { return combo5_; }
    void Combo5_Click();
    void tran_book_clicked();
    // The curve-kind box names the sheet the transient pane shows.
    void curve_kind_follows(int sheet);
    void CurtButton4_Click(int index);   // 0, 1 and 5 of the pane buttons
    // The sudden-load fetch calls this after it wrote its results and curves
    // into tran_book and print_book: the pane redraws and shows `sheet`
    // (1..8) in both books, with the curve-kind box following.
    void transient_results_shown(int sheet);
    // The pointer at pos over book F1Book1(index) (0 transient, 3 steady):
    // over its top strip, while this window is the active one, the book
    // takes the keyboard focus (the steady book also selects row 1, col 7).
    void pointer_over_book(int index, QPoint pos);

Q_SIGNALS:
    // The load step made the record session (records() is set): the
    // subsystems that show or fill the record connect to it in their
    // install.cpp (realtime, testcontrol, waveform, perfreport), and run in
    // the order the install list (app/entry.cpp) installs them.
    void records_attached();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The application's quit (the window system ending the program) is a
    // shut-down; while a job runs the quit waits for its end.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_toolbar();
    void build_central();
    void build_parameter_frame(QFrame* frm);
    void build_toolbar_buttons();
    void build_transient_frame(QFrame* frm);
    void build_steady_buttons(QFrame* frm);
    void attach_record_views();
    void apply_book_layout(const pane_layout::Result& r);
    void fit_pane_books();
    // Shows the pane of `title` in front for a print and restores it after.
    void with_pane_shown(const QString& title, const std::function<void()>& print);
    void recover_interrupted_saves();
    void read_preferences();
    void apply_sys_row(const SysRow& row);
    SysRow collect_sys_row() const;
    void write_preferences();
    void update_mnubl_from_text();
    void set_dock_switches(bool s10, bool s8, bool s5);
    void apply_dock_features();
    void apply_desk_layout(const pane_layout::Result& r);
    void set_desk_width(int pixels);
    void update_desk_room();
    void give_spare_width_to_panes();
    void watch_centre();
    void set_desk_picture();
    void place_desk_titles();
    // A control of frame Frm(frame) by object name, or null. The pane layout
    // asks for its controls on every resize of a frame: each is looked up
    // once and kept, with whether a layout of its parent holds it (the
    // panes' controls join their layouts as they are built).
    QWidget* pane_control(int frame, const char* name, bool* by_hand = nullptr);
    // The record book views of the panes (F1Book1_0, F1Book1_3, F1Book2, F1Book1_4).
    SheetView* pane_book(const char* name);

    Hooks hooks_;
    std::map<int, std::function<void()>> item_actions_;
    std::unique_ptr<Database> db_;
    std::shared_ptr<records::RecordSession> records_;
    RecordAccess record_;
    bool shut_down_done_ = false;
    bool closing_allowed_ = false;
    void finish_shut_down();  // the windows go
    QTimer* closing_ = nullptr;  // watches the running job's end at shut-down
    bool quit_pending_ = false;

    StatusPanel* panels_[3] = {};
    QComboBox* combos_[3] = {};
    std::array<QLineEdit*, 19> text2_{};
    std::array<QDockWidget*, 6> panes_{};
    std::array<QFrame*, 6> frames_{};
    std::array<QWidget*, 2> frame4_{};
    std::array<QToolButton*, 2> image3_{};
    std::array<QLabel*, 2> label1_{};
    std::array<QToolButton*, 4> image2_{};
    QToolBar* toolbar_ = nullptr;
    QWidget* column_ = nullptr;      // Picture1(25): navigation bar and test panel
    NavigationMenu* menu_left_ = nullptr;
    BalloonTip* tour_tip_ = nullptr;
    QWidget* nav_widget_ = nullptr;  // Menu_Left as a widget
    QPushButton* return_static_ = nullptr;  // CurtButton4(4)
    QWidget* picture2_ = nullptr;
    QWidget* picdesk_ = nullptr;
    QLabel* picture1_0_ = nullptr;
    int desk_width_px_ = QWIDGETSIZE_MAX;
    std::array<QLabel*, 2> label5_{};
    MenuButton* scheme_group_ = nullptr;
    QString frame4_0_tag_;
    bool dock_s10_ = false, dock_s8_ = false, dock_s5_ = true;
    pane_layout::Result last_layout_{};
    pane_layout::Input last_input_{};  // of last_layout_
    QSize titles_picture_;             // the desk picture's size at the last layout
    bool in_refresh_ = false;
    struct KeptControl {
        QPointer<QWidget> widget;
        bool by_hand = false;
    };
    std::unordered_map<std::string, KeptControl> kept_controls_;
    bool fit_pending_ = false;  // fit_pane_books is queued
    bool starting_up_ = false;  // inside start_up
    // toolbar, transient pane, parameter window
    std::map<int, QAction*> tb_buttons_;
    QPushButton* curt_button2_8_ = nullptr;
    QComboBox* combo5_ = nullptr;
    QComboBox* combo7_ = nullptr;  // "类型："
    QMetaObject::Connection steady_pointer_;  // the steady book's top-strip rule, made once
    std::unique_ptr<QWidget> meter_params_window_;
};
