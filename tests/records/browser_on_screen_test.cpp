// The record browser on the screen, as it is designed: maximised, whether
// 数据 › 查询 or the toolbar's 查询 opened it, and its previews' columns
// filling their view as the main window's panes do after a load, whatever
// window width the record was saved at; a curve in its own shape over
// them, and prints and exports that are the record's, not the screen's.
#include "records/record_browser_window.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/started_main.h"
#include "support/placed.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_view.h"
#include "workbook/xlsx_probe.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class BrowserOnScreen : public InstalledMainTest {
protected:
    void SetUp() override
    {
        InstalledMainTest::SetUp();
        if (HasFatalFailure()) return;
        app().main_loaded = true;
    }
    QWidget* browser() const { return w->records() ? w->records()->browser.data() : nullptr; }
    // The browser once the window manager has maximised it: its frame over
    // the screen's free area.
    ::testing::AssertionResult maximised()
    {
        QWidget* b = browser();
        if (!b) return ::testing::AssertionFailure() << "no browser";
        if (auto placed = testing_support::placed(b); !placed) return placed;
        const QRect area = b->screen()->availableGeometry();
        QDeadlineTimer limit(30000);
        while (testing_support::frame_on_screen(b) != area && !limit.hasExpired()) testing_support::pump(20);
        if (!(b->windowState() & Qt::WindowMaximized))
            return ::testing::AssertionFailure() << "not maximised";
        const QRect frame = testing_support::frame_on_screen(b);
        if (frame != area)
            return ::testing::AssertionFailure()
                   << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                   << " over the free area " << area.width() << "x" << area.height();
        return testing_support::settled();
    }
    // The browser once the window manager has taken its restore: as a user
    // restores it, by the time the next opener is pressed the manager has
    // answered, and its late answer cannot undo the next maximise.
    ::testing::AssertionResult restored()
    {
        QWidget* b = browser();
        if (!b) return ::testing::AssertionFailure() << "no browser";
        const QRect area = b->screen()->availableGeometry();
        QDeadlineTimer limit(30000);
        while (((b->windowState() & Qt::WindowMaximized) || testing_support::frame_on_screen(b) == area)
               && !limit.hasExpired())
            testing_support::pump(20);
        if (b->windowState() & Qt::WindowMaximized) return ::testing::AssertionFailure() << "still maximised";
        if (testing_support::frame_on_screen(b) == area)
            return ::testing::AssertionFailure() << "its frame still covers the free area";
        return testing_support::settled();
    }
    void save_as(const QString& serial) { save_record_as(*w, dialogs_, serial); }
};

// Columns first..last of the sheet v shows span its cells' width: the last
// one whole in view, and no room past it for most of another.
void expect_filled(SheetView* v, int first, int last, const QString& shot)
{
    SCOPED_TRACE(qPrintable(shot));
    ASSERT_TRUE(v && v->workbook());
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    ASSERT_NE(canvas, nullptr);
    const QRect a = v->cell_rect(1, first), z = v->cell_rect(1, last);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(z.isEmpty()) << "column " << last << " out of view";
    EXPECT_LE(z.right(), canvas->geometry().right()) << "column " << last << " cut";
    EXPECT_GE(z.right() + 2 * z.width() / 3, canvas->geometry().right())
        << "the columns end at " << z.right() << " of " << canvas->geometry().right();
    chart_probe::save_shot(v->grab().toImage(), shot);
}

}  // namespace

TEST_F(BrowserOnScreen, BothOpenersShowItMaximised)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const struct {
        const char* opener;
        std::function<void()> open;
    } rows[] = {
        {"数据 › 查询", [&] { w->action(QStringLiteral("iserch"))->trigger(); }},
        {"the toolbar's 查询", [&] { w->toolbar_button(6)->trigger(); }},
    };
    for (const auto& r : rows)
        for (const char* loaded : {"on its first showing", "shown again after the user restored it"}) {
            SCOPED_TRACE(std::string(r.opener) + ", " + loaded);
            r.open();
            ASSERT_TRUE(maximised());
            if (std::string(loaded).starts_with("on")) {
                browser()->showNormal();
                ASSERT_TRUE(restored());
            } else {
                browser()->findChild<QPushButton*>(QStringLiteral("SmartButton1_3"))->click();  // 返  回
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_EQ(browser(), nullptr);
            }
        }
}

