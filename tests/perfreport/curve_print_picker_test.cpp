/*
 * Tests how ticked curves become either one composed sheet or a mask of sheets left to print one
 * by one. A small synthetic book numbers its sheets in their text, so a copied cell tells which
 * curve it came from. The layout test checks compose_curves directly; the dialog test then drives
 * the picker's boxes and buttons and checks the recorded mask and the PDF.
 */
#include "perfreport/curve_print_picker.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

Workbook curve_book()
{
    Workbook b;
    b.set_sheet_count(8);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int s = 1; s <= 8; ++s) {
        b.set_sheet_name(s, QStringLiteral("curve sheet %1").arg(s));
        b.set_text(s, 13, 1, QStringLiteral("curve %1").arg(s));
        b.set_text(s, 16, 8, QStringLiteral("end %1").arg(s));
        b.add_picture(s, img, wb::range_anchor({1, 2, 12, 8}));
    }
    return b;
}

// Index i stands for sheet i + 1 and must be 0 to 7, the bounds of the array.
std::array<bool, 8> ticks(std::initializer_list<int> on)
{
    std::array<bool, 8> t{};
    for (int i : on) t[i] = true;
    return t;
}

}  // namespace

TEST(Picker, Layouts)
{
    const Workbook pb = curve_book();
    Composition one = compose_curves(pb, ticks({0, 4}), PerPage::One);
    // Bits 0 and 4: 1 + 16.
    EXPECT_EQ(one.mask, 17);
    EXPECT_FALSE(one.print);

    Composition two = compose_curves(pb, ticks({0, 2, 3}), PerPage::Two);
    EXPECT_EQ(two.book.text(1, 13, 1), "curve 1");
    // Blocks are 17 rows apart, so row 13 of the second and third curves lands on 30 and 47. The
    // unticked sheet 2 leaves no gap.
    EXPECT_EQ(two.book.text(1, 30, 1), "curve 3");
    EXPECT_EQ(two.book.text(1, 47, 1), "curve 4");
    // Each picture has its curve's name beside it, over the picture's rows.
    EXPECT_EQ(two.book.text(1, 1, 1), "curve sheet 1");
    EXPECT_EQ(two.book.text(1, 18, 1), "curve sheet 3");
    EXPECT_EQ(two.book.text(1, 35, 1), "curve sheet 4");
    EXPECT_EQ(two.book.merge_at(1, 40, 1), (wb::CellRange{35, 1, 46, 1}));
    EXPECT_EQ(two.book.text(1, 50, 8), "end 4");
    EXPECT_EQ(two.book.row_breaks(1), std::vector<int>{35});
    EXPECT_EQ(two.book.print_area(1), "$a$1:$h$51");
    EXPECT_EQ(two.book.page_setup(1).scale, 70);
    ASSERT_EQ(two.book.pictures(1).size(), 3u);
    EXPECT_EQ(two.book.pictures(1)[2].anchor, wb::range_anchor({35, 2, 46, 8}));
    EXPECT_EQ(two.mask, 0);

    Composition four = compose_curves(pb, ticks({0, 1, 5, 7}), PerPage::Four);
    // With four a page the blocks pair up side by side: the second curve moves 8 columns right,
    // from 1 to 9, and the third goes 17 rows down.
    EXPECT_EQ(four.book.text(1, 13, 9), "curve 2");
    EXPECT_EQ(four.book.text(1, 30, 1), "curve 6");
    EXPECT_EQ(four.book.text(1, 1, 9), "curve sheet 2");
    EXPECT_EQ(four.book.text(1, 18, 1), "curve sheet 6");
    EXPECT_EQ(four.book.merge_at(1, 1, 9), (wb::CellRange{1, 9, 12, 9}));
    EXPECT_EQ(four.block_rows, 2);
    EXPECT_EQ(four.book.print_area(1), "$a$1:$p$34");
    EXPECT_TRUE(four.book.row_breaks(1).empty());
    // Sheet 8 is not composed but stays in the mask as bit 7.
    EXPECT_EQ(four.mask, 128);

    Composition six = compose_curves(pb, ticks({0, 1, 2, 3, 4, 5}), PerPage::Six);
    EXPECT_EQ(six.book.print_area(1), "$a$1:$p$51");
    EXPECT_TRUE(six.book.page_setup(1).fit_to_page);

    Composition harm = compose_curves(pb, ticks({6}), PerPage::Four);
    // No curve is composed, so there are 0 block rows and the area ends at row 0.
    EXPECT_EQ(harm.book.print_area(1), "$a$1:$p$0");
    EXPECT_EQ(harm.mask, 64);
}

class PickerDialog : public HomeTest {};

TEST_F(PickerDialog, OkRecordsMaskAndComposedPrints)
{
    const Workbook pb = curve_book();
    {
        CurvePrintPicker d(pb);
        d.Check1[3]->setChecked(true);
        d.reject();  // the close box: nothing recorded
        EXPECT_EQ(d.curve_print_mask(), 0);
    }
    CurvePrintPicker d(pb);
    d.Check1[0]->setChecked(true);
    d.Check1[6]->setChecked(true);
    d.Command1->click();
    EXPECT_EQ(d.curve_print_mask(), 65);
    EXPECT_EQ(dialogs_.shown().size(), 0u);

    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    CurvePrintPicker d2(pb);
    d2.Check1[0]->setChecked(true);
    d2.Check1[1]->setChecked(true);
    d2.Option1[1]->setChecked(true);
    // This layout prints during the click, so the dialog's answer has to be waiting.
    dialogs_.push(true);
    d2.Command1->click();
    EXPECT_EQ(d2.curve_print_mask(), 0);
    EXPECT_EQ(QDir(app().print_pdf_dir).entryList({"*.pdf"}).size(), 1);
}
