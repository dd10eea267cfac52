#pragma once
// 功能定义管理 window, object name frm_optsupper
// "功能定义管理": the administrator's editor of the automatic-test plan in
// "save.vts" (ratings of the load bank's outputs, rated load, the load
// matrix of five levels, tests per load step, display-scheme names).
// Modal; reads the plan afresh at every opening.
#include "testcontrol/test_plan.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace testcontrol {

class TestPlanEditor : public QDialog {
    Q_OBJECT
public:
    // data_book receives the plan's copy; saved runs after a good save
    // (scheme names to the navigation bar).
    TestPlanEditor(Workbook* data_book, std::function<void()> saved, QWidget* parent = nullptr);

    void NiceButton1_Click(int index);
    PlanForm& form() { return form_; }

    std::array<QDoubleSpinBox*, kOutputs> PVNumeric1{};
    std::array<QCheckBox*, kLevels * kOutputs> Check1{};
    std::array<QLabel*, 2 * kLevels> Label4{};
    std::array<QLineEdit*, 6> Text1{};
    std::array<QPushButton*, 3> NiceButton1{};
    QTreeWidget* Tree1 = nullptr;
    QTreeWidgetItem* node(int n) const { return nodes_[n]; }
    Workbook F1Book1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_names(QVBoxLayout* lay);
    void build_plan(QVBoxLayout* lay);
    QWidget* build_tree(QWidget* parent);
    void build_buttons(QVBoxLayout* lay);
    void read_controls();
    void show_ticks();
    void show_form();
    void Check1_Click(int index);
    void node_changed(QTreeWidgetItem* item);

    PlanForm form_;
    Workbook* data_;
    std::function<void()> saved_;
    std::array<QTreeWidgetItem*, kPlanNodes + 1> nodes_{};
    std::array<bool, kOutputs> rating_edited_{};  // by the user since the opening
    bool plan_read_ = false;  // save.vts was read at the opening
    bool updating_ = false;
};

}  // namespace testcontrol
