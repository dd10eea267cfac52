#include "perfreport/performance_report_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_print.h"
#include "reports/report_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace perfreport {
namespace {

QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption,
                    int style)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("style", style);
    row->addWidget(b);
    return b;
}

const QString kEnglishCaption = QStringLiteral("英文报表");
const QString kChineseCaption = QStringLiteral("中文报表");

}  // namespace

PerformanceReportWindow::PerformanceReportWindow(PerformanceReportHost host, QWidget* parent) : QWidget(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("frm_bgxn"));
    setWindowTitle(QStringLiteral("测试报告"));
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("测试报告"), this);
    title->setObjectName(QStringLiteral("Label1"));
    v->addWidget(title);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* row = new QHBoxLayout(frame);
    xpcmdbutton1 = button(frame, row, "xpcmdbutton1", QStringLiteral("打印"), 0);
    Check1 = new QCheckBox(QStringLiteral("全部"), frame);
    Check1->setObjectName(QStringLiteral("Check1"));
    row->addWidget(Check1);
    xpcmdbutton2 = button(frame, row, "xpcmdbutton2", QStringLiteral("打印设置"), 4);
    xpcmdbutton3 = button(frame, row, "xpcmdbutton3", QStringLiteral("另存为(EXCEL)"), 7);
    xpcmdbutton4 = button(frame, row, "xpcmdbutton4", QStringLiteral("刷新数据"), 18);
    xpcmdbutton11 = button(frame, row, "xpcmdbutton11", kEnglishCaption, 11);
    xpcmdbutton9 = button(frame, row, "xpcmdbutton9", QStringLiteral("保存 模板"), 10);
    xpcmdbutton6 = button(frame, row, "xpcmdbutton6", QStringLiteral("返回"), 15);
    row->addStretch();
    v->addWidget(frame);
    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&book_);
    v->addWidget(F1Book1, 1);

    connect(xpcmdbutton1, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton1_Click);
    connect(xpcmdbutton2, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton2_Click);
    connect(xpcmdbutton3, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton3_Click);
    connect(xpcmdbutton4, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton4_Click);
    connect(xpcmdbutton11, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton11_Click);
    connect(xpcmdbutton9, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton9_Click);
    connect(xpcmdbutton6, &QPushButton::clicked, this, &PerformanceReportWindow::xpcmdbutton6_Click);
}

PerformanceReportWindow::~PerformanceReportWindow() = default;

void PerformanceReportWindow::report_failure(const QString& error)
{
    dialogs().message(error);
}

void PerformanceReportWindow::Form_Load()
{
    QString error;
    if (!load(&error))
        report_failure(error);
}

bool PerformanceReportWindow::load(QString* error)
{
    report_page_setup = book_.page_setup();
    report_page_setup.paper = wb::PaperA4;
    report_page_setup.landscape = true;
    // Each sheet is signed as one page: the print shrinks it to fit.
    report_page_setup.fit_to_page = true;
    book_.set_page_setup_all(report_page_setup);
    // The report shows its sheet tabs but no gridlines: the template draws
    // its own borders.
    F1Book1->set_show_gridlines(false);
    if (!bg_refresh(0, error))
        return false;
    xpcmdbutton2->setProperty("style", 7);
    xpcmdbutton9->setProperty("style", 11);
    xpcmdbutton11->setProperty("style", 10);
    return true;
}

bool PerformanceReportWindow::bg_refresh(int nlanguage, QString* error)
{
    const QString name = nlanguage != 0 ? QStringLiteral("bge.vts") : QStringLiteral("bg.vts");
    // The template is read beside the shown book: a template that cannot
    // be read leaves the report, and the language it is in, as they were.
    Workbook fresh;
    if (!fresh.load(QDir(app().home).filePath(name), error))
        return false;
    book_ = std::move(fresh);
    shown_language_ = nlanguage != 0 ? 1 : 0;
    // The report's own page setup (A4 landscape, each sheet fitted to a
    // page) replaces the template's, so that the book prints and exports
    // alike; the template's is kept for the template save.
    template_setups_.clear();
    for (int s = 1; s <= book_.sheet_count(); ++s)
        template_setups_.push_back(book_.page_setup(s));
    book_.set_page_setup_all(report_page_setup);
    ReportSources src;
    src.steady = host_.steady();
    src.tran = host_.tran();
    src.param = host_.gen_param;
    src.title = app().report_title;
    fill_report(book_, src);
    return true;
}

