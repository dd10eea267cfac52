// The steady-state and real-time prints as the user files them, at the
// window sizes of common screens: whatever widths the panes give their
// columns, each load step prints one page wide with its column headings and
// its name on the page, and the real-time print carries every column of the
// log, its headings on every page and a picture of the whole logged run.
// A print prints what was asked, whatever was printed before, and leaves
// the panes' tabs as the user had them.
#include "started_main.h"
#include "realtime/chart_page.h"
#include "realtime/install.h"
#include "realtime/rt_chart.h"
#include "perfreport/curve_print_picker.h"
#include "perfreport/install.h"
#include "records/record_session.h"
#include "workbook/pdf_probe.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class PrintPages : public StartedMainTest, public ::testing::WithParamInterface<QSize> {
protected:
    void install_more(MainWindow& main) override
    {
        realtime::install(main);
        perfreport::install(main);
    }
    void SetUp() override
    {
        StartedMainTest::SetUp();
        if (HasFatalFailure()) return;
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
        app().main_loaded = true;
        w->resize(GetParam());
        w->show();
        ASSERT_TRUE(testing_support::settled());
        dialogs_.clear();
    }
    records::RecordBooks& books() { return w->records()->books; }
    QString size_name() const
    {
        return QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    }
    QString last_pdf() const { return pdf_probe::files(app().print_pdf_dir).value(-1 + pdfs()); }
    int pdfs() const { return int(pdf_probe::files(app().print_pdf_dir).size()); }
    void menu(int item)
    {
        dialogs_.push(true);  // the print dialog: print
        w->findChild<QAction*>(QStringLiteral("ButtonMenu_%1").arg(item))->trigger();
    }
    // A run of the given seconds in the real-time chart and log: Ua 100 V
    // for the first three quarters, then 400 V.
    realtime::RtChart* log_run(int seconds)
    {
        auto* chart = w->findChild<realtime::RtChart*>(QStringLiteral("Pego1"));
        if (!chart) return nullptr;
        Workbook& log = books().rt_log;
        for (int i = 0; i < seconds; ++i) {
            const QString t = QStringLiteral("10:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
            realtime::ChartPoint y{};
            y.fill(450);
            y[0] = i < seconds * 3 / 4 ? 100 : 400;
            chart->append(t, y);
            log.set_text(1, i + 1, 1, t);
            for (int c = 2; c <= 10; ++c) log.set_text(1, i + 1, c, QString::number(y[std::size_t(c - 2)], 'f', 2));
        }
        books().tick_count = seconds;
        return chart;
    }
    // The transient pane's 打印曲线: the curve in view.
    void pane_curve_print()
    {
        dialogs_.push(true);
        w->findChild<QPushButton*>(QStringLiteral("CurtButton4_1"))->click();
    }
    // 打印 › 全部瞬态数据, the curves (picker boxes) ticked one a page;
    // none: the picker closed.
    void picked_curve_print(const std::vector<int>& ticked)
    {
        QTimer::singleShot(0, [ticked] {
            auto* picker = qobject_cast<perfreport::CurvePrintPicker*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            if (ticked.empty()) {
                picker->reject();
                return;
            }
            for (QCheckBox* box : picker->Check1) box->setChecked(false);
            for (int i : ticked) picker->Check1[std::size_t(i)]->click();
            picker->Command1->click();
        });
        menu(4);
    }
    // The tab in front of the group that holds the pane titled title.
    QString front_tab(const QString& title) const
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->tabText(i) == title) return tabs->tabText(tabs->currentIndex());
        return {};
    }
    void click_tab(const QString& title)
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->tabText(i) == title)
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(testing_support::settled());
    }
};

