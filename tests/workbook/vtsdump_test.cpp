/*
 * Runs the vtsdump program as a separate process on files saved to a temporary folder, and checks
 * its exit code, its output and its error text. The good file is a saved sample book, whose output
 * must match what the dump function gives for the same book in memory. The bad runs use a cut-off
 * file and no file at all.
 */
#include "workbook/workbook.h"
#include "support/fixtures.h"
#include "vtsdump/vtsdump.h"
#include "workbook_sample.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int rc;
    QString out, err;
};

// A program that does not start or is not done within 30 seconds gives -1, a code no test here
// expects, so either one shows up as a failure.
ToolRun run_vtsdump(const QStringList& args)
{
    QProcess p;
    p.start(QDir(testing_support::bin_dir()).filePath("vtsdump"), args);
    if (!p.waitForFinished(30000)) return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(WorkbookVtsdump, ShowsTheSavedCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bg.vts");
    const Workbook book = workbook_sample::report_book();
    ASSERT_TRUE(book.save(path));
    const ToolRun r = run_vtsdump({path});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, vtsdump::dump(book));
    // Every cell of the book, as its reference and value.
    int cells = 0;
    for (int s = 1; s <= book.sheet_count(); ++s)
        for (int row = 1; row <= book.last_row(s); ++row)
            for (int c = 1; c <= book.last_col(s); ++c) {
                if (book.entry(s, row, c).isEmpty()) continue;
                ++cells;
                const QString ref = wb::column_letters(c) + QString::number(row);
                // Numbers stand bare in the dump and texts stand in quotes.
                const QString value = book.is_number(s, row, c) ? book.entry(s, row, c)
                                                                : '"' + book.entry(s, row, c) + '"';
                // A text with a newline or a quote is counted but not searched for, as its plain
                // form need not be what the dump prints.
                if (!book.entry(s, row, c).contains('\n') && !book.entry(s, row, c).contains('"'))
                    EXPECT_TRUE(r.out.contains("  " + ref + " " + value + "\n") ||
                                r.out.contains("  " + ref + " " + value + "  shown"))
                        << ref.toStdString();
            }
    // Four filled cells on sheet 1 and two on sheet 2.
    EXPECT_EQ(cells, 6);
    EXPECT_TRUE(r.out.contains(QStringLiteral("sheet 1 \"性能报表\" print=1")));
    EXPECT_TRUE(r.out.contains("widths A=2500 B=1700 C=0"));
    EXPECT_TRUE(r.out.contains("merge A1:H1"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("footer \"&12报表类型:X\"")));
    EXPECT_TRUE(r.out.contains("object 1 picture 40x30 at (1, 0)-(8, 12)"));
    EXPECT_TRUE(r.out.contains("object 1 picture 20x20"));
}

TEST(WorkbookVtsdump, ReportsDamagedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.vts");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has no end line.
    f.write("vts 1\nsheet \"a\"\nA1 1\n");
    f.close();
    const ToolRun r = run_vtsdump({path});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("truncated")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(run_vtsdump({}).rc, 2);
}
