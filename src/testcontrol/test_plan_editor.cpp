#include "testcontrol/test_plan_editor.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "testcontrol/tc_common.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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

// A title strip down the left of a part: its characters one under the other,
// white bold italic on grey; the text itself stays as given.
class TitleStrip : public QLabel {
public:
    TitleStrip(const char* text, const QString& name, QWidget* parent)
        : QLabel(QString::fromUtf8(text), parent)
    {
        setObjectName(name);
        QFont f = font();
        f.setBold(true);
        f.setItalic(true);
        setFont(f);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        const int line = fontMetrics().height();
        setFixedWidth(line + 8);
        setMinimumHeight(line * static_cast<int>(this->text().size()) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const int line = fontMetrics().height();
        const QString t = text();
        int y = (height() - line * static_cast<int>(t.size())) / 2;
        for (const QChar c : t) {
            p.drawText(QRect(0, y, width(), line), Qt::AlignCenter, QString(c));
            y += line;
        }
    }
};

}  // namespace

TestPlanEditor::TestPlanEditor(Workbook* data_book, std::function<void()> saved, QWidget* parent)
    : QDialog(parent), data_(data_book), saved_(std::move(saved))
{
    setObjectName(QStringLiteral("frm_optsupper"));
    setWindowTitle(QStringLiteral("功能定义管理"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    build_names(lay);
    build_plan(lay);
    build_buttons(lay);

    // Opening: the plan as "save.vts" holds it (an unreadable file opens empty).
    QString error;
    F1Book1.load(QDir(app().home).filePath(QStringLiteral("save.vts")), &error);
    form_ = read_plan(F1Book1, app().scheme_names);
    show_form();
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

void TestPlanEditor::build_plan(QVBoxLayout* lay)
{
    auto* frame2 = new QGroupBox(QStringLiteral("试验选项及负载定义(对应PLC)"), this);
    auto* strips = new QGridLayout(frame2);
    strips->addWidget(new TitleStrip("负载定义", QStringLiteral("Label3_0"), frame2), 0, 0);
    strips->addWidget(new TitleStrip(" 负  载  核  算", QStringLiteral("Label3_2"), frame2), 1, 0);
    strips->addWidget(new TitleStrip(" 试  验  项  目  选  择", QStringLiteral("Label3_13"), frame2), 2, 0);

    auto* ratings = new QGridLayout;
    for (int j = 0; j < kOutputs; ++j) {
        auto* cell = new QHBoxLayout;
        cell->addWidget(new QLabel(QStringLiteral("%1%2：").arg(j / 8).arg(j % 8), frame2));
        PVNumeric1[j] = new QDoubleSpinBox(frame2);
        PVNumeric1[j]->setObjectName(QStringLiteral("PVNumeric1_%1").arg(j));
        PVNumeric1[j]->setRange(0, 100000);
        PVNumeric1[j]->setDecimals(2);
        cell->addWidget(PVNumeric1[j]);
        ratings->addLayout(cell, j / 8, j % 8);
    }
    strips->addLayout(ratings, 0, 1);

    auto* g2 = new QGridLayout;
    for (int k = 0, row = 0; k < kLevels; ++k, row += 2) {
        g2->addWidget(new QLabel(QString::fromUtf8(kPercent[k]), frame2), row, 0);
        for (int j = 0; j < kOutputs; ++j) {
            const int i = 24 * k + j;
            Check1[i] = new QCheckBox(frame2);
            Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
            connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
            g2->addWidget(Check1[i], row + j / 12, 1 + j % 12);
        }
        Label4[2 * k] = new QLabel(frame2);
        Label4[2 * k + 1] = new QLabel(frame2);
        Label4[2 * k]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k));
        Label4[2 * k + 1]->setObjectName(QStringLiteral("Label4_%1").arg(2 * k + 1));
        g2->addWidget(Label4[2 * k], row, 13);
        g2->addWidget(Label4[2 * k + 1], row + 1, 13);
    }
    strips->addLayout(g2, 1, 1);

    strips->addWidget(build_tree(frame2), 2, 1);
    strips->setRowStretch(2, 1);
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
    auto* rated = new QHBoxLayout;
    // The rated-load box lies over the blank part of its label.
    const QString head = QStringLiteral("额定负载：");
    auto* rated_label = new QLabel(head + QStringLiteral("        kW"), this);
    rated_label->setObjectName(QStringLiteral("Label1_5"));
    Text1[5] = new QLineEdit(rated_label);
    Text1[5]->setObjectName(QStringLiteral("Text1_5"));
    QFont bold = Text1[5]->font();
    bold.setBold(true);
    Text1[5]->setFont(bold);
    Text1[5]->setFrame(false);
    const QFontMetrics fm(rated_label->font());
    Text1[5]->setGeometry(fm.horizontalAdvance(head), 0, fm.horizontalAdvance(QString(8, u' ')),
                          fm.height() + 2);
    rated_label->setMinimumHeight(fm.height() + 2);
    rated->addWidget(rated_label);
    const char* captions[3] = {"确定", "重新核算", "取消"};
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
    for (int j = 0; j < kOutputs; ++j) form_.ratings[j] = PVNumeric1[j]->value();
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
        QString error;
        const QString path = QDir(app().home).filePath(QStringLiteral("save.vts"));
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
