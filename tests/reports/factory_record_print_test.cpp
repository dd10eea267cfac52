// The factory record's "打  印" as the user meets it: while the print dialog
// stands over the window, the sheet behind it shows as it did (its rows and
// columns, its logo), on the screen as the view draws it; the paper is the
// sheet with rows 1-23 1.6 times as high and, for a single-phase set, its
// columns 1.35 times as wide, on one page; and the sheet stays as it was.
#include "workbook/pdf_probe.h"
#include "report_fixture.h"
#include "reports/patrol_report_window.h"
#include "support/forwarding_dialogs.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "workbook/print_job.h"
#include "workbook/sheet_print.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <cmath>
#include <string>

using namespace reports;

namespace {

// The print dialog: a window of its own over the report (the report is no
// longer the active window) while `meanwhile` looks at the report, first
// with it standing and then with it gone from the screen; then the
// scripted answer.
class StandingPrintDialog final : public ForwardingDialogs {
public:
    StandingPrintDialog(ScriptedDialogs& inner, std::function<void(const char*)> meanwhile)
        : ForwardingDialogs(inner), meanwhile_(std::move(meanwhile))
    {
    }

protected:
    bool do_print_setup(QPrinter& p, QWidget* owner) override
    {
        {
            QDialog stand_in(owner);
            stand_in.setWindowTitle(QStringLiteral("打印"));
            stand_in.setModal(true);
            stand_in.resize(480, 360);
            stand_in.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&stand_in));
            EXPECT_TRUE(testing_support::settled());
            meanwhile_("over the sheet");
            stand_in.hide();
        }
        EXPECT_TRUE(testing_support::settled());
        meanwhile_("gone from over the sheet");
        return ForwardingDialogs::do_print_setup(p, owner);
    }

private:
    std::function<void(const char*)> meanwhile_;
};

// Where the view draws the sheet's rows 1-23 ("R<row> <top>+<height>") and
// columns 1-19 ("C<column> <left>+<width>").
std::vector<std::string> drawn_cells(const SheetView* v)
{
    std::vector<std::string> out;
    for (int r = 1; r <= 23; ++r) {
        const QRect c = v->cell_rect(r, 1);
        out.push_back("R" + std::to_string(r) + " " + std::to_string(c.top()) + "+" + std::to_string(c.height()));
    }
    for (int col = 1; col <= 19; ++col) {
        const QRect c = v->cell_rect(1, col);
        out.push_back("C" + std::to_string(col) + " " + std::to_string(c.left()) + "+" + std::to_string(c.width()));
    }
    return out;
}

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The first page of book's active sheet as it prints.
QImage printed(const Workbook& book, const QString& file)
{
    QPrinter printer(QPrinter::HighResolution);
    wb::print_to_pdf(printer, file);
    EXPECT_EQ(wb::print_sheets(book, printer, wb::PrintWhich::Active), 1);
    return pdf_probe::page_image(file, 1);
}

struct Phase {
    const char* name;
    bool single_phase;
    double width_factor;  // columns 1-19 on paper
};

class FactoryRecordPrint : public ReportSimTest, public ::testing::WithParamInterface<Phase> {};

}  // namespace

TEST_P(FactoryRecordPrint, TheSheetStaysAsShownWhileThePrinterIsPickedAndThePaperIsScaled)
{
    NEED_POPPLER();
    if (!pdf_probe::have(QStringLiteral("pdftoppm"))) GTEST_SKIP() << "poppler-utils are not installed";
    const Phase& phase = GetParam();
    QImage logo(96, 40, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(logo.save(path("logo.png")));

    PatrolReportWindow w(host_);
    w.set_choice(2, phase.single_phase);
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    activate(w);  // the activation's reload, had the window system's come late
    ASSERT_EQ(w.book().text(1, 1), "机组出厂记录");
    w.xpcmdbutton4->click();  // a load step on the sheet
    ASSERT_EQ(w.book().text(12, 3), "230.01");
    ASSERT_TRUE(testing_support::settled());
    SheetView* view = w.F1Book1;
    const int sheet = w.book().active_sheet();
    ASSERT_EQ(w.book().pictures(sheet).size(), 1u) << "the logo";
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(view));
    const std::vector<std::string> cells = drawn_cells(view);
    const QImage before = picture(view);

    int looks = 0;
    StandingPrintDialog standing(dialogs_, [&](const char* when) {
        ++looks;
        EXPECT_EQ(drawn_cells(view), cells) << when;
        EXPECT_EQ(w.book().pictures(sheet).size(), 1u) << "the logo, " << when;
        if (std::string(when) == "gone from over the sheet")
            EXPECT_TRUE(testing_support::screen_shows_as_drawn(view)) << when;
        EXPECT_TRUE(picture(view) == before) << when;
    });
    app().dialogs = &standing;
    dialogs_.push(true);
    w.xpcmdbutton1->click();
    app().dialogs = &dialogs_;
    EXPECT_EQ(looks, 2);

    // The paper: the sheet (its print setup, ruling and logo) with the
    // print's sizes; not the sheet as shown.
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdf_probe::pages(pdfs[0]), 1);
    const QString text = pdf_probe::text(pdfs[0]);
    EXPECT_TRUE(text.contains("机组出厂记录")) << text.toStdString();
    EXPECT_TRUE(text.contains("230.01")) << text.toStdString();
    EXPECT_EQ(pdf_probe::images(pdfs[0]), 1) << "the logo";
    Workbook paper = w.book();
    for (int c = 1; c <= 19; ++c)
        paper.set_col_width(sheet, c, int(std::nearbyint(paper.col_width(sheet, c) * phase.width_factor)));
    for (int r = 1; r <= 23; ++r)
        paper.set_row_height(sheet, r, int(std::nearbyint(paper.row_height(sheet, r) * 1.6)));
    const QImage page = pdf_probe::page_image(pdfs[0], 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page == printed(paper, temp_path("paper.pdf"))) << "the sheet with the print's sizes";
    EXPECT_FALSE(page == printed(w.book(), temp_path("shown.pdf"))) << "the sheet as shown";

    // Afterwards the sheet is as it was, to the twip.
    EXPECT_EQ(drawn_cells(view), cells);
    ASSERT_TRUE(testing_support::settled());
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(view));
    w.close();
}

INSTANTIATE_TEST_SUITE_P(Phases, FactoryRecordPrint,
                         ::testing::Values(Phase{"three_phase", false, 1.0}, Phase{"single_phase", true, 1.35}),
                         [](const auto& info) { return std::string(info.param.name); });
