#pragma once
// The automatic-test plan: the load bank's 24 output ratings, the rated load,
// the five load levels (25 % .. 110 %) with the outputs chosen for them, the
// tests ticked per load step and the five display-scheme names. The plan is
// kept in rows 2001-2024, columns 1-6 of the active sheet of "save.vts" and
// copied onto the data book's plan sheet; it is stored and edited, never run.
#include "workbook/workbook.h"

#include <QString>
#include <QStringList>
#include <array>

namespace testcontrol {

constexpr int kOutputs = 24;
constexpr int kLevels = 5;
constexpr int kPlanNodes = 57;  // tree nodes 1..57
constexpr std::array<double, kLevels> kLevelFactor{0.25, 0.5, 0.75, 1.0, 1.1};

struct PlanForm {
    std::array<double, kOutputs> ratings{};     // PVNumeric1(j), kW
    std::array<QString, 5> names;               // Text1(0..4)
    QString rated_text;                         // Text1(5)
    std::array<QString, kLevels> set_caption;   // Label4(2k)
    std::array<QString, kLevels> actual_caption;// Label4(2k+1)
    std::array<bool, kLevels * kOutputs> matrix{};  // Check1(24k + j)
    std::array<bool, kPlanNodes + 1> ticks{};   // Tree1 node n at [n]

    PlanForm();
    bool box(int k, int j) const { return matrix[24 * k + j]; }
    // The level's sum of ticked ratings (what the box click handler shows).
    double level_sum(int k) const;
};

// The rated load's text is refused when its number is one a float cannot
// hold: the reason naming the field ("额定负载“1e400”超出数值范围…"), empty
// when it may be used. A text without a number counts as 0 (not refused here).
QString rated_load_problem(const PlanForm& f);

// "重新核算": for each level, the highest-numbered outputs that still fit
// the rest of its set value. false (and the message) when the rated load is
// 0; every box is unticked first either way, and a level that had a box
// ticked then shows 0 as its actual value. A rated load refused by
// rated_load_problem is false with its message, and nothing changes.
bool load_calc(PlanForm& f);

// Opening: the plan read back from the book's active sheet; the matrix is
// rebuilt from each level's stored total by the same selection rule.
PlanForm read_plan(const Workbook& book, const QStringList& scheme_names);

// A node ticked or unticked by the user (the tree's rules); true when the
// tick was refused ("加感性负载" at no load).
bool tree_node_check(PlanForm& f, int n, bool ticked);
// The tree lost the focus: the "加感性负载" nodes of the 0 % steps go off.
void clear_no_load(PlanForm& f);

// The plan block onto the book's active sheet (cells outside it untouched).
void write_plan(Workbook& book, const PlanForm& f);

// "确定": the block into save_book (the file's contents), the file written
// atomically, then the same block onto data_book's plan sheet, and the
// program's scheme names become the ones the file now gives. When the
// file cannot be written nothing else changes and false returns the reason.
bool save_plan(const PlanForm& f, Workbook& save_book, const QString& path, Workbook& data_book,
               QString* error);

}  // namespace testcontrol
