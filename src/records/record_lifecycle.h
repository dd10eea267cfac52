#pragma once
// The life cycle of the record in the main window: a new record (menu
// "新建" and start-up), the parameter check "确定", and the save (menu
// "保存" and the toolbar) with the offer to start a new test.
//
// States: new (app().new_record, the save inserts) and saved (the save
// updates the row of the record's own key). The enabled state of the
// controls that follow the state is computed here and handed to the window
// through hooks.apply_controls; everything else the window does around a
// record (charts, test windows, navigation bar) comes in through hooks too,
// so the logic runs and is tested without the window.
#include "records/gen_params.h"
#include "records/record_books.h"
#include "records/record_store.h"
#include "records/transient_rebuild.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace records {

// Controls whose enabled state follows the record.
struct RecordControls {
    bool params_frame = true;   // Frame3_0: boxes 0-17 and "确定"
    bool save_item = true;      // isave "保存"
    bool meter_button = false;  // CurtButton2_8 "仪表参数..."
    bool curve_chooser = false; // Combo5
    bool serial_editable = true;  // Text2_18, the top-bar serial box
    bool operator==(const RecordControls&) const = default;
};

// One point of the real-time chart: the time text of a row of rt_log and
// the nine values of its columns 2 to 10.
struct RtRow {
    QString label;
    std::array<double, 9> y{};
};

struct LifecycleHooks {
    std::function<QString()> task_title;       // the running job's title (unset: app())
    std::function<void(const RecordControls&)> apply_controls;
    std::function<void()> hide_picture;        // Picture1(1), then pending events once
    std::function<void()> untick_wave;         // Check2(6) "波形"
    std::function<void()> reset_run_time;      // Text1 := "运行:00时00分00秒"
    std::function<void()> chart_init;          // empties the sudden-load chart
    std::function<void(int, int)> chart_fmt;   // its picture onto sheets first..last
    std::function<void()> en_btn;
    // The parameter check passed outside a job: tran_book and the menu
    // "测试报告" enabled.
    std::function<void()> enable_job_controls;
    std::function<void()> books_changed;       // book contents replaced: views redraw
    // bg_refresh(0); returns the performance report's book, or nullptr with
    // the reason when it could not be made. Unset: no report (an empty book
    // is stored).
    std::function<const Workbook*(QString* error)> refresh_report;
    std::function<void()> reset_realtime_chart;  // pego1_init and creat_pepso
    // A new record: the LED displays stop blinking and the alarm chime stops.
    std::function<void()> alarms_off;
    std::function<void()> unload_test_windows;
    std::function<void()> select_regular_group;  // navigation group "常规测试"

    // Loading a stored record. The real-time chart is first set up afresh
    // (reset_realtime_chart), then given the loaded log's points.
    std::function<void(const std::vector<RtRow>&)> replot_realtime;
    // The sudden-load curve chart draws one transient sheet; chart_fmt(i, i)
    // then places its picture on sheet i of tran_book and print_book. Unset
    // until the curve chart exists: the sheets keep their pictures.
    std::function<void(const TransientCurve&)> draw_transient;
    // A stored record's curve drawn for paper onto sheet curve.sheet of a
    // print twin, as chart_fmt draws print_book's (the print's look, "底纹"
    // as the menu has it), leaving the main window's chart as it is: the
    // record browser's pages. Unset until the curve chart exists.
    std::function<void(Workbook& print, const TransientCurve&)> place_print_curve;
    // The load completed: main window to the front, record browser hidden,
    // panes laid out, input focus to tran_book.
    std::function<void()> after_load;
};

class RecordLifecycle {
public:
    RecordLifecycle(GenParams& params, RecordBooks& books, RecordStore& store,
                    QString home);

    LifecycleHooks hooks;
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void inew_Click();
    void data_new();
    void isave_Click();
    // The parameter check; acts for index 1 only.
    void CurtButton1_Click(int index);

    const RecordControls& controls() const { return controls_; }
    // The key of the saved record's row (empty while the record is new).
    const QString& saved_key() const { return saved_key_; }
    // A stored record was loaded: in the saved state it becomes the record
    // whose row a save updates.
    void record_loaded(const QString& serial);

private:
    bool refuse_while_busy();
    void set_controls(const RecordControls& c);
    // The checks of a save that come before the report is made: a refused
    // save leaves the record, the report and the files as they were.
    bool save_allowed(const RecordRow& row, bool insert);
    void new_test();

    GenParams& params_;
    RecordBooks& books_;
    RecordStore& store_;
    QString home_;
    RecordControls controls_;
    QString saved_key_;
    Workbook empty_report_;
};

// The refusal text of a command while a meter job runs.
QString busy_refusal(const QString& task_title);

}  // namespace records
