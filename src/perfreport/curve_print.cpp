#include "perfreport/curve_print.h"

#include "perfreport/curve_print_picker.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_print.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

namespace perfreport {

constexpr int kCurveSheets = 8;

QString curve_title_line(const QString& sheet_name, const QString& genset_no)
{
    return QStringLiteral("&12报表类型:") + wb::header_literal(sheet_name) +
           QStringLiteral("           产品编号:") + wb::header_literal(genset_no);
}

int print_curve_sheets(Workbook& tran, Workbook& print, const CurvePrintInputs& in)
{
    const int s = tran.active_sheet();
    print.set_active_sheet(s);
    print.set_text(1, 5, in.title);
    print.set_text(13, 6, tran.text(s, 13, 6));
    print.set_text(13, 8, tran.text(s, 13, 8));

    int logo_id = 0;
    if (!in.logo.isNull())
        logo_id = print.add_picture(s, in.logo, wb::Anchor{1, 0, 3, 2});

    wb::PageSetup ps = print.page_setup(s);
    ps.landscape = true;
    ps.center_h = true;
    ps.footer = curve_title_line(print.sheet_name(s), in.genset_no);
    ps.header.clear();
    for (int i = 1; i <= kCurveSheets && i <= print.sheet_count(); ++i)
        print.set_page_setup(i, ps);

    for (int i = 1; i <= kCurveSheets; ++i)
        print.set_print_flag(i, false);
    bool any = false;
    for (int i = 1; i <= kCurveSheets; ++i) {
        const bool on = tran.print_flag(i);
        if (on && !any) {
            print.set_active_sheet(i);
            any = true;
        }
        print.set_print_flag(i, on);
    }
    int pages = 0;
    if (any) {
        auto printer = wb::make_printer(app().print_pdf_dir);
        QString error;
        pages = wb::print_sheets_with_dialog(dialogs(), print, *printer, wb::PrintWhich::Flagged,
                                             &error);
        if (pages < 0) {
            dialogs().message(error);
            pages = 0;
        }
    }
    ps.landscape = false;
    for (int i = 1; i <= kCurveSheets && i <= print.sheet_count(); ++i)
        print.set_page_setup(i, ps);
    if (logo_id > 0)
        print.delete_object(s, logo_id);
    return pages;
}

int print_masked(Workbook& tran, Workbook& print, int mask, const CurvePrintInputs& in)
{
    if (mask == 0)
        return 0;
    bool first = true;
    for (int i = 1; i <= kCurveSheets; ++i) {
        const bool on = (mask >> (i - 1)) & 1;
        if (on && first) {
            tran.set_active_sheet(i);
            first = false;
        }
        tran.set_print_flag(i, on);
    }
    const int pages = print_curve_sheets(tran, print, in);
    for (int i = 1; i <= kCurveSheets; ++i)
        tran.set_print_flag(i, false);
    return pages;
}

CurvePrintInputs curve_print_inputs(MainWindow& w)
{
    CurvePrintInputs in;
    in.title = app().report_title;
    if (QLineEdit* box = w.text2(18)) in.genset_no = box->text();
    if (w.logo_loaded)
        if (auto* pic = w.findChild<QLabel*>(QStringLiteral("Picture1_3")))
            in.logo = pic->pixmap().toImage();
    return in;
}

namespace {

void print_sheet(MainWindow& w, int sheet)
{
    if (!w.records()) return;
    records::RecordBooks& b = w.records()->books;
    // That sheet alone: the flags that earlier sheet changes left go.
    b.tran_book.set_active_sheet(sheet);
    for (int i = 1; i <= kCurveSheets; ++i) b.tran_book.set_print_flag(i, i == sheet);
    print_curve_sheets(b.tran_book, b.print_book, curve_print_inputs(w));
    for (int i = 1; i <= kCurveSheets; ++i) b.tran_book.set_print_flag(i, false);
}

}  // namespace

void print_transient_data(MainWindow& w)
{
    if (!w.records()) return;
    records::RecordBooks& b = w.records()->books;
    int mask = 0;
    {
        CurvePrintPicker picker(b.print_book, &w);
        const int s = b.tran_book.active_sheet();
        if (s >= 1 && s <= kCurveSheets) picker.Check1[s - 1]->setChecked(true);
        picker.exec();
        mask = picker.curve_print_mask();
    }
    print_masked(b.tran_book, b.print_book, mask, curve_print_inputs(w));
}

void install_curve_printing(MainWindow& w)
{
    const std::pair<const char*, int> items[] = {{"iaddv", 1}, {"iaddf", 2}, {"iaddi", 3},
                                                 {"ijv", 4},   {"ijf", 5},   {"iji", 6},
                                                 {"ixbu", 7},  {"ixbi", 8}};
    for (const auto& [name, sheet] : items)
        if (QAction* a = w.action(QLatin1String(name)))
            QObject::connect(a, &QAction::triggered, &w, [&w, sheet = sheet] { print_sheet(w, sheet); });
    if (QAction* dw = w.action(QStringLiteral("iqxdw"))) {
        // A checkable item toggles itself on a click; the question decides.
        QObject::connect(dw, &QAction::triggered, &w, [dw](bool now_checked) {
            const Answer a = dialogs().message(QStringLiteral("提示：在新建记录后，改变曲线打印底纹！"),
                                               Buttons::OkCancel, Icon::None, QStringLiteral("提示"));
            if (a != Answer::Ok) dw->setChecked(!now_checked);
        });
    }
}

}  // namespace perfreport
