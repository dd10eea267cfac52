// Every label of the shipped templates fits its cell in the font the sheet
// draws it with: the row is as tall as the text, and the text no wider than
// the cell. The performance reports are checked filled, as the user meets
// them: each label inside its own cell (or the merge it heads), whatever
// the values beside it, and every value the fill writes in a cell of its
// own, never on a label or under a merge.
#include "perfreport/sheets.h"
#include "platform/app_state.h"
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <cctype>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

QFont font_of(const wb::CellFormat& f)
{
    // As the sheet paints a cell.
    QFont font;
    if (!f.font_family.isEmpty()) font.setFamily(f.font_family);
    font.setPointSizeF(f.font_size > 0 ? f.font_size : 10.0);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Twips to the pixels of a 96 dpi screen, where the fonts are measured.
double px(int twips) { return twips / 15.0; }

// The performance report filled with a value in every source cell.
void fill_performance_report(wb::Workbook& report)
{
    wb::Workbook steady, tran;
    steady.set_sheet_count(11);
    for (int s = 1; s <= 11; ++s)
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 5; ++c) steady.set_text(s, r, c, QStringLiteral("388.88"));
    tran.set_sheet_count(8);
    for (int s = 1; s <= 8; ++s)
        for (int r = 13; r <= 16; ++r)
            for (int c = 1; c <= 8; ++c) tran.set_text(s, r, c, QStringLiteral("12.34"));
    perfreport::ReportSources src;
    src.steady = &steady;
    src.tran = &tran;
    src.title = QStringLiteral("测试");
    src.param = [](int k) { return QStringLiteral("v%1").arg(k); };
    const float voltage = app().rated_voltage, frequency = app().rated_frequency;
    app().rated_voltage = 380;
    app().rated_frequency = 50;
    perfreport::fill_report(report, src);
    app().rated_voltage = voltage;
    app().rated_frequency = frequency;
}

struct Template {
    const char* file;
    bool performance_report;
};

class TemplateFit : public ::testing::TestWithParam<Template> {};

TEST_P(TemplateFit, LabelsFitTheirOwnCells)
{
    const Template t = GetParam();
    wb::Workbook labels;
    QString error;
    ASSERT_TRUE(labels.load(QDir(factory_dir()).filePath(QString::fromUtf8(t.file)), &error))
        << qPrintable(error);
    wb::Workbook book = labels;
    if (t.performance_report) fill_performance_report(book);
    for (int s = 1; s <= book.sheet_count(); ++s) {
        const int rows = std::max(book.last_row(s), labels.last_row(s));
        const int cols = std::max(book.last_col(s), labels.last_col(s));
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const QString label = labels.text(s, r, c), shown = book.text(s, r, c);
                const auto m = book.merge_at(s, r, c);
                const QString where = QStringLiteral("%1 sheet %2 R%3C%4 \"%5\"")
                                          .arg(QString::fromUtf8(t.file)).arg(s).arg(r).arg(c)
                                          .arg(label.isEmpty() ? shown : label);
                if (shown != label) {
                    // A value of the fill: in a cell of its own, not over a label.
                    EXPECT_TRUE(label.isEmpty()) << qPrintable(where) << " overwritten by " << qPrintable(shown);
                    EXPECT_FALSE(m && (m->r1 != r || m->c1 != c)) << qPrintable(where) << " hidden under a merge";
                    continue;
                }
                if (label.isEmpty() || (m && (m->r1 != r || m->c1 != c))) continue;
                const wb::CellRange span = m ? *m : wb::CellRange{r, c, r, c};
                const wb::CellFormat f = book.format(s, r, c);
                double w = 0, h = 0;
                int c2 = span.c2;
                // The sheets that other windows fill are checked unfilled:
                // there a left-aligned label may still run over the empty
                // cells beside it.
                const bool left = f.halign == wb::HAlign::Left || f.halign == wb::HAlign::General;
                if (!t.performance_report && !m && left && !f.wrap)
                    while (c2 < cols + 8 && book.text(s, r, c2 + 1).isEmpty() && !book.merge_at(s, r, c2 + 1))
                        ++c2;
                for (int k = span.c1; k <= c2; ++k) w += px(book.col_width(s, k));
                for (int k = span.r1; k <= span.r2; ++k) h += px(book.row_height(s, k));
                const QFontMetricsF fm(font_of(f));
                if (!f.wrap)
                    EXPECT_LE(fm.horizontalAdvance(label) + 4, w) << qPrintable(where);
                EXPECT_LE(fm.height(), h) << qPrintable(where);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateFit,
                         ::testing::Values(Template{"bg.vts", true}, Template{"bge.vts", true},
                                           Template{"vcc.vts", false}, Template{"vcc1.vts", false},
                                           Template{"vxj.vts", false}, Template{"vxj1.vts", false},
                                           Template{"bl.vts", false}, Template{"jdcx.vts", false},
                                           Template{"JT.VTS", false}, Template{"JT1.VTS", false},
                                           Template{"save.vts", false}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
