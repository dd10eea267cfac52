#pragma once
// The report kinds the report menu chooses (0 to 8), the template files each
// kind reads and saves, the export names, and the header cells each report
// fills from the generator parameters.
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace reports {

enum Kind : int {
    kind_inspection = 0,   // continuous-run (inspection) report
    kind_perf97 = 1,
    kind_factory = 2,      // factory record
    kind_custom1 = 3,
    kind_custom2 = 4,
    kind_inspection_sheet = 5,
    kind_test_sheet = 6,
    kind_perf90 = 7,
    kind_military = 8,
};

// The recovery workbook of the collections.
inline const char* recovery_file = "tmp.vts";

// What the report-sheet window reads when it reloads for kind (the recovery
// file aside); empty for kinds without a template.
QString activation_template(int kind, bool three_phase);
// What its template save writes; empty for an unknown kind. Kinds 1, 7 and
// 8 have an English form too ("e" in front), written when english is set.
QString saved_template(int kind, bool three_phase, bool english = false);
// The first part of the proposed export name (the serial number follows).
QString export_stem(int kind);

// The accuracy window: its own sheet for kind 0, which its template save
// writes for both phases; its export names.
constexpr const char* accuracy_template = "jdcx.vts";
QString accuracy_saved_template(int kind, bool three_phase);
QString accuracy_export_stem(int kind);
constexpr const char* parallel_template = "bl.vts";
constexpr const char* parallel_export_stem = "并联运行报告";

struct HeaderCell {
    int row, col;
    QString text;
};
using HeaderCells = std::vector<HeaderCell>;
// gen_params(k): the main window's generator-parameter box k, as text.
using ParamText = std::function<QString(int)>;

// Header of the continuous-run report (and of every parallel-run sheet).
HeaderCells inspection_header(const ParamText& p, const QString& title, const QDate& today);
// Header of the factory record; the date and time in the system's default
// text form.
HeaderCells factory_header(const ParamText& p, const QString& title, const QDateTime& now);

// The station box's text as a byte, as the windows address the meter:
// false for a text that is no whole number 0 to 255.
bool station_byte(const QString& text, std::uint8_t* out);

}  // namespace reports