// Every heading of a steady sheet, and the load step's name.
void expect_steady_page(const QString& text, const QString& step, const QString& where)
{
    EXPECT_TRUE(text.contains(QStringLiteral("负载:") + step.trimmed())) << qPrintable(where);
    for (const char* heading : {"项目", "A相", "B相", "C相", "Σ"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << qPrintable(where) << " " << heading;
    EXPECT_TRUE(text.contains(QStringLiteral("388.12"))) << qPrintable(where);  // a phase value
    EXPECT_TRUE(text.contains(QStringLiteral("1160.00"))) << qPrintable(where);  // the Σ value
}

}  // namespace

TEST_P(PrintPages, SteadyStateDataOnePageWidePerLoadStep)
{
    NEED_POPPLER();
    Workbook& steady = books().steady_book;
    ASSERT_EQ(steady.sheet_count(), 11);
    for (int s = 1; s <= 11; ++s) {
        for (int c = 2; c <= 4; ++c) steady.set_text(s, 1, c, QStringLiteral("388.12"));
        steady.set_text(s, 4, 5, QStringLiteral("1160.00"));
    }
    // The pane's columns follow the window: wider at the larger size.
    const int shown_width = steady.col_width(1, 2);
    ASSERT_GT(shown_width, 1700) << "wider than the template's columns";

    menu(3);  // 打印 › 打印稳态数据
    ASSERT_EQ(pdfs(), 1);
    ASSERT_EQ(pdf_probe::pages(last_pdf()), 11) << qPrintable(size_name()) << " columns " << shown_width;
    for (int p = 1; p <= 11; ++p)
        expect_steady_page(pdf_probe::text(last_pdf(), p), steady.sheet_name(p),
                           QStringLiteral("%1 page %2").arg(size_name()).arg(p));
    chart_probe::save_shot(pdf_probe::page_image(last_pdf(), 1), "steady_print_" + size_name());

    // The pane's 打印数据: the load step shown, one page.
    steady.set_active_sheet(7);
    dialogs_.push(true);
    w->findChild<QPushButton*>(QStringLiteral("CurtButton4_5"))->click();
    ASSERT_EQ(pdfs(), 2);
    EXPECT_EQ(pdf_probe::pages(last_pdf()), 1) << qPrintable(size_name());
    expect_steady_page(pdf_probe::text(last_pdf(), 1), steady.sheet_name(7), size_name() + " pane");
    EXPECT_EQ(steady.col_width(1, 2), shown_width);  // the shown book is as it was
}

TEST_P(PrintPages, RealTimeCurveDataCarriesTheWholeRun)
{
    NEED_POPPLER();
    // A minute's run: Ua 100 V for 45 s, then 400 V; the view shows the
    // newest 20 points only.
    realtime::RtChart* chart = log_run(60);
    ASSERT_NE(chart, nullptr);
    for (int k = 1; k < realtime::kChartSubsets; ++k) chart->set_subset_visible(k, false);
    ASSERT_EQ(chart->points_in_view(), 20);

    menu(5);  // 打印 › 实时曲线数据
    ASSERT_EQ(pdfs(), 1);
    const QString pdf = last_pdf();
    const int pages = pdf_probe::pages(pdf);
    EXPECT_EQ(pages, 2) << qPrintable(size_name());
    // Every column on the first page, and the headings again on the next.
    const QString first = pdf_probe::text(pdf, 1);
    for (const char* heading : {"时间", "Ua(V)", "P(kW)", "CosФ", "F(Hz)"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_TRUE(first.contains(QStringLiteral("10:00:00")));
    for (int p = 2; p <= pages; ++p) {
        const QString text = pdf_probe::text(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("CosФ")) && text.contains(QStringLiteral("F(Hz)"))) << p;
    }
    EXPECT_TRUE(pdf_probe::text(pdf).contains(QStringLiteral("10:00:59")));
    EXPECT_EQ(pdf_probe::images(pdf, 1), 1);
    chart_probe::save_shot(pdf_probe::page_image(pdf, 1), "rt_print_" + size_name());

    // The picture is the whole run: the 100 V stretch lies in the lower part
    // of the plot (the view alone shows 400 V only), over most of its width.
    const Workbook& pb = books().print_book;
    ASSERT_EQ(pb.pictures(realtime::kChartSheet).size(), 1u);
    const QImage pic = pb.pictures(realtime::kChartSheet)[0].image;
    chart_probe::save_shot(pic, "rt_picture_" + size_name());
    const QRect low(0, pic.height() * 3 / 5, pic.width(), pic.height() * 3 / 10);
    const int x0 = pic.width() / 6, x1 = pic.width() / 2;
    EXPECT_GT(chart_probe::columns_with(pic.copy(low), QColor(255, 255, 0), x0, x1, 60), (x1 - x0) * 8 / 10);
    EXPECT_EQ(chart->points_in_view(), 20);  // the view stays as it was
}

// Once the real-time chart and log were printed, the curve prints carry
// their curves and nothing of the run: the pane's 打印曲线 one page as
// before, three picked curves three pages.
TEST_P(PrintPages, CurvePrintsAfterTheRealTimePrintCarryTheirCurvesOnly)
{
    NEED_POPPLER();
    ASSERT_NE(log_run(90), nullptr);
    const auto expect_curves = [&](const std::vector<const char*>& curves, const char* when) {
        const QString pdf = last_pdf();
        ASSERT_EQ(pdf_probe::pages(pdf), int(curves.size())) << when << " " << qPrintable(size_name());
        for (int p = 1; p <= int(curves.size()); ++p) {
            const QString text = pdf_probe::text(pdf, p);
            EXPECT_TRUE(text.contains(QStringLiteral("报表类型:") + QString::fromUtf8(curves[std::size_t(p - 1)])))
                << when << " page " << p;
            EXPECT_FALSE(text.contains(QStringLiteral("10:00:00")) || text.contains(QStringLiteral("Ua(V)")))
                << when << " page " << p << " carries the real-time log";
            chart_probe::save_shot(pdf_probe::page_image(pdf, p), QStringLiteral("curve_print_%1_%2_%3").arg(size_name()).arg(pdfs()).arg(p));
        }
    };
    pane_curve_print();
    ASSERT_EQ(pdfs(), 1);
    expect_curves({"突加电压"}, "the pane's print before");

    menu(5);  // 打印 › 实时曲线数据
    ASSERT_EQ(pdfs(), 2);
    ASSERT_GE(pdf_probe::pages(last_pdf()), 2);
    ASSERT_TRUE(pdf_probe::text(last_pdf(), 1).contains(QStringLiteral("10:00:00")));

    pane_curve_print();
    ASSERT_EQ(pdfs(), 3);
    expect_curves({"突加电压"}, "the pane's print after");
    picked_curve_print({0, 2, 4});
    ASSERT_EQ(pdfs(), 4);
    expect_curves({"突加电压", "突加电流", "突卸频率"}, "three picked curves after");
    menu(5);
    pane_curve_print();
    ASSERT_EQ(pdfs(), 6);
    expect_curves({"突加电压"}, "the pane's print after a second real-time print");
}

// The prints that bring their pane forward give the tab group back the tab
// the user had in front, so the next click lands where it did.
TEST_P(PrintPages, PanePrintsLeaveTheTabInFront)
{
    ASSERT_NE(log_run(10), nullptr);
    click_tab(QStringLiteral("虚拟仪器"));
    ASSERT_EQ(front_tab(QStringLiteral("实时曲线")).toStdString(), "虚拟仪器");
    const struct {
        int item;
        const char* pane;
    } rows[] = {{5, "实时曲线"}, {3, "稳态数据"}, {4, "瞬态数据"}};
    for (const auto& row : rows) {
        if (row.item == 4)
            picked_curve_print({});  // the picker closed: nothing printed
        else
            menu(row.item);
        ASSERT_TRUE(testing_support::settled());
        EXPECT_EQ(front_tab(QString::fromUtf8(row.pane)).toStdString(), "虚拟仪器")
            << row.item << " " << qPrintable(size_name());
        EXPECT_FALSE(w->pane(5)->visibleRegion().isEmpty()) << row.item;
        EXPECT_TRUE(w->pane(4)->visibleRegion().isEmpty()) << row.item;
    }
    EXPECT_EQ(pdfs(), 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, PrintPages, ::testing::Values(QSize(1358, 700), QSize(1920, 1010)),
                         [](const auto& info) {
                             return "w" + std::to_string(info.param.width());
                         });
