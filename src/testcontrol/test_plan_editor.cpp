#include "testcontrol/test_plan_editor.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "testcontrol/plan_editor_controls.h"
#include "testcontrol/tc_common.h"
#include "widgets/fit_scroll_area.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace testcontrol {
namespace {
const std::array<const char*, 5> kNameLabels{"显示方案一：", "显示方案二：", "显示方案三：", "显示方案四：", "显示方案五："};
const std::array<const char*, 5> kPercent{"25%", "50%", "75%", "100%", "110%"};
const std::array<const char*, 4> kActions{"加感性负载", "做波动试验", "做电压整定", "做频率整定"};
const std::array<const char*, 11> kSteps{"0%负载", "25%负载", "50%负载", "75%负载", "100%负载", "110%负载",
                                         "100%负载", "75%负载", "50%负载", "25%负载", "0%负载"};
const char* const kNote =
    "说明：给主界面常规测试的五个显示方案个性化命名，优点是可以较清晰的知道不同显示界面的主要功能，"
    "从而赋予其不同特性（其共性是：虽然有不同界面，但是其数据是完全一致的）！";

}  // namespace

TestPlanEditor::TestPlanEditor(Workbook* data_book, std::function<void()> saved, QWidget* parent)
    : QDialog(parent), data_(data_book), saved_(std::move(saved))
{
    setObjectName(QStringLiteral("frm_optsupper"));
    setWindowTitle(QStringLiteral("功能定义管理"));
    setModal(true);
    // The names and the plan scroll where the screen is lower than they
    // are; the rated load and the buttons below them stay in view.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("plan_body"));
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(0, 0, 0, 0);
    build_names(lay);
    build_plan(lay);
    auto* scroll = new FitScrollArea(this);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    build_buttons(outer);

    // Opening: the plan as "save.vts" holds it (an unreadable file opens
    // empty, and "确定" then refuses to save).
    plan_read_ = F1Book1.load(QDir(app().home).filePath(QStringLiteral("save.vts")));
    form_ = read_plan(F1Book1, app().scheme_names);
    show_form();
    // As large as the filled plan asks, as far as the screen's free area
    // allows (the window keeper fits it there), rather than the two thirds
    // of the screen Qt opens a large window at.
    QCoreApplication::sendPostedEvents(body, QEvent::LayoutRequest);
    resize(sizeHint());
}

