/*
 * Builds the same book on every call, using only Workbook's public calls, so tests can compare
 * books and rely on its exact values. Changing a value here means changing the tests that name it.
 */
#pragma once
// A small report book used by the workbook tests: two sheets with Chinese
// texts, numbers, widths, formats, a merge, page setup and two pictures.
#include "workbook/workbook.h"

#include <QImage>

namespace workbook_sample {

// Both sides must be at least 2, as the pixel at (1, 1) is set. That one odd pixel keeps the image
// from being a single flat colour.
inline QImage picture(QColor c, int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    img.setPixel(1, 1, qRgb(1, 2, 3));
    return img;
}

inline Workbook report_book()
{
    Workbook b;
    b.set_sheet_count(2);
    b.set_sheet_name(1, QStringLiteral("性能报表"));
    b.set_sheet_name(2, QStringLiteral("曲线"));
    b.set_text(1, 1, 1, QStringLiteral("性能报表"));
    b.set_text(1, 2, 1, QStringLiteral("δu%: 12.34"));
    // Has a quote, a backslash and a newline, which cannot stand as they are in a quoted text on
    // one line of the file.
    b.set_text(1, 3, 2, QStringLiteral("quote \" and \\ and\nnew line"));
    b.set_number(1, 4, 3, 230.456);
    b.set_number(2, 7, 8, -0.5);
    b.set_text(2, 40, 8, QStringLiteral("末行"));
    b.set_col_width(1, 1, 2500);
    b.set_col_width(1, 2, 1700);
    b.set_col_width(1, 3, 0);
    b.set_row_height(1, 1, 600);
    b.merge(1, {1, 1, 1, 8});
    wb::FormatPatch title;
    title.font_family = QStringLiteral("WenQuanYi Micro Hei");
    title.font_size = 16;
    title.bold = true;
    title.halign = wb::HAlign::Center;
    b.apply_format(1, {1, 1, 1, 8}, title);
    wb::FormatPatch body;
    body.borders(wb::Border::Thin);
    body.border_color = qRgb(0, 0, 128);
    body.number_pattern = QStringLiteral("######0.00");
    // Runs to the last row, far below the last filled cell.
    b.apply_format(1, {12, 1, wb::kMaxRow, 18}, body);
    b.set_row_heading(1, 10, QStringLiteral("召测"));
    b.set_col_heading(1, 2, QStringLiteral("名称"));
    wb::PageSetup p;
    p.paper = wb::PaperA4;
    p.landscape = true;
    p.footer = QStringLiteral("&12报表类型:X");
    p.header = QStringLiteral("A && B");
    p.margin_top = 0.5;
    b.set_page_setup(1, p);
    b.set_print_area(1, QStringLiteral("$a$1:$h$51"));
    b.add_row_break(1, 35);
    b.add_picture(1, picture(Qt::red), {1, 0, 8, 12});
    // Fractions place the picture inside cells, not only on their edges.
    b.add_picture(2, picture(Qt::blue, 20, 20), {0.5, 2.25, 3, 6});
    b.set_print_flag(1, true);
    b.set_print_flag(2, false);
    return b;
}

}  // namespace workbook_sample
