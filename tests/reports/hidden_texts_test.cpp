// No factory workbook holds a text inside a merged range other than in the
// range's top left cell: only that cell shows, on the screen, on paper and
// in an exported file, so any other would be a heading the user never sees.
// The report windows that fill those sheets show their headings.
#include "report_fixture.h"
#include "reports/parallel_run_window.h"
#include "reports/patrol_report_window.h"
#include "support/fixtures.h"
#include "widgets/chart_probe.h"
#include "workbook/workbook.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

TEST(FactoryWorkbooks, NoTextHidesInsideAMerge)
{
    QDirIterator files(factory_dir(), QDir::Files, QDirIterator::Subdirectories);
    int books = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        if (!file.endsWith(QLatin1String(".vts"), Qt::CaseInsensitive)) continue;
        wb::Workbook book;
        QString error;
        ASSERT_TRUE(book.load(file, &error)) << qPrintable(error);
        ++books;
        const QString name = QDir(factory_dir()).relativeFilePath(file);
        for (int s = 1; s <= book.sheet_count(); ++s)
            for (const wb::CellRange& m : book.merges(s))
                for (int r = m.r1; r <= m.r2; ++r)
                    for (int c = m.c1; c <= m.c2; ++c) {
                        if (r == m.r1 && c == m.c1) continue;
                        EXPECT_TRUE(book.entry(s, r, c).isEmpty())
                            << qPrintable(name) << " sheet \"" << qPrintable(book.sheet_name(s)) << "\" "
                            << qPrintable(wb::to_a1({r, c, r, c})) << " \"" << qPrintable(book.entry(s, r, c))
                            << "\" hidden inside the merge " << qPrintable(wb::to_a1(m));
                    }
    }
    // Every template and the main window's own books were looked at.
    EXPECT_GE(books, 15);
}

}  // namespace

namespace {

// The continuous-run and parallel-run windows show the headings of their
// number and time columns: the merged cells they head hold ink, not only
// their borders.

int ink_inside(SheetView* v, const wb::CellRange& m)
{
    const QImage shown = v->grab().toImage();
    const QRect cell =
        v->cell_rect(m.r1, m.c1).united(v->cell_rect(m.r2, m.c2)).adjusted(3, 3, -3, -3).intersected(shown.rect());
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) ink += qGray(shown.pixel(x, y)) < 128;
    return ink;
}

void expect_headings(QWidget& w, SheetView* view, const Workbook& b, const QString& name)
{
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int s = b.active_sheet();
    const std::pair<int, const char*> headings[] = {{1, "序号"}, {2, "时间"}};
    for (const auto& [col, text] : headings) {
        const auto m = b.merge_at(s, 10, col);
        ASSERT_TRUE(m.has_value()) << qPrintable(name);
        EXPECT_EQ(b.text(s, m->r1, m->c1), QString::fromUtf8(text)) << qPrintable(name);
        EXPECT_GT(ink_inside(view, *m), 20) << qPrintable(name) << " " << text << " not drawn";
    }
    chart_probe::save_shot(view->grab().toImage(), QStringLiteral("headings_%1").arg(name));
}

}  // namespace

TEST_F(ReportSimTest, NumberAndTimeHeadingsShowOnTheReportSheets)
{
    for (const bool single : {false, true}) {
        reports::PatrolReportWindow w(host_);
        w.set_choice(0, single);
        activate(w);
        expect_headings(w, w.F1Book1, w.book(), single ? QStringLiteral("continuous_single")
                                                       : QStringLiteral("continuous"));
    }
    reports::ParallelRunWindow p(host_);
    activate(p);
    expect_headings(p, p.F1Book1, p.book(), QStringLiteral("parallel"));
}
