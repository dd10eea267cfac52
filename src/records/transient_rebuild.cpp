#include "records/transient_rebuild.h"

#include "platform/format.h"
#include "records/record_books.h"

#include <algorithm>

namespace records {

namespace {

double value(const Workbook& b, int r, int c)
{
    return fmt::leading_number(b.text(kDataSheet, r, c));
}

// One group of copies: `count` source rows from `from_row` of a data_book
// column onto the target rows from 13 of one column of a transient sheet.
struct Copy {
    int from_col, from_row, count, sheet, to_col;
};

// Voltage columns keep deviation, extreme and recovery in rows 10-13,
// 14-17 and 18-21; the frequency columns in rows 10, 11 and 15.
constexpr Copy kCopies[] = {
    {1, 10, 4, 1, 3}, {1, 14, 4, 1, 6}, {1, 18, 4, 1, 8},
    {2, 10, 1, 2, 3}, {2, 11, 1, 2, 6}, {2, 15, 1, 2, 8},
    {4, 10, 4, 4, 3}, {4, 14, 4, 4, 6}, {4, 18, 4, 4, 8},
    {5, 10, 1, 5, 3}, {5, 11, 1, 5, 6}, {5, 15, 1, 5, 8},
};

}  // namespace

TransientCurve transient_curve(const Workbook& data_book, int sheet)
{
    TransientCurve c;
    c.sheet = sheet;
    const bool removal = sheet > 3;
    const int n = fmt::stored_count(value(data_book, removal ? 2 : 1, 8), kMaxCurvePoints);
    c.rated = value(data_book, 1, sheet);
    double largest = 0;
    for (auto& curve : c.y)
        curve.reserve(std::size_t(n));
    for (int j = 1; j <= n; ++j) {
        for (int k = 0; k < 4; ++k)
            c.y[std::size_t(k)].push_back(value(data_book, 50 + 800 * k + j, sheet));
        largest = std::max(largest, c.y[0].back());
        c.labels << fmt::number(value(data_book, removal ? 800 + j : j, 7),
                                QStringLiteral("#0.0"));
    }
    if (c.rated != 0) {
        c.y_min = 0.65 * c.rated;
        c.y_max = 1.35 * c.rated;
    } else {
        c.y_min = 0;
        c.y_max = largest + 1;
    }
    return c;
}

void rebuild_transient_results(const Workbook& data_book, Workbook& tran_book,
                               Workbook& print_book)
{
    for (Workbook* b : {&tran_book, &print_book})
        for (const Copy& k : kCopies)
            for (int i = 0; i < k.count; ++i)
                b->set_text(k.sheet, 13 + i, k.to_col,
                            data_book.text(kDataSheet, k.from_row + i, k.from_col));
}

}  // namespace records
