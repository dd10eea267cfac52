#include "reports/accuracy_report_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_print.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>

namespace reports {
namespace {

// The same sheets by name and order: the book is the accuracy book.
bool same_sheets(const Workbook& a, const Workbook& b)
{
    if (a.sheet_count() != b.sheet_count())
        return false;
    for (int s = 1; s <= a.sheet_count(); ++s)
        if (a.sheet_name(s) != b.sheet_name(s))
            return false;
    return true;
}

}  // namespace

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
    // The accuracy book has two sheets, voltage and current regulation.
    F1Book1->set_show_tabs(true);
    F1Book1->installEventFilter(this);
    connect(F1Book1, &SheetView::heading_clicked, this, &AccuracyReportWindow::F1Book1_HeadingClick);
    connect(F1Book1, &SheetView::pointer_moved, this, &AccuracyReportWindow::F1Book1_MouseMove);
    // The button stood beside a row of the sheet that is no longer shown.
    connect(F1Book1, &SheetView::active_sheet_changed, this, &AccuracyReportWindow::F1Book1_HideCapture);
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
    const int s = book_.active_sheet();
    std::vector<float> v;
    if (r < 1 || !capture_read(meter::blocks::steady_block_a.size, capture_values, &v))
        return;
    reply = v;
    write_row(s, r, accuracy_row(reply, QTime::currentTime()), true);
}

void AccuracyReportWindow::jcbutton1_Click()
{
    // A capture under way writes its row into the book it was asked on: it
    // is refused, as every command that would pull that book from under a
    // running job, until the capture has ended.
    if (job_.held()) {
        meter::JobHandle::tell_refusal(meter::JobHandle::refusal());
        return;
    }
    const QString name = QString::fromUtf8(accuracy_template);
    Workbook fresh;
    QString error;
    if (!fresh.load(QDir(app().home).filePath(name), &error)) {
        dialogs().message(error);  // names the file and says why
        return;
    }
    // The accuracy book shown: the sheet on screen comes back as the
    // template holds it and the other keeps its captures. Any other book
    // (the factory record) gives way to the whole accuracy book, and the
    // window is the accuracy window again: no load-step panel, its own
    // template and export names.
    const int s = book_.active_sheet();
    if (!same_sheets(fresh, book_)) {
        if (read_book(name))
            now_shows(kind_inspection);
    } else {
        drop_own_logos(fresh);
        book_.replace_sheet(s, fresh, s);
        if (logo_sheet == s)
            logo_object = 0;  // it went with the sheet
    }
}

void AccuracyReportWindow::xpcmdbutton1_Click()
{
    F1Book1->setUpdatesEnabled(false);
    auto printer = wb::make_printer(app().print_pdf_dir);
    wb::print_sheets_with_dialog(dialogs(), book_, *printer, wb::PrintWhich::Active);
    F1Book1->setUpdatesEnabled(true);
}

}  // namespace reports
