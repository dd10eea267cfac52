// The six docking panes and their frames Frm(0..5).
#include "platform/app_state.h"
#include "shell/main_window.h"
#include "widgets/text_room.h"
#include "widgets/typing_limit.h"

#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <unordered_set>

namespace {

const char* const k_titles[6] = {"参数设置", "稳态数据", "瞬态数据", "实时曲线", "虚拟仪器", "报警记录"};
// Design sizes of the frames, twips.
const int k_frame_size[6][2] = {{4815, 3645}, {13065, 9225}, {13065, 10845},
                                {13035, 9225}, {13005, 9435}, {7725, 9375}};

struct Field {
    const char* caption;
    int row, col;        // 1-based row, 0 left / 1 right
    const char* design;
    int max_length;      // 0: no limit
    const char* usual;   // the longest usual content: the box shows it whole
};
// Text2(0..17) of the frame "发电机参数".
const Field k_fields[18] = {
    {"产品型号", 1, 0, "0", 15, "GF-200kW-3P"},  {"产品编号", 2, 0, "0", 15, "SN2024001"},
    {"额定电压", 1, 1, "380", 0, "10500.0"},     {"额定频率", 2, 1, "50", 0, "50.00"},
    {"电压倍率", 3, 0, "1", 0, "1000.0"},        {"电流倍率", 3, 1, "1", 0, "1000.0"},
    {"原动机", 7, 0, "", 12, "潍柴WP10D"},       {"调速器", 8, 0, "", 12, "电子调速器"},
    {"发电机", 7, 1, "", 12, "斯坦福UCI274"},    {"励磁方式", 8, 1, "", 12, "无刷自励磁"},
    {"功率因数", 5, 1, "1", 0, "0.800"},         {"满载频率", 4, 1, "50", 0, "50.00"},
    {"环境温度", 5, 0, "", 12, "25.0℃"},         {"相对湿度", 6, 0, "", 12, "65.0%"},
    {"大气压力", 6, 1, "", 12, "100.5kPa"},      {"测量人员", 9, 0, "", 12, "欧阳建国"},
    {"检定人员", 9, 1, "", 12, "欧阳建国"},      {"空载频率", 4, 0, "50", 0, "50.00"},
};

// Reports a frame's resize to the window, which lays out the pane contents.
//
// The contents of the real-time chart's and the virtual instrument's panes
// are shown, laid out and styled the first time their pane comes on screen:
// behind another pane's tab they wait until their tab is chosen, instead of
// being shown off screen at start. Hidden, a frame keeps its size in its
// pane, so the panes are arranged exactly as with the contents shown. The
// transient pane is not among them: its picture is drawn into cells sized
// while it is behind a tab.
class ResizeWatch : public QObject {
public:
    ResizeWatch(MainWindow* w) : QObject(w), w_(w) {}
    void show_when_on_screen(QDockWidget* dock, QWidget* frame)
    {
        QSizePolicy policy = frame->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(policy);
        frame->hide();
        waiting_.insert(frame);
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(dock, &QDockWidget::visibilityChanged, frame, [this, frame, once](bool on_screen) {
            if (!on_screen)
                return;
            disconnect(*once);
            frame->show();
            waiting_.erase(frame);
            w_->refresh_form();  // with the contents laid out at the frame's size
        });
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A waiting frame's resizes are held while it is hidden and arrive
        // when it is shown, or early when a picture of the window is taken;
        // its first show lays the panes out instead.
        if (e->type() == QEvent::Resize && !waiting_.count(o))
            w_->refresh_form();
        return false;
    }

private:
    MainWindow* w_;
    std::unordered_set<QObject*> waiting_;
};

}  // namespace

QString MainWindow::usual_parameter_content(int i)
{
    return i >= 0 && i < 18 ? QString::fromUtf8(k_fields[i].usual) : QString();
}

void MainWindow::build_parameter_frame(QFrame* frm)
{
    auto* box = new QGroupBox(QStringLiteral("发电机参数"), frm);
    box->setObjectName(QStringLiteral("Frame3_0"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < 18; ++i) {
        const Field& f = k_fields[i];
        auto* label = new QLabel(QString::fromUtf8(f.caption), box);
        label->setObjectName(QStringLiteral("Label2_%1").arg(i == 17 ? 22 : i));
        text2_[i] = new QLineEdit(QString::fromUtf8(f.design), box);
        text2_[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        widgets::limit_typing(text2_[i], f.max_length);
        text2_[i]->setMinimumWidth(width_to_show(text2_[i], QString::fromUtf8(f.usual)));
        grid->addWidget(label, f.row - 1, f.col * 2);
        grid->addWidget(text2_[i], f.row - 1, f.col * 2 + 1);
    }
    // Both columns of boxes share the frame's spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* ok = new QPushButton(QStringLiteral("确定"), box);
    ok->setObjectName(QStringLiteral("CurtButton1_1"));
    grid->addWidget(ok, 9, 3);
    auto* v = new QVBoxLayout(frm);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(box);
    v->addStretch(1);
}

void MainWindow::create_panes()
{
    if (panes_[0])
        return;
    const int tpp = twips_per_pixel();
    auto* watch = new ResizeWatch(this);
    for (int i = 0; i < 6; ++i) {
        auto* dock = new QDockWidget(QString::fromUtf8(k_titles[i]), this);
        // The object name keys the pane in the saved arrangements.
        dock->setObjectName(QStringLiteral("Pane%1").arg(i + 1));
        auto* frm = new QFrame(dock);
        frm->setObjectName(QStringLiteral("Frm_%1").arg(i));
        frm->resize(k_frame_size[i][0] / tpp, k_frame_size[i][1] / tpp);
        if (i == 0)
            build_parameter_frame(frm);
        else if (i == 1)
            build_steady_buttons(frm);
        else if (i == 2)
            build_transient_frame(frm);
        frames_[i] = frm;
        dock->setWidget(frm);
        frm->installEventFilter(watch);
        if (i == 3 || i == 4)
            watch->show_when_on_screen(dock, frm);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        panes_[i] = dock;
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::update_desk_room);
        connect(dock, &QDockWidget::topLevelChanged, this, &MainWindow::update_desk_room);
    }
    apply_dock_features();
}

QDockWidget* MainWindow::pane(int id) const { return id >= 1 && id <= 6 ? panes_[id - 1] : nullptr; }

QDockWidget* MainWindow::pane_by_title(const QString& title) const
{
    for (QDockWidget* d : panes_)
        if (d && d->windowTitle() == title)
            return d;
    return nullptr;
}

QWidget* MainWindow::frame(int i) const { return i >= 0 && i < 6 ? frames_[i] : nullptr; }
