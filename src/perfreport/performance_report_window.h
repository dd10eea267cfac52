#pragma once
// 测试报告 (性能报告) window, object name frm_bgxn
// The performance report window: the four-sheet report book filled from
// its template ("bg.vts" Chinese, "bge.vts" English) and the record books,
// with print, page setup, Excel export, refresh, language switch and the
// template save. It also works hidden: the record save takes its book.
#include "perfreport/sheets.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"

#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace perfreport {

// What the window reads of the main window. perfreport/install.cpp fills it
// from the record session and the parameter boxes; tests fill it themselves.
struct PerformanceReportHost {
    std::function<const Workbook*()> steady = [] { return nullptr; };
    std::function<const Workbook*()> tran = [] { return nullptr; };
    std::function<QString(int)> gen_param = [](int) { return QString(); };
};

class PerformanceReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit PerformanceReportWindow(PerformanceReportHost host, QWidget* parent = nullptr);
    ~PerformanceReportWindow() override;

    Workbook& book() { return book_; }

    // The load step: page setup (A4 landscape), then a Chinese fill. A
    // failure is shown and ends the load.
    void Form_Load();
    // The same without the box: false with the reason (the caller shows
    // it, once, as the box of what it was doing).
    bool load(QString* error);
    // Rebuilds the report from the template of nlanguage (0 Chinese);
    // false with the reason. A template that cannot be read changes
    // nothing; a failing fill keeps the cells written so far.
    bool bg_refresh(int nlanguage, QString* error = nullptr);
    // The main window's fill (record save, navigation item): Chinese, and
    // the language state follows.
    bool main_refresh(QString* error = nullptr);
    // Prints the whole book or the active sheet with the print dialog.
    void prnt(bool whole);
    // The book was read from a template (and filled): there is a report.
    bool holds_report() const { return shown_language_ >= 0; }

    void xpcmdbutton1_Click();   // print
    void xpcmdbutton2_Click();   // page setup
    void xpcmdbutton3_Click();   // export
    void xpcmdbutton4_Click();   // refresh
    void xpcmdbutton11_Click();  // language
    void xpcmdbutton9_Click();   // save as template
    void xpcmdbutton6_Click();   // close
    void Form_Unload();

    int report_language = 0;  // 0 Chinese, 1 English
    wb::PageSetup report_page_setup;

    SheetView* F1Book1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* xpcmdbutton1 = nullptr;
    QPushButton* xpcmdbutton2 = nullptr;
    QPushButton* xpcmdbutton3 = nullptr;
    QPushButton* xpcmdbutton4 = nullptr;
    QPushButton* xpcmdbutton11 = nullptr;
    QPushButton* xpcmdbutton9 = nullptr;
    QPushButton* xpcmdbutton6 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void report_failure(const QString& error);
    PerformanceReportHost host_;
    Workbook book_;
    int shown_language_ = -1;  // of the template the book was read from; -1 none
    std::vector<wb::PageSetup> template_setups_;  // its sheets' page setups, as read
};

}  // namespace perfreport
