/*
 * Edits the test plan in a modal dialog: output ratings, the matrix of outputs per load level,
 * scheme names and the tree of planned steps. The plan lives in form_, which show_form writes to
 * the controls and read_controls reads back. Each handler reads the controls first, works on form_
 * and then puts the result on screen. While code rather than the user changes the controls,
 * updating_ keeps their signals from feeding half-updated values back into form_. Changes reach
 * the file and the data book through save_plan, when the first button is pressed.
 */
#include "testcontrol/frm_optsupper.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "testcontrol/tc_common.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace testcontrol {
namespace {
const std::array<const char*, 5> kNameLabels{"显示方案一：", "显示方案二：", "显示方案三：", "显示方案四：", "显示方案五："};
const std::array<const char*, 5> kPercent{"25%", "50%", "75%", "100%", "110%"};
const std::array<const char*, 4> kActions{"加感性负载", "做波动试验", "做电压整定", "做频率整定"};
// The load climbs from 0% to 110% and comes down again, so captions repeat and a step has to be
// identified by its position, not by its text.
const std::array<const char*, 11> kSteps{"0%负载", "25%负载", "50%负载", "75%负载", "100%负载", "110%负载",
                                         "100%负载", "75%负载", "50%负载", "25%负载", "0%负载"};
}  // namespace

