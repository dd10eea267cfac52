#include "perfreport/curve_print_picker.h"

#include "platform/app_state.h"
#include "workbook/sheet_print.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace perfreport {

namespace {

constexpr int kBlockRows = 16, kBlockCols = 8, kBlockStep = 17;

// One curve's block at block row k, column block c.
void place(Workbook& out, const Workbook& print_book, int sheet, int k, int c)
{
    const int row = kBlockStep * k + 1, col = kBlockCols * c + 1;
    out.copy_range(print_book, sheet, {1, 1, kBlockRows, kBlockCols}, 1, row, col);
    // The block keeps the curve sheet's sizes: the picture's rows are taller
    // than a plain row, and the pages are laid out for them.
    for (int r = 1; r <= kBlockRows; ++r) out.set_row_height(1, row + r - 1, print_book.row_height(sheet, r));
    for (int c = 1; c <= kBlockCols; ++c) out.set_col_width(1, col + c - 1, print_book.col_width(sheet, c));
    // The sheet's curve picture is its first: a redrawn chart gets a new
    // id, so the id is read, not assumed.
    const auto& pics = print_book.pictures(sheet);
    if (!pics.empty())
        out.copy_picture(print_book, sheet, pics.front().id, 1,
                         wb::range_anchor({row, col + 1, row + 11, col + kBlockCols - 1}));
    // Beside its picture, the name of the curve: several share a page.
    const wb::CellRange caption{row, col, row + 11, col};
    out.set_text(1, row, col, print_book.sheet_name(sheet));
    out.merge(1, caption);
    wb::FormatPatch look;
    look.bold = true;
    look.wrap = true;
    look.halign = wb::HAlign::Center;
    look.valign = wb::VAlign::Center;
    out.apply_format(1, caption, look);
}

}  // namespace

Composition compose_curves(const Workbook& print_book, const std::array<bool, 8>& ticked,
                           PerPage layout)
{
    Composition out;
    Workbook& b = out.book;
    int k = 0;
    if (layout == PerPage::One) {
        for (int i = 0; i < 6; ++i)
            if (ticked[i]) out.mask |= 1 << i;
    } else if (layout == PerPage::Two) {
        for (int i = 0; i < 6; ++i) {
            if (!ticked[i]) continue;
            place(b, print_book, i + 1, k, 0);
            ++k;
            if (k % 2 == 0) b.add_row_break(1, kBlockStep * k + 1);
        }
    } else {
        int c = 0;
        for (int i = 0; i < 6; ++i) {
            if (!ticked[i]) continue;
            place(b, print_book, i + 1, k, c);
            if (c == 1) ++k;
            c = 1 - c;
        }
        if (c == 1) ++k;
    }
    if (layout != PerPage::One) {
        // Two per page: one column at 70 % on an upright page; four: two
        // columns at 53 % across the page; six: two columns shrunk to one
        // page across. Centred on the page.
        wb::PageSetup ps = b.page_setup(1);
        ps.fit_to_page = layout == PerPage::Six;
        if (layout == PerPage::Two) ps.scale = 70;
        if (layout == PerPage::Four) ps.scale = 53;
        ps.landscape = layout != PerPage::Two;
        ps.center_h = true;
        b.set_page_setup(1, ps);
        const QString last_col = layout == PerPage::Two ? QStringLiteral("h") : QStringLiteral("p");
        b.set_print_area(1, QStringLiteral("$a$1:$%1$%2").arg(last_col).arg(kBlockStep * k));
        // With nothing composed (only harmonics ticked) there is nothing to
        // print and nothing to ask.
        out.print = k > 0;
    }
    out.block_rows = k;
    if (ticked[6]) out.mask |= 64;
    if (ticked[7]) out.mask |= 128;
    return out;
}

CurvePrintPicker::CurvePrintPicker(const Workbook& print_book, QWidget* parent)
    : QDialog(parent), print_book_(print_book)
{
    setObjectName(QStringLiteral("prm_prn"));
    setWindowTitle(QStringLiteral("打印选择"));
    auto* v = new QVBoxLayout(this);
    const char* captions[8] = {"突加电压", "突加频率", "突加电流", "突卸电压",
                               "突卸频率", "突卸电流", "电压谐波", "电流谐波"};
    auto* sudden = new QGroupBox(QStringLiteral("突加突卸"), this);
    auto* g = new QGridLayout(sudden);
    for (int i = 0; i < 8; ++i) {
        Check1[i] = new QCheckBox(QString::fromUtf8(captions[i]), i < 6 ? static_cast<QWidget*>(sudden) : this);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        if (i < 6) g->addWidget(Check1[i], i % 3, i / 3);
    }
    v->addWidget(sudden);
    v->addWidget(Check1[6]);
    v->addWidget(Check1[7]);
    auto* shrink = new QGroupBox(QStringLiteral("缩印"), this);
    auto* sv = new QVBoxLayout(shrink);
    const char* options[4] = {"一页一版", "一页二版", "一页四版", "一页六版"};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(options[i]), shrink);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        sv->addWidget(Option1[i]);
    }
    Option1[0]->setChecked(true);
    v->addWidget(shrink);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    v->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, &CurvePrintPicker::Command1_Click);
}

void CurvePrintPicker::Command1_Click()
{
    std::array<bool, 8> ticked{};
    for (int i = 0; i < 8; ++i) ticked[i] = Check1[i]->isChecked();
    PerPage layout = PerPage::One;
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked()) layout = PerPage(i);
    Composition c = compose_curves(print_book_, ticked, layout);
    mask_ = c.mask;
    if (c.print) {
        // A print that fails says why in a box of its own; the dialog closes
        // all the same, with the mask of the curves left to the toolbar.
        auto printer = wb::make_printer(app().print_pdf_dir);
        wb::print_sheets_with_dialog(dialogs(), c.book, *printer, wb::PrintWhich::Active);
    }
    accept();
}

}  // namespace perfreport
