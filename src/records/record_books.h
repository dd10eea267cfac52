#pragma once
// The record workbooks of the main window and the templates they start from.
//
//   tran_book    transient results, 8 sheets (record file "s")
//   print_book   print/export composition: tran_book's 8 sheets, then the
//                load-step copies (7-17 when exported), the real-time chart
//                page (18) and the alarm page (19); never saved
//   data_book    the record's data, from "save.vts" (record file "wp"). All
//                data lives on sheet kDataSheet; the automatic-test plan
//                lives on a sheet of its own, the book's active sheet, so
//                curve rows 2001-2024 and the plan never share cells.
//   steady_book  one sheet per load step, from "JT.VTS" / "JT1.VTS" (file "d")
//   alarm_log    one row per alarm, no heading row (file "a")
//   rt_log       one row per inspection tick; column 15 of sheet 1 also
//                holds the harmonics window's store (file "qx")
//
// alarm_count and tick_count are the used rows of the two logs.
#include "workbook/workbook.h"
#include "records/record_files.h"
#include "records/record_store.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace records {

constexpr const char* kDataTemplate = "save.vts";
constexpr const char* kSteadyTemplate3 = "JT.VTS";
constexpr const char* kSteadyTemplate1 = "JT1.VTS";
// The design books of the main window's own workbooks, in the home.
constexpr const char* kDesignFolder = "design";
constexpr const char* kTranDesign = "tran_book.vts";
constexpr const char* kPrintDesign = "print_book.vts";
constexpr const char* kAlarmDesign = "alarm_log.vts";
constexpr const char* kRtDesign = "rt_log.vts";

constexpr int kDataSheet = 1;
constexpr int kPlanFirstRow = 2001;
constexpr int kPlanLastRow = 2024;
constexpr int kPlanLastCol = 6;
constexpr int kChartSheet = 18;      // print_book: real-time chart page
constexpr int kAlarmPrintSheet = 19; // print_book: alarm page
constexpr int kPrintSheets = 19;

// Sheet names: tran_book's eight (the short names of its tabs), the first
// eight of print_book (the names its pages print: "报表类型:突加电压") and
// the eleven load steps. A book is looked up by its sheets' places, never
// by these names: a home filled by an earlier version names tran_book's
// sheets as print_book's.
extern const std::array<const char*, 8> kTranSheetNames;
extern const std::array<const char*, 8> kPrintSheetNames;
extern const std::array<const char*, 11> kStepSheetNames;

class RecordBooks {
public:
    Workbook tran_book, print_book, data_book, steady_book, alarm_log, rt_log;
    std::int32_t alarm_count = 0;
    std::int32_t tick_count = 0;

    // Start-up: the four design books and "save.vts". false with the reason
    // (details: Workbook::load()'s).
    bool load_design(const QString& home, QString* error, QString* details = nullptr);
    // A new record's data book ("save.vts") and steady-state book.
    bool load_data_template(const QString& home, QString* error, QString* details = nullptr);
    bool load_steady_template(const QString& home, bool three_phase, QString* error);

    // The sheet of data_book that holds the test plan (its active sheet).
    int plan_sheet() const { return data_book.active_sheet(); }
    // The five display-scheme names from row 2001 of the plan; an empty
    // cell gives "显示方案一" ... "显示方案五".
    static QStringList scheme_names(const Workbook& plan_book);
    // Copies the plan block (rows 2001-2024, columns 1-6) of from's active
    // sheet onto to's active sheet; nothing else of either book changes.
    static void copy_plan(const Workbook& from, Workbook& to);

    // The result cells of the sudden load tests in tran_book and print_book
    // back to empty (formats stay).
    void clear_transient_results();
    // The new-test step after a save: every used row of alarm_log (columns
    // 1-4) and of rt_log (columns 1-10) emptied; column 15 stays.
    void clear_logs();

    // report_title into cell (1, 5) of print_book's sheets 1 to 8.
    void set_report_title(const QString& title);

    // The six record files in save order; report is the performance
    // report's book (prefix "bg").
    std::vector<RecordFileWriter> writers(const Workbook& report) const;

private:
    // "save.vts" as last read and the book it gave: the start-up and every
    // new record read it again, and the same bytes give a copy of that
    // book instead of a second reading.
    QByteArray data_template_bytes_;
    Workbook data_template_;
};

}  // namespace records