frm_optsupper::frm_optsupper(Workbook* data_book, std::function<void()> saved, QWidget* parent)
    : QDialog(parent), data_(data_book), saved_(std::move(saved))
{
    setObjectName(QStringLiteral("frm_optsupper"));
    setWindowTitle(QStringLiteral("功能定义管理"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("常规测试定义(方案名称命名)"), this);
    auto* g1 = new QGridLayout(frame1);
    for (int i = 0; i < 5; ++i) {
        g1->addWidget(new QLabel(QString::fromUtf8(kNameLabels[i]), frame1), i, 0);
        Text1[i] = new QLineEdit(frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        g1->addWidget(Text1[i], i, 1);
    }
    lay->addWidget(frame1);

    auto* frame2 = new QGroupBox(QStringLiteral("试验选项及负载定义(对应PLC)"), this);
    auto* g2 = new QGridLayout(frame2);
    for (int j = 0; j < kOutputs; ++j) {
        auto* cell = new QHBoxLayout;
        // Outputs are labelled and placed in rows of eight, counted from 0: j = 10 is labelled 12
        // and sits in row 1, column 2.
        cell->addWidget(new QLabel(QStringLiteral("%1%2：").arg(j / 8).arg(j % 8), frame2));
        PVNumeric1[j] = new QDoubleSpinBox(frame2);
        PVNumeric1[j]->setObjectName(QStringLiteral("PVNumeric1_%1").arg(j));
        PVNumeric1[j]->setRange(0, 100000);
        PVNumeric1[j]->setDecimals(2);
        cell->addWidget(PVNumeric1[j]);
        g2->addLayout(cell, j / 8, j % 8);
    }
    // The levels start below the three rows of ratings, and each takes two grid rows of twelve
    // boxes. For k = 1 the first row is 5, and output 13 lands in row 6, column 2.
    int row = 3;
    for (int k = 0; k < kLevels; ++k, row += 2) {
        g2->addWidget(new QLabel(QString::fromUtf8(kPercent[k]), frame2), row, 0);
        for (int j = 0; j < kOutputs; ++j) {
            // Box numbers run level by level, 24 to a level: level 1, output 13 is box 37.
            // Check1_Click divides by 24 to get the level back, so the two must change together.
            const int i = 24 * k + j;
            Check1[i] = new QCheckBox(frame2);
            Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
            // toggled also fires when code ticks a box, which is why Check1_Click tests updating_.
            connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
            g2->addWidget(Check1[i], row + j / 12, 1 + j % 12);
        }
        Label4[2 * k] = new QLabel(frame2);
        Label4[2 * k + 1] = new QLabel(frame2);
        Label4[2 * k]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k));
        Label4[2 * k + 1]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k + 1));
        // Column 13 is the first one free beside the twelve boxes. The even label holds the
        // level's set caption, the odd one its actual value.
        g2->addWidget(Label4[2 * k], row, 13);
        g2->addWidget(Label4[2 * k + 1], row + 1, 13);
    }
    lay->addWidget(frame2);

    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    for (int s = 0; s <= 10; ++s) {
        auto* step = new QTreeWidgetItem(Tree1, {QString::fromUtf8(kSteps[s])});
        // Nodes are numbered from 1, five to a step: step s is node 5s + 1 and its actions follow
        // it. Step 2 is node 11 with actions 12 to 15, and step 10 ends at node 55, which leaves
        // 56 and 57 for the two sudden load tests.
        nodes_[5 * s + 1] = step;
        for (int c = 1; c <= 4; ++c) nodes_[5 * s + 1 + c] = new QTreeWidgetItem(step, {QString::fromUtf8(kActions[c - 1])});
    }
    nodes_[56] = new QTreeWidgetItem(Tree1, {QStringLiteral("突加试验")});
    nodes_[57] = new QTreeWidgetItem(Tree1, {QStringLiteral("突卸试验")});
    // Check states and colours are set before itemChanged is connected, as each of them would
    // otherwise call node_changed on a half-built tree.
    for (int n = 1; n <= kPlanNodes; ++n) nodes_[n]->setCheckState(0, Qt::Unchecked);
    // Nodes 2 and 52 are the first action under the two 0% steps (5 * 0 + 2 and 5 * 10 + 2). The
    // grey is colour alone; they keep their check boxes.
    nodes_[2]->setForeground(0, QColor(160, 160, 160));
    nodes_[52]->setForeground(0, QColor(160, 160, 160));
    connect(Tree1, &QTreeWidget::itemChanged, this, &frm_optsupper::node_changed);
    lay->addWidget(Tree1, 1);

    auto* rated = new QHBoxLayout;
    rated->addWidget(new QLabel(QStringLiteral("额定负载："), this));
    // Index 5 is the rated load, apart from the five scheme names at 0 to 4, so loops over the
    // names stop at 5.
    Text1[5] = new QLineEdit(this);
    Text1[5]->setObjectName(QStringLiteral("Text1_5"));
    rated->addWidget(Text1[5]);
    rated->addWidget(new QLabel(QStringLiteral("kW"), this));
    const char* captions[3] = {"确定", "重新核算", "取消"};
    // The loop index is what NiceButton1_Click switches on: 0 saves, 1 recalculates, 2 leaves
    // without saving. The layout below places the buttons in another order.
    for (int i = 0; i < 3; ++i) {
        NiceButton1[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        NiceButton1[i]->setObjectName(QStringLiteral("NiceButton1_%1").arg(i));
        connect(NiceButton1[i], &QPushButton::clicked, this, [this, i] { NiceButton1_Click(i); });
    }
    rated->addWidget(NiceButton1[1]);
    lay->addLayout(rated);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NiceButton1[0]);
    buttons->addWidget(NiceButton1[2]);
    lay->addLayout(buttons);

    // Opening: the plan as "save.vts" holds it (an unreadable file opens empty).
    QString error;
    // The workbook stays a member after loading, because save_plan later gets it together with the
    // path.
    F1Book1.load(QDir(app().home).filePath(QStringLiteral("save.vts")), &error);
    form_ = read_plan(F1Book1, app().scheme_names);
    show_form();
}

