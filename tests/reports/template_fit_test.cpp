// Every label of the shipped templates fits its cell in the font the sheet
// draws it with: the row is as tall as the text, and the text is no wider
// than its cell, its merge, or (left-aligned) the empty cells it runs on over.
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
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

class TemplateFit : public ::testing::TestWithParam<const char*> {};

TEST_P(TemplateFit, LabelsFitTheirCells)
{
    wb::Workbook book;
    QString error;
    ASSERT_TRUE(book.load(QDir(factory_dir()).filePath(QString::fromUtf8(GetParam())), &error))
        << qPrintable(error);
    for (int s = 1; s <= book.sheet_count(); ++s) {
        const int rows = book.last_row(s), cols = book.last_col(s);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const QString t = book.text(s, r, c);
                if (t.isEmpty()) continue;
                const auto m = book.merge_at(s, r, c);
                if (m && (m->r1 != r || m->c1 != c)) continue;
                const wb::CellRange span = m ? *m : wb::CellRange{r, c, r, c};
                const wb::CellFormat f = book.format(s, r, c);
                double w = 0, h = 0;
                int c2 = span.c2;
                const bool left = f.halign == wb::HAlign::Left || f.halign == wb::HAlign::General;
                if (!m && left && !f.wrap)
                    while (c2 < cols + 8 && book.text(s, r, c2 + 1).isEmpty()
                           && !book.merge_at(s, r, c2 + 1))
                        ++c2;
                for (int k = span.c1; k <= c2; ++k) w += px(book.col_width(s, k));
                for (int k = span.r1; k <= span.r2; ++k) h += px(book.row_height(s, k));
                const QFontMetricsF fm(font_of(f));
                const QString where = QStringLiteral("%1 sheet %2 R%3C%4 \"%5\"")
                                          .arg(QString::fromUtf8(GetParam())).arg(s).arg(r).arg(c).arg(t);
                if (!f.wrap)
                    EXPECT_LE(fm.horizontalAdvance(t) + 4, w) << qPrintable(where);
                EXPECT_LE(fm.height(), h) << qPrintable(where);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateFit,
                         ::testing::Values("bg.vts", "bge.vts", "vcc.vts", "vcc1.vts", "vxj.vts",
                                           "vxj1.vts", "bl.vts", "jdcx.vts", "JT.VTS", "JT1.VTS",
                                           "save.vts"),
                         [](const auto& info) { return "t" + std::to_string(info.index); });

}  // namespace
