#include "reports/accuracy_report_window.h"

#include "platform/app_state.h"
#include "workbook/sheet_print.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>

namespace reports {

AccuracyReportWindow::AccuracyReportWindow(ReportHost host, QWidget* parent)
    : ReportSheetWindow(QStringLiteral("frm_jdcl"), std::move(host), parent)
{
    setWindowTitle(QStringLiteral("精度报告"));
    jcbutton1 = new QPushButton(QStringLiteral("清除数据"), this);
    jcbutton1->setObjectName(QStringLiteral("jcbutton1"));
    bar_->insertWidget(bar_->count() - 3, jcbutton1);
    jcb2 = new QPushButton(QStringLiteral("召测"), this);
    jcb2->setObjectName(QStringLiteral("jcb2"));
    jcb2->hide();
    F1Book1->installEventFilter(this);
    connect(F1Book1, &SheetView::heading_clicked, this, &AccuracyReportWindow::F1Book1_HeadingClick);
    connect(F1Book1, &SheetView::pointer_moved, this, &AccuracyReportWindow::F1Book1_MouseMove);
    connect(jcb2, &QPushButton::clicked, this, &AccuracyReportWindow::jcb2_Click);
    connect(jcbutton1, &QPushButton::clicked, this, &AccuracyReportWindow::jcbutton1_Click);
    connect(xpcmdbutton1, &QPushButton::clicked, this, &AccuracyReportWindow::xpcmdbutton1_Click);
}

void AccuracyReportWindow::reload()
{
    if (kind_ <= 0)
        read_book(QString::fromUtf8(accuracy_template));
    else if (kind_ == kind_factory)
        reload_factory();
}

bool AccuracyReportWindow::capturable(int row) const
{
    return row > 9 && book_.row_heading(book_.active_sheet(), row) == QStringLiteral("召测");
}

void AccuracyReportWindow::F1Book1_HeadingClick(int row, int col)
{
    if (col == 0 && capturable(row))
        capture(row);
}

void AccuracyReportWindow::F1Book1_MouseMove(int row, int col, QPoint pos)
{
    if (col > 0 && col < 13 && capturable(row)) {
        const QPoint at = F1Book1->mapTo(this, pos) + QPoint(15, 15);
        jcb2->move(at);
        jcb2->show();
        jcb2->raise();
        capture_row = row;
    } else {
        jcb2->hide();
    }
}

void AccuracyReportWindow::F1Book1_HideCapture() { jcb2->hide(); }

bool AccuracyReportWindow::eventFilter(QObject* o, QEvent* e)
{
    // Leaving the sheet (but not onto the floating button) hides the button.
    if (o == F1Book1 && e->type() == QEvent::Leave && !jcb2->underMouse())
        F1Book1_HideCapture();
    return QWidget::eventFilter(o, e);
}

void AccuracyReportWindow::jcb2_Click() { capture(capture_row); }

void AccuracyReportWindow::capture(int r)
{
    task_title = QStringLiteral("召测数据:");
    std::vector<float> v;
    if (r < 1 || !capture_read(meter::blocks::steady_block_a.size, capture_values, &v))
        return;
    reply = v;
    write_row(r, accuracy_row(reply, QTime::currentTime()), true);
    refresh_sheet();
}

void AccuracyReportWindow::jcbutton1_Click()
{
    read_book(QString::fromUtf8(accuracy_template));
    refresh_sheet();
}

void AccuracyReportWindow::xpcmdbutton1_Click()
{
    F1Book1->setUpdatesEnabled(false);
    auto printer = wb::make_printer(app().print_pdf_dir);
    wb::print_sheets_with_dialog(dialogs(), book_, printer, wb::PrintWhich::Active);
    F1Book1->setUpdatesEnabled(true);
}

}  // namespace reports