void frm_optsupper::show_form()
{
    // Without the flag the first box to change would call Check1_Click, whose read_controls would
    // overwrite the rest of form_ with control values not yet refreshed.
    updating_ = true;
    for (int j = 0; j < kOutputs; ++j) PVNumeric1[j]->setValue(form_.ratings[j]);
    for (int i = 0; i < 5; ++i) Text1[i]->setText(form_.names[i]);
    Text1[5]->setText(form_.rated_text);
    for (int i = 0; i < kLevels * kOutputs; ++i) Check1[i]->setChecked(form_.matrix[i]);
    for (int k = 0; k < kLevels; ++k) {
        Label4[2 * k]->setText(form_.set_caption[k]);
        Label4[2 * k + 1]->setText(form_.actual_caption[k]);
    }
    for (int n = 1; n <= kPlanNodes; ++n) nodes_[n]->setCheckState(0, form_.ticks[n] ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

void frm_optsupper::read_controls()
{
    // Values come back as the spin box holds them, limited to 0 to 100000 and rounded to two
    // decimals, so a finer rating loses digits on its way through the dialog.
    for (int j = 0; j < kOutputs; ++j) form_.ratings[j] = PVNumeric1[j]->value();
    for (int i = 0; i < 5; ++i) form_.names[i] = Text1[i]->text();
    form_.rated_text = Text1[5]->text();
    for (int i = 0; i < kLevels * kOutputs; ++i) form_.matrix[i] = Check1[i]->isChecked();
    // The captions are read from the labels too, so an actual value that Check1_Click wrote to a
    // label enters form_ at the next read.
    for (int k = 0; k < kLevels; ++k) {
        form_.set_caption[k] = Label4[2 * k]->text();
        form_.actual_caption[k] = Label4[2 * k + 1]->text();
    }
    for (int n = 1; n <= kPlanNodes; ++n) form_.ticks[n] = nodes_[n]->checkState(0) == Qt::Checked;
}

// Shows the new sum of the level whose box was changed; box 50 belongs to level 50 / 24 = 2. The
// other levels' captions stay as they are.
void frm_optsupper::Check1_Click(int index)
{
    if (updating_) return;
    const int k = index / 24;
    read_controls();
    Label4[2 * k + 1]->setText(QStringLiteral("实际值:") + general_text(form_.level_sum(k)));
}

// Applies a tick to the plan and shows what follows from it. The item already has its new state
// when the signal comes, so read_controls picks that up before tree_node_check works on the form.
void frm_optsupper::node_changed(QTreeWidgetItem* item)
{
    if (updating_) return;
    const int n = static_cast<int>(std::find(nodes_.begin(), nodes_.end(), item) - nodes_.begin());
    // An item that is not in the table gives the position past its end, and slot 0 holds no plan
    // node; both are ignored.
    if (n < 1 || n > kPlanNodes) return;
    read_controls();
    tree_node_check(form_, n, item->checkState(0) == Qt::Checked);
    updating_ = true;
    // tree_node_check may alter other ticks, so the whole tree is written back. The flag stops
    // each setCheckState from starting this handler again.
    for (int i = 1; i <= kPlanNodes; ++i) nodes_[i]->setCheckState(0, form_.ticks[i] ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

void frm_optsupper::NiceButton1_Click(int index)
{
    read_controls();
    if (index == 1) {
        // Works on the values just read and shows the outcome, but saves nothing; the window stays
        // open.
        load_calc(form_);
        show_form();
        return;
    }
    if (index == 0) {
        QString error;
        const QString path = QDir(app().home).filePath(QStringLiteral("save.vts"));
        // save_plan needs a workbook to write to, so without a data book it gets a temporary one
        // that is dropped afterwards.
        Workbook scratch;
        if (!save_plan(form_, F1Book1, path, data_ ? *data_ : scratch, &error)) {
            // Nothing was changed; the window stays open so the edits are not lost.
            dialogs().message(QStringLiteral("保存失败：") + error);
            return;
        }
        // Runs after a successful save and before the window closes. It is the caller's sign that
        // something was saved, since leaving by the third button also ends in accept().
        if (saved_) saved_();
    }
    accept();
}

}  // namespace testcontrol