void TestPlanEditor::build_names(QVBoxLayout* lay)
{
    auto* frame1 = new QGroupBox(QStringLiteral("常规测试定义(方案名称命名)"), this);
    auto* g1 = new QGridLayout(frame1);
    for (int i = 0; i < 5; ++i) {
        g1->addWidget(new QLabel(QString::fromUtf8(kNameLabels[i]), frame1), i, 0);
        Text1[i] = new QLineEdit(frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        g1->addWidget(Text1[i], i, 1);
    }
    auto* note = new QLabel(QString::fromUtf8(kNote), frame1);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    note->setMinimumWidth(260);
    g1->addWidget(note, 0, 2, 5, 1);
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(2, 1);
    lay->addWidget(frame1);
}

// The ratings and the load matrix share one grid of 24 narrow columns: a
// rating takes three of them, a matrix box two, so the boxes of a level line
// up under the rating boxes, edge to edge.
void TestPlanEditor::build_plan(QVBoxLayout* lay)
{
    auto* frame2 = new QGroupBox(QStringLiteral("试验选项及负载定义(对应PLC)"), this);
    auto* g = new QGridLayout(frame2);
    // No spacing between columns, so that all 24 are alike; the cells keep
    // their own margins instead.
    g->setHorizontalSpacing(0);
    constexpr int kPercentCol = 2, kHeaderCol = 3, kFirst = 4, kCaptionCol = kFirst + 24;
    g->setColumnMinimumWidth(1, 6);  // between the title strips and the rest
    constexpr int kMatrixRow = 3;  // rows 0-2 the ratings, then two rows a level
    g->addWidget(new TitleStrip("负载定义", QStringLiteral("Label3_0"), frame2), 0, 0, kMatrixRow, 1);
    g->addWidget(new TitleStrip(" 负  载  核  算", QStringLiteral("Label3_2"), frame2), kMatrixRow, 0,
                 2 * kLevels, 1);

    for (int j = 0; j < kOutputs; ++j) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->setContentsMargins(3, 0, 3, 0);
        cell->addWidget(new QLabel(QStringLiteral("%1%2：").arg(j / 8).arg(j % 8), frame2));
        PVNumeric1[j] = new RatingBox(frame2);
        PVNumeric1[j]->setObjectName(QStringLiteral("PVNumeric1_%1").arg(j));
        // A rating the user leaves alone keeps its stored value exactly,
        // whatever the box can show or hold.
        connect(PVNumeric1[j], &QDoubleSpinBox::valueChanged, this, [this, j] {
            if (!updating_) rating_edited_[static_cast<std::size_t>(j)] = true;
        });
        cell->addWidget(PVNumeric1[j], 1);
        g->addLayout(cell, j / 8, kFirst + 3 * (j % 8), 1, 3);
    }

    static constexpr int kHeaderNames[kLevels] = {3, 5, 6, 7, 8};
    static constexpr int kPercentNames[kLevels] = {4, 9, 10, 11, 12};
    for (int k = 0; k < kLevels; ++k) {
        const int row = kMatrixRow + 2 * k;
        auto* percent = new QLabel(QString::fromUtf8(kPercent[k]), frame2);
        percent->setObjectName(QStringLiteral("Label3_%1").arg(kPercentNames[k]));
        percent->setContentsMargins(6, 0, 6, 0);
        g->addWidget(percent, row, kPercentCol, 2, 1);
        // The output numbers of the level's two rows, in front of them.
        auto* header = new QLabel(QStringLiteral("00～13\n14～27"), frame2);
        header->setObjectName(QStringLiteral("Label3_%1").arg(kHeaderNames[k]));
        header->setContentsMargins(0, 0, 6, 0);
        g->addWidget(header, row, kHeaderCol, 2, 1);
        for (int j = 0; j < kOutputs; ++j) {
            const int i = 24 * k + j;
            Check1[i] = new QCheckBox(frame2);
            Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
            Check1[i]->setToolTip(QStringLiteral("%1%2").arg(j / 8).arg(j % 8));
            // Only as wide as its square, so that centring the box centres it.
            QStyleOptionButton opt;
            opt.initFrom(Check1[i]);
            const QRect square = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, Check1[i]);
            Check1[i]->setFixedWidth(square.width() + 2 * std::max(0, square.left()));
            connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
            g->addWidget(Check1[i], row + j / 12, kFirst + 2 * (j % 12), 1, 2, Qt::AlignHCenter);
        }
        Label4[2 * k] = new QLabel(frame2);
        Label4[2 * k + 1] = new QLabel(frame2);
        Label4[2 * k]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k));
        Label4[2 * k + 1]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k + 1));
        Label4[2 * k]->setContentsMargins(6, 0, 0, 0);
        Label4[2 * k + 1]->setContentsMargins(6, 0, 0, 0);
        g->addWidget(Label4[2 * k], row, kCaptionCol);
        g->addWidget(Label4[2 * k + 1], row + 1, kCaptionCol);
    }
    // The captions' column has room from the start for the widest value a
    // level can show, so that 重新核算 never widens the window or moves its
    // buttons: a number in general format (15 significant digits) as large
    // as 110 % of the largest rated load a set has (seven digits and three
    // decimals).
    const QFontMetrics fm(Label4[0]->font());
    int room = 0;
    for (const char* widest : {"定值为：", "定值为:10999999.9999999", "实际值:10999999.9999999"})
        room = std::max(room, fm.horizontalAdvance(QString::fromUtf8(widest)));
    const QMargins m = Label4[0]->contentsMargins();
    g->setColumnMinimumWidth(kCaptionCol, room + m.left() + m.right() + fm.horizontalAdvance(QLatin1Char('0')));
    for (int c = kFirst; c < kCaptionCol; ++c)
        g->setColumnStretch(c, 1);

    const int tree_row = kMatrixRow + 2 * kLevels;
    g->addWidget(new TitleStrip(" 试  验  项  目  选  择", QStringLiteral("Label3_13"), frame2), tree_row, 0);
    g->addWidget(build_tree(frame2), tree_row, kPercentCol, 1, kCaptionCol - kPercentCol + 1);
    g->setRowStretch(tree_row, 1);
    lay->addWidget(frame2, 1);
}

// The test items on their grey panel.
QWidget* TestPlanEditor::build_tree(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Label3_14"));
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    panel->setPalette(grey);
    auto* panel_lay = new QVBoxLayout(panel);
    Tree1 = new QTreeWidget(panel);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    for (int s = 0; s <= 10; ++s) {
        auto* step = new QTreeWidgetItem(Tree1, {QString::fromUtf8(kSteps[s])});
        nodes_[5 * s + 1] = step;
        for (int c = 1; c <= 4; ++c) nodes_[5 * s + 1 + c] = new QTreeWidgetItem(step, {QString::fromUtf8(kActions[c - 1])});
    }
    nodes_[56] = new QTreeWidgetItem(Tree1, {QStringLiteral("突加试验")});
    nodes_[57] = new QTreeWidgetItem(Tree1, {QStringLiteral("突卸试验")});
    for (int n = 1; n <= kPlanNodes; ++n) nodes_[n]->setCheckState(0, Qt::Unchecked);
    nodes_[2]->setForeground(0, QColor(160, 160, 160));
    nodes_[52]->setForeground(0, QColor(160, 160, 160));
    Tree1->setCurrentItem(nodes_[1]);
    connect(Tree1, &QTreeWidget::itemChanged, this, &TestPlanEditor::node_changed);
    Tree1->installEventFilter(this);
    panel_lay->addWidget(Tree1);
    return panel;
}

