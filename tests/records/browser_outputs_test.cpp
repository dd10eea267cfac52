// What the record browser prints and exports, and how it shows a curve,
// through its buttons and menu: the same whatever the size of its window
// (the previews' columns follow the window on the screen only), the
// steady-state book printed as the main window prints it, one page per load
// step, and a curve in its own proportions on the screen, on paper and in
// the exported file.
#include "browser_fixture.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_view.h"
#include "workbook/xlsx_probe.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTabBar>

namespace {

const QColor kCurve(0, 0, 160);

// A curve's picture three times as wide as it is high, of one colour, so
// that where it lands can be measured.
QImage three_to_one()
{
    QImage img(600, 200, QImage::Format_RGB32);
    img.fill(kCurve);
    return img;
}

double shape(const QRect& r) { return r.isEmpty() ? 0 : double(r.width() + 1) / (r.height() + 1); }

// Whether page p of a PDF lies across (wider than high), through pdfinfo.
bool page_across(const QString& pdf, int p)
{
    const QString n = QString::number(p);
    const QString info = pdf_probe::run("pdfinfo", {"-f", n, "-l", n, pdf}).value_or(QString());
    const auto m = QRegularExpression("Page\\s+" + n + " size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

const struct WindowSize {
    const char* name;
    QSize size;
} kSizes[] = {{"narrower", {1000, 700}}, {"wide", {1900, 1000}}};

}  // namespace

class BrowserOutputs : public RecordBrowserTest {
protected:
    void SetUp() override
    {
        RecordBrowserTest::SetUp();
        if (HasFatalFailure()) return;
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
        app().report_title = QStringLiteral("柴油发电机组检测报告");
    }
    QString last_pdf() const
    {
        const QStringList all = pdf_probe::files(app().print_pdf_dir);
        return all.isEmpty() ? QString() : all.back();
    }
    int pdfs() const { return int(pdf_probe::files(app().print_pdf_dir).size()); }
    static void click_tab(RecordBrowserWindow& w, int tab)
    {
        QTest::mouseClick(w.TabStrip1, Qt::LeftButton, {}, w.TabStrip1->tabRect(tab).center());
        ASSERT_TRUE(testing_support::settled());
        ASSERT_EQ(w.TabStrip1->currentIndex(), tab);
    }
    static void resize(RecordBrowserWindow& w, QSize size)
    {
        w.resize(size);
        ASSERT_TRUE(testing_support::settled());
    }
    // 打  印 or 打印 (全部…), the print dialog answered with print; the
    // PDF it wrote.
    QString print(QAbstractButton* button, QAction* item = nullptr)
    {
        const int before = pdfs();
        dialogs_.push(true);
        if (item) item->trigger(); else button->click();
        return pdfs() > before ? last_pdf() : QString();
    }
    QString export_to(RecordBrowserWindow& w, const QString& name)
    {
        const QString file = temp_path(name);
        dialogs_.clear();
        dialogs_.push(file);
        w.SmartButton1[1]->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"导出数据成功!"});
        return file;
    }
};