TEST_F(BrowserOnScreen, PreviewColumnsFillTheirViewAsThePanesDoAfterALoad)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1366)
        GTEST_SKIP() << "measured on screens of 1366 x 768 and larger (WindowManager.OnScreen* in CTest)";
    // Saved from a window 1366 wide, then looked at with the window as wide
    // as the screen.
    w->resize(1366, 706);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(testing_support::settled());
    save_as(QStringLiteral("AT-1366"));
    w->showMaximized();
    ASSERT_TRUE(testing_support::settled());

    w->action(QStringLiteral("iserch"))->trigger();
    ASSERT_TRUE(maximised());
    auto* b = qobject_cast<records::RecordBrowserWindow*>(browser());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Text1->text(), "AT-1366");
    const QString screen = QStringLiteral("%1").arg(b->screen()->size().width());
    expect_filled(b->F1Book1[0], 1, 5, "browser_steady_" + screen);
    QTest::mouseClick(b->TabStrip1, Qt::LeftButton, {}, b->TabStrip1->tabRect(1).center());
    ASSERT_TRUE(testing_support::settled());
    expect_filled(b->F1Book1[1], 2, 8, "browser_transient_" + screen);  // the curve's columns

    // The main window's steady-state pane after 详细 loads the record.
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    b->SmartButton1[0]->click();
    ASSERT_TRUE(testing_support::settled());
    expect_filled(w->findChild<SheetView*>(QStringLiteral("F1Book1_3")), 1, 5, "main_steady_" + screen);
}

// Maximised on the screen as it is: a curve three times as wide as high
// shows so over the widened columns, while its page shows the record's
// curve drawn for paper, as the main window prints it; the
// steady-state print is a page per load step polled, each headed with its
// step and with its column headings, and the export carries the record's
// own column widths, not the screen's.
TEST_F(BrowserOnScreen, ACurveKeepsItsShapeAndWhatGoesOutIsTheRecords)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1366)
        GTEST_SKIP() << "measured on screens of 1366 x 768 and larger (WindowManager.OnScreen* in CTest)";
    NEED_POPPLER();
    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(testing_support::settled());
    const QColor blue(0, 0, 160);
    records::RecordBooks& books = w->records()->books;
    QImage curve(600, 200, QImage::Format_RGB32);
    curve.fill(blue);
    Workbook& tran = books.tran_book;
    while (const int id = tran.first_object(1)) tran.delete_object(1, id);
    tran.add_picture(1, curve, wb::Anchor{1, 0, 8, 12});
    for (int s = 1; s <= tran.sheet_count(); ++s) tran.set_print_flag(s, s == 1);
    for (int s = 1; s <= books.steady_book.sheet_count(); ++s) books.steady_book.set_print_flag(s, s == 1 || s == 6);
    save_as(QStringLiteral("SHAPE-1"));

    w->action(QStringLiteral("iserch"))->trigger();
    ASSERT_TRUE(maximised());
    auto* b = qobject_cast<records::RecordBrowserWindow*>(browser());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Text1->text(), "SHAPE-1");
    const QString screen = QStringLiteral("%1").arg(b->screen()->size().width());
    const auto print = [&] {
        const qsizetype before = pdf_probe::files(app().print_pdf_dir).size();
        dialogs_.clear();
        dialogs_.push(true);
        b->SmartButton1[2]->click();
        const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
        return pdfs.size() > before ? pdfs.back() : QString();
    };

    // 稳态数据: 打  印 and 导出稳态数据.
    const QString steady = print();
    ASSERT_FALSE(steady.isEmpty());
    ASSERT_EQ(pdf_probe::pages(steady), 2) << "a page for each load step polled";
    for (int p = 1; p <= 2; ++p) {
        const QString text = pdf_probe::text(steady, p);
        const QString step = books.steady_book.sheet_name(p == 1 ? 1 : 6).trimmed();
        EXPECT_TRUE(text.contains(QStringLiteral("负载:") + step)) << p;
        for (const char* heading : {"项目", "A相", "Σ"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << p << " " << heading;
    }
    chart_probe::save_shot(pdf_probe::page_image(steady, 1), "browser_steady_print_" + screen);
    if (xlsx_probe::have()) {
        Workbook own;
        QString error;
        ASSERT_TRUE(own.load(records::record_file(home(), "d", "SHAPE-1"), &error)) << qPrintable(error);
        const QString file = temp_path("steady.xlsx");
        dialogs_.clear();
        dialogs_.push(file);
        b->SmartButton1[1]->click();
        const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(file);
        ASSERT_EQ(sheets.size(), 11u);
        // 7 pixels a character, as an office program shows a width.
        for (int c = 1; c <= 5; ++c)
            EXPECT_NEAR(sheets[0].widths.value(c) * 7, own.col_width(1, c) / 15.0, 1.0) << "column " << c;
    }

    // 瞬态数据: the curve on the screen, then on paper.
    QTest::mouseClick(b->TabStrip1, Qt::LeftButton, {}, b->TabStrip1->tabRect(1).center());
    ASSERT_TRUE(testing_support::settled());
    SheetView* view = b->F1Book1[1];
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(view));
    const QRect in_window(view->mapTo(b, QPoint(0, 0)), view->size());
    const QImage shown = b->screen()->grabWindow(b->winId(), in_window.x(), in_window.y(), in_window.width(),
                                                 in_window.height()).toImage();
    chart_probe::save_shot(shown, "browser_curve_" + screen);
    const QRect on_screen = chart_probe::bounds_of(shown, blue, 30);
    ASSERT_FALSE(on_screen.isNull());
    EXPECT_NEAR(double(on_screen.width() + 1) / (on_screen.height() + 1), 3.0, 0.06)
        << on_screen.width() << "x" << on_screen.height();
    EXPECT_GT(on_screen.width(), view->width() / 3);

    const QString page = print();
    ASSERT_FALSE(page.isEmpty());
    ASSERT_EQ(pdf_probe::pages(page), 1);
    const QImage paper = pdf_probe::page_image(page, 1, 100);
    chart_probe::save_shot(paper, "browser_curve_print_" + screen);
    ASSERT_GT(paper.width(), paper.height()) << "landscape";
    EXPECT_LT(chart_probe::count_colour(paper, blue, 40), paper.width() * paper.height() / 1000)
        << "the curve drawn for paper, not the screen's picture";
    EXPECT_TRUE(pdf_probe::text(page, 1).contains(QStringLiteral("产品编号:SHAPE-1")));
}