void TestPlanEditor::build_buttons(QVBoxLayout* lay)
{
    // The rated load: its caption, its framed box like the other boxes of
    // the window, and the unit after it.
    auto* rated = new QHBoxLayout;
    auto* rated_label = new QLabel(QStringLiteral("额定负载："), this);
    rated_label->setObjectName(QStringLiteral("Label1_5"));
    Text1[5] = new RatedLoadBox(this);
    Text1[5]->setObjectName(QStringLiteral("Text1_5"));
    rated_label->setBuddy(Text1[5]);
    auto* unit = new QLabel(QStringLiteral("kW"), this);
    unit->setObjectName(QStringLiteral("Label1_5_unit"));
    rated->addWidget(rated_label);
    rated->addWidget(Text1[5]);
    rated->addWidget(unit);
    const char* captions[3] = {"确定", "重新核算", "取消"};
    for (int i = 0; i < 3; ++i) {
        NiceButton1[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        NiceButton1[i]->setObjectName(QStringLiteral("NiceButton1_%1").arg(i));
        connect(NiceButton1[i], &QPushButton::clicked, this, [this, i] { NiceButton1_Click(i); });
    }
    rated->addSpacing(12);
    rated->addWidget(NiceButton1[1]);
    rated->addStretch();
    lay->addLayout(rated);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NiceButton1[0]);
    buttons->addWidget(NiceButton1[2]);
    lay->addLayout(buttons);
}

void TestPlanEditor::show_form()
{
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

void TestPlanEditor::read_controls()
{
    for (int j = 0; j < kOutputs; ++j)
        if (rating_edited_[static_cast<std::size_t>(j)]) form_.ratings[j] = PVNumeric1[j]->value();
    for (int i = 0; i < 5; ++i) form_.names[i] = Text1[i]->text();
    form_.rated_text = Text1[5]->text();
    for (int i = 0; i < kLevels * kOutputs; ++i) form_.matrix[i] = Check1[i]->isChecked();
    for (int k = 0; k < kLevels; ++k) {
        form_.set_caption[k] = Label4[2 * k]->text();
        form_.actual_caption[k] = Label4[2 * k + 1]->text();
    }
    for (int n = 1; n <= kPlanNodes; ++n) form_.ticks[n] = nodes_[n]->checkState(0) == Qt::Checked;
}

void TestPlanEditor::Check1_Click(int index)
{
    if (updating_) return;
    const int k = index / 24;
    read_controls();
    Label4[2 * k + 1]->setText(QStringLiteral("实际值:") + general_text(form_.level_sum(k)));
}

void TestPlanEditor::node_changed(QTreeWidgetItem* item)
{
    if (updating_) return;
    const int n = static_cast<int>(std::find(nodes_.begin(), nodes_.end(), item) - nodes_.begin());
    if (n < 1 || n > kPlanNodes) return;
    read_controls();
    const bool refused = tree_node_check(form_, n, item->checkState(0) == Qt::Checked);
    show_ticks();
    // The focus leaves the tree, whose focus rule then takes the tick back.
    if (refused)
        NiceButton1[0]->setFocus(Qt::OtherFocusReason);
}

void TestPlanEditor::show_ticks()
{
    updating_ = true;
    for (int i = 1; i <= kPlanNodes; ++i) nodes_[i]->setCheckState(0, form_.ticks[i] ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

bool TestPlanEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Tree1 && event->type() == QEvent::FocusOut) {
        read_controls();
        clear_no_load(form_);
        show_ticks();
    }
    return QDialog::eventFilter(watched, event);
}

void TestPlanEditor::NiceButton1_Click(int index)
{
    read_controls();
    if (index == 1) {
        load_calc(form_);
        show_form();
        return;
    }
    if (index == 0) {
        if (const QString problem = rated_load_problem(form_); !problem.isEmpty()) {
            dialogs().message(problem + QStringLiteral("，方案未保存！"));
            return;
        }
        const QString path = QDir(app().home).filePath(QStringLiteral("save.vts"));
        if (!plan_read_) {
            // The plan is one block of the record template: writing it into
            // an empty book would make that the data book of every record.
            dialogs().message(QFileInfo::exists(path)
                                  ? QStringLiteral("模板文件 save.vts 无法读取，方案未保存！")
                                  : QStringLiteral("模板文件 save.vts 不存在，方案未保存！"));
            return;
        }
        QString error;
        Workbook scratch;
        if (!save_plan(form_, F1Book1, path, data_ ? *data_ : scratch, &error)) {
            // Nothing was changed; the window stays open so the edits are not lost.
            dialogs().message(QStringLiteral("保存失败：") + error);
            return;
        }
        if (saved_) saved_();
    }
    accept();
}

}  // namespace testcontrol