bool PerformanceReportWindow::main_refresh(QString* error)
{
    // The main window always fills the Chinese report; the window follows
    // it, so that a later refresh or template save acts on what is shown.
    if (!bg_refresh(0, error))
        return false;
    report_language = 0;
    xpcmdbutton11->setText(kEnglishCaption);
    return true;
}

void PerformanceReportWindow::prnt(bool whole)
{
    report_page_setup.header.clear();
    report_page_setup.footer.clear();
    // The print works on a copy with slightly narrower columns, so that a
    // sheet that just fits the screen fits the paper too; the shown book's
    // widths stay exactly as they were.
    Workbook copy = book_;
    copy.set_page_setup_all(report_page_setup);
    const int s = copy.active_sheet();
    for (int c = 1; c <= 19; ++c)
        copy.set_col_width(s, c, int(std::nearbyint(copy.col_width(s, c) * 0.98)));
    copy.set_selection(s, {1, 1, 1, 1});
    auto printer = wb::make_printer(app().print_pdf_dir);
    // A print that fails says so itself.
    wb::print_sheets_with_dialog(dialogs(), copy, *printer,
                                 whole ? wb::PrintWhich::All : wb::PrintWhich::Active);
}

void PerformanceReportWindow::xpcmdbutton1_Click()
{
    prnt(Check1->isChecked());
}

void PerformanceReportWindow::xpcmdbutton2_Click()
{
    wb::PageSetup ps = report_page_setup;
    if (!dialogs().page_setup(ps))
        return;
    report_page_setup = ps;
    book_.set_page_setup_all(ps);
}

void PerformanceReportWindow::xpcmdbutton3_Click()
{
    reports::export_book(book_, QStringLiteral("性能报表"), host_.gen_param(1), QStringLiteral("导出数据成功!"));
}

void PerformanceReportWindow::xpcmdbutton4_Click()
{
    const int sheet = book_.active_sheet();
    QString error;
    if (!bg_refresh(report_language, &error)) {
        report_failure(error);
        return;
    }
    book_.set_active_sheet(sheet);
}

void PerformanceReportWindow::xpcmdbutton11_Click()
{
    // A switch whose template cannot be read changes nothing: the caption
    // keeps naming the other language of the report shown.
    const int to = xpcmdbutton11->text() == kEnglishCaption ? 1 : 0;
    QString error;
    if (!bg_refresh(to, &error)) {
        report_failure(error);
        return;
    }
    report_language = to;
    xpcmdbutton11->setText(to == 1 ? kChineseCaption : kEnglishCaption);
}

void PerformanceReportWindow::xpcmdbutton9_Click()
{
    if (!reports::confirm_template_save(book_))
        return;
    // The template of the language the book was read from, whatever the
    // caption says; a book read from no template is no template to keep.
    if (shown_language_ < 0) {
        dialogs().message(QStringLiteral("报表模板未能读取，没有可保存为模板的报表。"));
        return;
    }
    const QString name = shown_language_ == 1 ? QStringLiteral("bge.vts") : QStringLiteral("bg.vts");
    // The template keeps the page setup it was read with.
    Workbook kept = book_;
    for (int s = 1; s <= std::min(kept.sheet_count(), int(template_setups_.size())); ++s)
        kept.set_page_setup(s, template_setups_[std::size_t(s - 1)]);
    QString error;
    if (!kept.save(QDir(app().home).filePath(name), &error))
        dialogs().message(QStringLiteral("模板保存失败：%1").arg(error));
}

void PerformanceReportWindow::xpcmdbutton6_Click()
{
    close();
}

void PerformanceReportWindow::Form_Unload()
{
    // Nothing is stored and nothing removed: the recovery file of the
    // report collections belongs to the collection that wrote it.
}

void PerformanceReportWindow::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
}

}  // namespace perfreport
