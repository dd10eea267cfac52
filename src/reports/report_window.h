#pragma once
// The common part of the report windows that show one report sheet (the
// report-sheet window PatrolReportWindow and its copy, the accuracy window AccuracyReportWindow):
// the sheet, the logo, the header cells, the activation hooks, and the
// export, load-step capture and template save buttons.
#include "link/endpoint.h"
#include "jobs/job_handle.h"
#include "link/register_map.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "reports/log_rows.h"
#include "reports/report_host.h"
#include "reports/report_kinds.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace reports {

class ReportSheetWindow : public QWidget {
    Q_OBJECT
public:
    ReportSheetWindow(const QString& name, ReportHost host, QWidget* parent = nullptr);

    Workbook& book() { return book_; }
    meter::LinkEndpoint& endpoint() { return ep_; }

    // The report this window shows, chosen where it was opened (the report
    // menu). Its next activation reloads when the choice differs from what
    // the sheet holds; a choice made for another window never reaches this
    // one, so its collected rows and captured steps stay.
    void set_choice(int kind, bool single_phase);
    // Runs when the window becomes active: the reload rule. Once per new
    // choice: the activations that its own questions let in are ignored.
    void Form_Activate();
    // Another window became active: the logo leaves the sheet. A box or
    // dialog of this window's own (its print dialog, a message) is no other
    // window: the user is still at this report, which stays as shown.
    void Form_Deactivate();

    void xpcmdbutton3_Click();  // export
    void xpcmdbutton4_Click();  // load-step capture
    void xpcmdbutton9_Click();  // template save

    SheetView* F1Book1 = nullptr;
    QFrame* Frame1_0 = nullptr;  // collection panel
    QFrame* Frame1_1 = nullptr;  // load-step panel
    QComboBox* Combo1 = nullptr; // load-step rows "1".."12"
    QPushButton* xpcmdbutton1 = nullptr;  // "打  印"
    QPushButton* xpcmdbutton3 = nullptr;  // "另存为(EXCEL)"
    QPushButton* xpcmdbutton4 = nullptr;  // "召测数据"
    QPushButton* xpcmdbutton9 = nullptr;  // "保存模板"
    QLabel* Picture4 = nullptr;           // the logo

    int row_no = first_log_row;
    int last_kind = -1;
    bool last_phase = false;
    std::vector<float> reply;
    QString task_title;
    bool logo_loaded = false;
    int logo_object = 0;
    int logo_sheet = 1;  // the sheet the logo picture was placed on

protected:
    // The reload for kind_, after the panels were hidden.
    virtual void reload() = 0;
    // The phase of the template the sheet holds.
    bool sheet_three_phase() const { return !last_phase; }

    // Reads a file of the program folder into the sheet; a file that cannot
    // be read is reported and the sheet keeps what it held.
    bool read_book(const QString& name);
    void write_header(const HeaderCells& cells);
    void place_logo();
    // Removes the pictures of book that are this program's logo at its place.
    void drop_own_logos(Workbook& book) const;
    // The book as files keep it: the logo is placed at every reload, so a
    // template or recovery file holds none.
    Workbook kept_book() const;
    // The reload for kind 2 (shared by both windows).
    void reload_factory();
    // A command of the window itself put the book of kind on the sheet:
    // from now on the window is that report (its panels, template save and
    // export name), and its activations keep it.
    void now_shows(int kind);
    // Lock, read count registers from 30 and check that at least `need`
    // values came back; the messages and the clean-up on failure.
    bool capture_read(int count, int need, std::vector<float>* out);
    // The station box as a byte; a bad text is reported.
    bool station(std::uint8_t* out);
    // Writes the cells into row of sheet s (a capture's sheet is the one
    // shown when it was asked for, whatever the user turns to meanwhile).
    void write_row(int s, int row, const RowTexts& cells, bool entries = false);
    bool event(QEvent* e) override;
    bool asking() const;  // a box or dialog of this window is the active window
    void closeEvent(QCloseEvent* e) override;
    virtual void Form_Unload() {}

    virtual QString export_name() const = 0;
    virtual QString template_name() const = 0;

    QHBoxLayout* bar_ = nullptr;  // the window's top row of panels and buttons
    ReportHost host_;
    Workbook book_;
    meter::LinkEndpoint ep_;
    wb::PageSetup page_setup_;
    wb::FormatPatch cell_format0_;  // the printed range's ruling
    QImage logo_;
    // The window's meter job (a capture, or a collection of the windows
    // that collect); while it runs the window refuses its close.
    meter::JobHandle job_;
    int kind_ = kind_inspection;
    bool single_phase_ = false;
    bool reloading_ = false;
};

// The proposed export file: stem + serial + ".xlsx" in export_path's
// folder; empty when the serial number cannot be part of a file name (the
// message has been shown).
QString proposed_export(const QString& stem, const QString& serial);
// The save dialog and the export (wb::export_book_dialog); the file written
// becomes export_path. A failure is said; a success only with done.
void export_book(const Workbook& book, const QString& stem, const QString& serial,
                 const QString& done = {});
// Whether a template may be saved from book: administrators only, after
// the user confirmed; the selection goes back to A1 of the active sheet.
bool confirm_template_save(Workbook& book);

}  // namespace reports