// The steady-state tab: 打  印 prints each load step flagged one page wide,
// headed with its load step, with its column headings; 打印 (全部稳态数据)
// all eleven; the export writes the record's own widths. The window's size
// changes what the preview shows, and nothing of what goes out.
TEST_F(BrowserOutputs, SteadyStatePrintsAndExportsAreTheSameAtAnyWindowSize)
{
    NEED_POPPLER();
    s->lifecycle.data_new();
    Workbook& steady = s->books.steady_book;
    ASSERT_EQ(steady.sheet_count(), 11);
    for (int sheet = 1; sheet <= 11; ++sheet) {
        for (int c = 3; c <= 4; ++c) steady.set_text(sheet, 1, c, QStringLiteral("388.12"));
        steady.set_text(sheet, 4, 5, QStringLiteral("1160.00"));
        steady.set_print_flag(sheet, sheet == 1 || sheet == 6 || sheet == 11);  // the steps polled
    }
    save_record("S-1");
    Workbook own;  // the record's book as its file holds it
    QString error;
    ASSERT_TRUE(own.load(record_file(home(), "d", "S-1"), &error)) << qPrintable(error);
    ASSERT_GE(own.col_width(1, 1), 500) << "the preview keeps the record's widths";

    auto w = open();
    std::vector<int> shown_widths;
    std::vector<QStringList> printed;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        resize(*w, size.size);
        shown_widths.push_back(w->books[0].col_width(1, 2));

        QStringList pages;
        const QString flagged = print(w->SmartButton1[2]);
        ASSERT_FALSE(flagged.isEmpty());
        ASSERT_EQ(pdf_probe::pages(flagged), 3);
        const QString all = print(nullptr, w->mnuprn);
        ASSERT_FALSE(all.isEmpty());
        ASSERT_EQ(pdf_probe::pages(all), 11);
        const struct {
            QString pdf;
            std::vector<int> steps;
        } prints[] = {{flagged, {1, 6, 11}}, {all, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
        for (const auto& pr : prints)
            for (int p = 1; p <= int(pr.steps.size()); ++p) {
                const QString text = pdf_probe::text(pr.pdf, p);
                const QString step = steady.sheet_name(pr.steps[std::size_t(p - 1)]).trimmed();
                EXPECT_TRUE(text.contains(QStringLiteral("稳态数据")) && text.contains(QStringLiteral("负载:") + step))
                    << "page " << p << " names load step " << qPrintable(step);
                for (const char* heading : {"项目", "A相", "B相", "C相", "Σ"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << "page " << p << " " << heading;
                EXPECT_TRUE(text.contains(QStringLiteral("388.12")) && text.contains(QStringLiteral("1160.00")))
                    << "page " << p;
                pages << text;
            }
        chart_probe::save_shot(pdf_probe::page_image(flagged, 1), QStringLiteral("browser_steady_print_%1").arg(size.name));
        printed.push_back(pages);

        const QString file = export_to(*w, QStringLiteral("steady-%1.xlsx").arg(size.name));
        if (xlsx_probe::have()) {
            const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(file);
            ASSERT_EQ(sheets.size(), 11u);
            // An office program shows a column of width w characters 7w
            // pixels wide (at 96 dpi); the record's own are twips, 15 a pixel.
            for (int sheet = 1; sheet <= 11; ++sheet)
                for (int c = 1; c <= 5; ++c)
                    EXPECT_NEAR(sheets[std::size_t(sheet - 1)].widths.value(c) * 7, own.col_width(sheet, c) / 15.0, 1.0)
                        << "sheet " << sheet << " column " << c;
        }
    }
    EXPECT_GT(shown_widths[1], shown_widths[0]) << "the preview's columns follow the window";
    EXPECT_EQ(printed[0], printed[1]) << "the prints do not";
}

// A curve three times as wide as high is shown, printed and exported three
// times as wide as high, whatever the window's width: on paper on one
// landscape page with the report title above and the curve and the genset
// named below, as the main window prints it.
TEST_F(BrowserOutputs, ACurveKeepsItsProportionsOnScreenOnPaperAndInTheFile)
{
    NEED_POPPLER();
    s->lifecycle.data_new();
    Workbook& tran = s->books.tran_book;
    while (const int id = tran.first_object(1)) tran.delete_object(1, id);
    tran.add_picture(1, three_to_one(), wb::Anchor{1, 0, 8, 12});
    for (int sheet = 1; sheet <= tran.sheet_count(); ++sheet) tran.set_print_flag(sheet, sheet == 1);
    save_record("C-1");

    auto w = open();
    click_tab(*w, 1);
    SheetView* view = w->F1Book1[1];
    std::vector<QStringList> printed;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        resize(*w, size.size);
        const QImage shot = view->grab().toImage();
        chart_probe::save_shot(shot, QStringLiteral("browser_curve_%1").arg(size.name));
        const QRect on_screen = chart_probe::bounds_of(shot, kCurve, 30);
        ASSERT_FALSE(on_screen.isNull());
        EXPECT_NEAR(shape(on_screen), 3.0, 0.06) << on_screen.width() << "x" << on_screen.height();
        EXPECT_LE(on_screen.bottom(), view->cell_rect(13, 2).top()) << "above the results";
        EXPECT_LE(on_screen.right(), view->cell_rect(1, 8).right()) << "within its columns, whole in view";

        const QString pdf = print(w->SmartButton1[2]);
        ASSERT_FALSE(pdf.isEmpty());
        ASSERT_EQ(pdf_probe::pages(pdf), 1);
        EXPECT_TRUE(page_across(pdf, 1));
        const QImage page = pdf_probe::page_image(pdf, 1, 100);
        chart_probe::save_shot(page, QStringLiteral("browser_curve_print_%1").arg(size.name));
        const QRect on_paper = chart_probe::bounds_of(page, kCurve, 40);
        ASSERT_FALSE(on_paper.isNull());
        EXPECT_NEAR(shape(on_paper), 3.0, 0.06) << on_paper.width() << "x" << on_paper.height();
        EXPECT_GT(on_paper.width(), page.width() / 2) << "the curve across most of the page";
        // The results follow right below it (their first row's top border).
        const QImage below = page.copy(0, on_paper.bottom() + 1, page.width(), page.height() / 20);
        EXPECT_GT(chart_probe::count_colour(below, Qt::black, 60), on_paper.width() / 2) << "the results right below";
        const QString text = pdf_probe::text(pdf, 1);
        EXPECT_TRUE(text.contains(app().report_title)) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("报表类型:突加电压"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("产品编号:C-1"))) << qPrintable(text);
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.front().contains(app().report_title)) << "the title above";
        printed.push_back(lines);

        const QString file = export_to(*w, QStringLiteral("curve-%1.xlsx").arg(size.name));
        if (xlsx_probe::have()) {
            const auto pictures = xlsx_probe::picture_sizes(file);
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_NEAR(pictures[0].first / pictures[0].second, 3.0, 0.04);
        }
    }
    EXPECT_EQ(printed[0], printed[1]) << "the print does not follow the window";
}
