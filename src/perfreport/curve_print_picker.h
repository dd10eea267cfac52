#pragma once
// 打印选择 window, object name prm_prn
// The curve-print picker "打印选择": which curves to print and how many on
// a page. One per page only records the ticked curves in the mask (the
// caller prints them through the curve sheet print); two, four or six per
// page compose the ticked sudden-load curves into a book of their own and
// print it. The harmonics always go to the mask.
#include "workbook/workbook.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QRadioButton;
class QPushButton;

namespace perfreport {

enum class PerPage { One = 0, Two = 1, Four = 2, Six = 3 };

struct Composition {
    Workbook book;       // sheet 1: the curve blocks (16 x 8 cells, every 17 rows)
    int mask = 0;        // curve_print_mask: bit i = curve sheet i + 1
    bool print = false;  // the book is to be printed
    int block_rows = 0;  // k: the used block rows
};

// Composes from print_book's sheets 1-6 (rows 1-16, columns 1-8 and
// picture 1 of each) with its print area and print settings.
Composition compose_curves(const Workbook& print_book, const std::array<bool, 8>& ticked,
                           PerPage layout);

class CurvePrintPicker : public QDialog {
    Q_OBJECT
public:
    explicit CurvePrintPicker(const Workbook& print_book, QWidget* parent = nullptr);

    void Command1_Click();  // OK
    int curve_print_mask() const { return mask_; }

    std::array<QCheckBox*, 8> Check1{};
    std::array<QRadioButton*, 4> Option1{};
    QPushButton* Command1 = nullptr;

private:
    const Workbook& print_book_;
    int mask_ = 0;
};

}  // namespace perfreport
