// A stored record's curve printed from the record browser is the page the
// main window prints of it: after 召测瞬态数据 against the simulated meter,
// 打印测试曲线 › 突加电压 in the main window and 打  印 of the browser's
// 瞬态数据 tab, both drawn as images: the curve on white, not the dark plot
// of the screen, and the result labels and values at the print's sizes, in
// the same places.
#include "records/record_browser_window.h"
#include "records/record_session.h"
#include "shell/started_main.h"
#include "widgets/chart_probe.h"
#include "workbook/pdf_probe.h"
#include "wired_main.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A word of a PDF page where pdftotext puts it, in points.
struct Word {
    QString text;
    QRectF box;
};

std::vector<Word> words(const QString& pdf)
{
    const QString html =
        pdf_probe::run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"}).value_or(QString());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

QRectF box_of(const std::vector<Word>& ws, const QString& text)
{
    for (const Word& w : ws)
        if (w.text == text) return w.box;
    return {};
}

// The share of a page's pixels that are dark: the screen's plot is dark
// all over, a page's text and lines are a small part of it.
double dark_share(const QImage& page)
{
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    qint64 dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 80) ++dark;
    return double(dark) / (double(img.width()) * img.height());
}

// The share of pixels where two pages of one size differ clearly.
double differing_share(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qGray(x.pixel(c, r)) - qGray(y.pixel(c, r))) > 96) ++n;
    return double(n) / (double(x.width()) * x.height());
}

class BrowserCurvePage : public WiredMainTest {
protected:
    void SetUp() override
    {
        WiredMainTest::SetUp();
        if (HasFatalFailure()) return;
        // Curves that dip and settle, so that the pages show them.
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/demo.json";
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(path, &error); });
        ASSERT_TRUE(ok) << qPrintable(error);
    }
    QString print_into(const QString& folder, const std::function<void()>& press)
    {
        app().print_pdf_dir = temp_path(folder);
        QDir().mkpath(app().print_pdf_dir);
        dialogs_.push(true);  // the print dialog: print
        press();
        const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
        return pdfs.size() == 1 ? pdfs[0] : QString();
    }
};

}  // namespace

TEST_F(BrowserCurvePage, IsThePageTheMainWindowPrints)
{
    if (!pdf_probe::have(QStringLiteral("pdftotext")) || !pdf_probe::have(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils are not installed";
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->findChild<QLineEdit*>(QStringLiteral("Text2_18"))->setText(QStringLiteral("CP-1"));
    find(QStringLiteral("xpcmdbutton1_6"))->click();  // 召测瞬态数据
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    ASSERT_EQ(status(), QStringLiteral("召测瞬态曲线数据:成功!"));

    const QString main_pdf = print_into("main", [&] { w->action(QStringLiteral("iaddv"))->trigger(); });
    ASSERT_FALSE(main_pdf.isEmpty());
    save_record_as(*w, dialogs_, QStringLiteral("CP-1"));

    w->action(QStringLiteral("iserch"))->trigger();
    auto* b = qobject_cast<records::RecordBrowserWindow*>(w->records()->browser.data());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Text1->text(), "CP-1");
    QTest::mouseClick(b->TabStrip1, Qt::LeftButton, {}, b->TabStrip1->tabRect(1).center());
    ASSERT_EQ(b->TabStrip1->currentIndex(), 1);
    const QString browser_pdf = print_into("browser", [&] { b->SmartButton1[2]->click(); });
    ASSERT_FALSE(browser_pdf.isEmpty());
    ASSERT_EQ(pdf_probe::pages(browser_pdf), 1) << "突加电压, the sheet the record has chosen";

    const QImage main_page = pdf_probe::page_image(main_pdf, 1, 100);
    const QImage browser_page = pdf_probe::page_image(browser_pdf, 1, 100);
    chart_probe::save_shot(main_page, QStringLiteral("curve_page_main"));
    chart_probe::save_shot(browser_page, QStringLiteral("curve_page_browser"));
    ASSERT_FALSE(main_page.isNull());
    ASSERT_EQ(browser_page.size(), main_page.size()) << "the same paper, the same way round";

    // The curve on white, as on the main window's page.
    const double main_dark = dark_share(main_page), browser_dark = dark_share(browser_page);
    EXPECT_LT(main_dark, 0.03);
    EXPECT_LT(browser_dark, 0.03) << "no dark plot on paper";
    EXPECT_NEAR(browser_dark, main_dark, 0.01);

    // The results at the print's sizes and places: each label and its
    // value as large as on the main window's page, and where it is there.
    const std::vector<Word> on_main = words(main_pdf), on_browser = words(browser_pdf);
    const Workbook& print = w->records()->books.print_book;
    ASSERT_FALSE(print.text(1, 13, 3).isEmpty());
    for (const QString& text : {QStringLiteral("A相瞬时电压偏差"), QStringLiteral("恢复时间(秒)："),
                                print.text(1, 13, 3).section(u' ', -1), print.text(1, 13, 8)}) {
        SCOPED_TRACE(qPrintable(text));
        const QRectF m = box_of(on_main, text), r = box_of(on_browser, text);
        ASSERT_FALSE(m.isNull());
        ASSERT_FALSE(r.isNull());
        EXPECT_NEAR(r.height(), m.height(), 0.5) << "the size of its letters";
        EXPECT_NEAR(r.left(), m.left(), 1.0);
        EXPECT_NEAR(r.top(), m.top(), 1.0);
    }
    EXPECT_NEAR(box_of(on_browser, QStringLiteral("A相瞬时电压偏差")).height(),
                box_of(on_browser, print.text(1, 13, 8)).height(), 0.5)
        << "labels as large as their values";
    EXPECT_TRUE(pdf_probe::text(browser_pdf, 1).contains(QStringLiteral("报表类型:突加电压")));
    EXPECT_TRUE(pdf_probe::text(browser_pdf, 1).contains(QStringLiteral("产品编号:CP-1")));

    // And so the page as a whole: the same but for a trace of the drawing.
    EXPECT_LT(differing_share(browser_page, main_page), 0.005);
}