// The transient book names its sheets with the short names of its tabs
// (突加U ... 突卸I): the browser's 瞬态数据 tabs show them whole on the
// screen, and its exported file keeps them; what goes on paper, and the
// main window's export composed in print_book, name each curve in full
// (突加电压 ...).
TEST_F(BrowserOnScreen, TransientTabsShowTheShortNamesAndPagesTheFullOnes)
{
    NEED_POPPLER();
    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(testing_support::settled());
    records::RecordBooks& books = w->records()->books;
    for (int s = 1; s <= books.tran_book.sheet_count(); ++s) books.tran_book.set_print_flag(s, s == 1);
    save_as(QStringLiteral("NAMES-1"));

    w->action(QStringLiteral("iserch"))->trigger();
    ASSERT_TRUE(maximised());
    auto* b = qobject_cast<records::RecordBrowserWindow*>(browser());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Text1->text(), "NAMES-1");
    QTest::mouseClick(b->TabStrip1, Qt::LeftButton, {}, b->TabStrip1->tabRect(1).center());
    ASSERT_TRUE(testing_support::settled());
    SheetView* view = b->F1Book1[1];
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(view));
    chart_probe::save_shot(view->grab().toImage(), QStringLiteral("browser_transient_tabs_%1").arg(b->screen()->size().width()));
    const QTabBar* tabs = view->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 8);
    const QRect bar(tabs->mapTo(b, QPoint(0, 0)), tabs->size());
    for (int i = 0; i < tabs->count(); ++i) {
        const QString want = QString::fromUtf8(records::kTranSheetNames[std::size_t(i)]);
        EXPECT_EQ(tabs->tabText(i), want);
        const QRect tab = tabs->tabRect(i);
        EXPECT_TRUE(tabs->rect().contains(tab)) << qPrintable(want) << " in view";
        EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(want)) << qPrintable(want) << " whole";
    }
    EXPECT_TRUE(b->rect().contains(bar)) << "the tabs within the window";

    // 打  印: the page names its curve in full.
    dialogs_.clear();
    dialogs_.push(true);
    b->SmartButton1[2]->click();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    ASSERT_EQ(pdf_probe::pages(pdfs[0]), 1);
    const QString page = pdf_probe::text(pdfs[0], 1);
    EXPECT_TRUE(page.contains(QStringLiteral("报表类型:突加电压"))) << qPrintable(page);
    EXPECT_FALSE(page.contains(QStringLiteral("突加U"))) << qPrintable(page);

    if (!xlsx_probe::have())
        GTEST_SKIP() << "unzip is not installed: the exported files' sheet names are not read back";
    // 导出瞬态数据: the record's book under its own names.
    const QString record = temp_path("transient.xlsx");
    dialogs_.clear();
    dialogs_.push(record);
    b->SmartButton1[1]->click();
    ASSERT_EQ(dialogs_.messages(), std::vector<QString>{"导出数据成功!"});
    QStringList names;
    for (const xlsx_probe::Sheet& sh : xlsx_probe::sheets(record)) names << sh.name;
    QStringList want;
    for (const char* n : records::kTranSheetNames) want << QString::fromUtf8(n);
    EXPECT_EQ(names, want);
    // The toolbar's 导出数据、曲线 of the main window: its pages' names.
    b->SmartButton1[3]->click();  // 返  回
    const QString composed = temp_path("composed");
    dialogs_.clear();
    dialogs_.push(composed);
    w->toolbar_button(8)->trigger();
    ASSERT_EQ(dialogs_.messages(), std::vector<QString>{"导出数据、曲线，成功！"});
    const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(composed + ".xlsx");
    ASSERT_GE(sheets.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sheets[i].name, QString::fromUtf8(records::kPrintSheetNames[i]));
}
