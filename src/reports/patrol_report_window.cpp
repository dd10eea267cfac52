#include "reports/patrol_report_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "reports/period_box.h"
#include "workbook/sheet_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include <utility>

namespace reports {

PatrolReportWindow::PatrolReportWindow(ReportHost host, QWidget* parent)
    : ReportSheetWindow(QStringLiteral("frm_bglx"), std::move(host), parent)
{
    build_panel();
    saver_.set_notice([](const QString& t) { meter::JobHandle::status(t); });
    connect(xpcmdbutton1, &QPushButton::clicked, this, &PatrolReportWindow::xpcmdbutton1_Click);
    connect(xpcmdbutton5, &QPushButton::clicked, this, &PatrolReportWindow::xpcmdbutton5_Click);
    connect(&Timer2, &QTimer::timeout, this, &PatrolReportWindow::Timer2_Timer);
}

PatrolReportWindow::~PatrolReportWindow() = default;  // a running collection's job ends with job_

void PatrolReportWindow::build_panel()
{
    auto* g = new QGridLayout(Frame1_0);
    auto add = [&](QWidget* w, const char* name, int r, int c) {
        w->setObjectName(QString::fromLatin1(name));
        g->addWidget(w, r, c);
    };
    add(xpcmdbutton5 = new QPushButton(QStringLiteral("循环检测"), Frame1_0), "xpcmdbutton5", 0, 0);
    add(Check1 = new QCheckBox(QStringLiteral("连续衔接"), Frame1_0), "Check1", 1, 0);
    g->addWidget(new QLabel(QStringLiteral("起始序号："), Frame1_0), 0, 1);
    add(Text1 = new QLineEdit(QStringLiteral("1"), Frame1_0), "Text1", 0, 2);
    g->addWidget(new QLabel(QStringLiteral(" 页行数:"), Frame1_0), 1, 1);
    add(Text2 = new QLineEdit(QStringLiteral("40"), Frame1_0), "Text2", 1, 2);
    add(Check2 = new QCheckBox(QStringLiteral("自动打印"), Frame1_0), "Check2", 0, 3);
    add(Combo2 = new QComboBox(Frame1_0), "Combo2", 1, 3);
    Combo2->setEditable(true);
    Combo2->addItems({"30", "45", "60", "600", "1800"});
    period_ = new PeriodBox(Combo2, [this] { return running; });
    g->addWidget(new QLabel(QStringLiteral("秒"), Frame1_0), 1, 4);
    const char* captions[] = {"水温1:", "水温2:", "油压1:", "油压2:"};
    for (int i = 0; i < 4; ++i) {
        Label4[i] = new QLabel(QString::fromUtf8(captions[i]), Frame1_0);
        Label4[i]->setObjectName(QStringLiteral("Label4_%1").arg(i));
        Text3[i] = new QLineEdit(QStringLiteral("0"), Frame1_0);
        Text3[i]->setObjectName(QStringLiteral("Text3_%1").arg(i));
        g->addWidget(Label4[i], i / 2, 5 + 2 * (i % 2));
        g->addWidget(Text3[i], i / 2, 6 + 2 * (i % 2));
    }
}

void PatrolReportWindow::reload()
{
    for (int i = 0; i < 4; ++i) {
        Label4[i]->setVisible(kind_ <= 0);
        Text3[i]->setVisible(kind_ <= 0);
    }
    if (kind_ <= 0)
        reload_inspection();
    else if (kind_ == kind_factory)
        reload_factory();
}

void PatrolReportWindow::reload_inspection()
{
    bool recovered = false;
    if (recovery_exists(app().home) &&
        dialogs().message(QStringLiteral("程序非法关闭，是否恢复数据？"), Buttons::OkCancel,
                          Icon::None, QStringLiteral("数据恢复")) == Answer::Ok)
        recovered = read_book(QString::fromUtf8(recovery_file));
    if (!recovered)
        read_book(activation_template(kind_inspection, !single_phase_));
    if (recovered) {
        // The recovered report goes on as after a run: the next row and the
        // start number box after its last reading, so that a continued start
        // with the number shown writes over none of the readings kept, and a
        // print takes them all.
        row_no = next_log_row(book_, book_.active_sheet());
        Text1->setText(QString::number(row_no - first_log_row + 1));
    }
    Frame1_0->show();
    write_header(inspection_header(host_.gen_param, app().report_title, QDate::currentDate()));
    Combo2->setCurrentIndex(0);
}

void PatrolReportWindow::xpcmdbutton1_Click()
{
    manual_print_ = true;
    print_sheet();
    manual_print_ = false;
    // Pages completed meanwhile print now, from the sheet as it is shown.
    for (const int at_row : std::exchange(pages_due_, {}))
        print_page(at_row);
}

void PatrolReportWindow::print_sheet()
{
    const int kind = last_kind;  // the report the sheet holds
    page_setup_.header.clear();
    if (kind == kind_inspection) {
        page_setup_.footer = inspection_footer(host_.gen_param(15), host_.gen_param(16));
        page_setup_.gridlines = false;
    } else {
        page_setup_.footer.clear();
    }
    page_setup_.headings = false;
    page_setup_.scale = 100;
    // The factory record is signed as one page; the growing log goes one page
    // wide with its column headings (rows 9-11) on top of every page.
    page_setup_.fit_to_page = kind == kind_factory;
    page_setup_.fit_to_width = kind == kind_inspection;
    page_setup_.title_row_first = kind == kind_inspection ? 9 : 0;
    page_setup_.title_row_last = kind == kind_inspection ? 11 : 0;
    const int s = book_.active_sheet();
    // A running collection goes on while the print dialog is open and moves
    // row_no: the print prepares and restores the rows of the moment it was
    // asked for.
    const int next_row = row_no;
    book_.set_page_setup(s, page_setup_);
    book_.set_print_area(s, print_area(kind, next_row));

    const PrintPlan plan = print_plan(kind, sheet_three_phase(), next_row);
    auto printer = wb::make_printer(app().print_pdf_dir);
    // The user picks the printer over the sheet as it is shown; the print's
    // widths and heights go to the paper's copy only.
    const bool chosen = dialogs().print_setup(*printer);
    if (!plan.formatted.empty())
        book_.apply_format(s, plan.formatted, cell_format0_);
    book_.set_selection(s, {1, 1, 1, 1});
    if (chosen)  // failures are ignored (a box has said why)
        wb::print_sheets(paper_copy(book_, s, plan, next_row), *printer, wb::PrintWhich::Active);
    if (plan.hide_log_row)
        book_.set_row_height(s, next_row, book_.row_height(s, next_row - 1));
    page_setup_.center_h = true;  // takes effect at the next apply
}

void PatrolReportWindow::Form_Unload()
{
    // Closing ends this window's collection as its stop does; the recovery
    // file is left to the collection that wrote it.
    if (running)
        stop();
}

}  // namespace reports
