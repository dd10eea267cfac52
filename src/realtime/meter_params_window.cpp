#include "realtime/meter_params_window.h"

#include "realtime/meter_settings_read.h"

#include "link/clock_setting.h"
#include "link/register_map.h"
#include "jobs/vouched_reads.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/number_spin_box.h"
#include "widgets/bevel_frames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace realtime {
namespace {

const QString k_pattern = QStringLiteral("######0.00");
// Gap between the controls of the parameter grids: room for the bevel rings
// that lie up to 7 pixels outside the framed buttons.
constexpr int k_ring_room = 8;

struct Setting {
    int button;
    const char* title;
    int reg;
    int tp;
};
// The setting buttons: title of the write, register, value type.
constexpr Setting k_settings[] = {
    {2, "设置线制", meter::reg::wiring, 2},
    {6, "设置录波模式", meter::reg::recording_mode, 2},
    {17, "设置累计时间", meter::reg::accumulated_time, 2},
    {12, "设置电压变比", 6, 4},
    {13, "设置电流变比", 8, 4},
    {10, "设置额定电压", 10, 4},
    {11, "设置额定频率", 12, 4},
    {15, "设置额定空载频率", 14, 4},
    {8, "设置电压容差带", 16, 4},
    {9, "设置频率容差带", 18, 4},
    {4, "控制电能", meter::reg::command, 2},
    {16, "控制状态", meter::reg::command, 2},
};

const char* const k_limit_labels[10] = {
    "相电压上限(V):", "相电压下限(V):", "电流上限(A):", "电流下限(A):", "Σ功率上限(kW):",
    "Σ功率下限(kW):", "Σ功率因数上限:", "Σ功率因数下限:", "频率上限(Hz):", "频率下限(Hz):"};
const char* const k_limit_messages[5] = {
    "电压上限不能低于下限！请检查！", "电流上限不能低于下限！请检查！",
    "功率上限不能低于下限！请检查！", "功率因数上限不能低于下限！请检查！",
    "频率上限不能低于下限！请检查！"};

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QLineEdit* edit(QWidget* parent, const QString& name, const char* design)
{
    auto* e = new QLineEdit(QString::fromUtf8(design), parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

MeterParamsWindow::MeterParamsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ep_(meter::LinkEndpoint::for_window(QStringLiteral("frm_qt")))
{
    setObjectName(QStringLiteral("frm_qt"));
    auto* top = new QVBoxLayout(this);
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    top->addWidget(TabStrip1);

    auto make_button = [this](QWidget* parent, int n, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QStringLiteral("CurtButton%1").arg(n));
        buttons_[n] = b;
        return b;
    };

    // Page "仪表参数设置": parameters on the left, control on the right.
    auto* page0 = new QWidget(TabStrip1);
    page0->setObjectName(QStringLiteral("Frame1_0"));
    auto* cols = new QHBoxLayout(page0);
    auto* params = new QGroupBox(QStringLiteral("参数设置"), page0);
    auto* pg = new QGridLayout(params);
    pg->setSpacing(k_ring_room);
    Combo1 = combo(params, "Combo1", {"3P3W", "3P4W", "3V3A", "1P2W"});
    Combo3 = combo(params, "Combo3", {"25600P", "12800P", "6400P", "3200P"});
    Text1 = edit(params, QStringLiteral("Text1"), "5.00");
    Text2 = edit(params, QStringLiteral("Text2"), "5.00");
    Text3 = edit(params, QStringLiteral("Text3"), "220");
    Text4 = edit(params, QStringLiteral("Text4"), "5.00");
    Text7[0] = edit(params, QStringLiteral("Text7_0"), "5.00");
    Text5 = edit(params, QStringLiteral("Text5"), "1");
    Text6 = edit(params, QStringLiteral("Text6"), "1");
    const struct { const char* label; QWidget* field; const char* unit; int button; } rows[] = {
        {"线制：", Combo1, "", 2},        {"录波模式：", Combo3, "", 6},
        {"电压容差带", Text1, "%", 8},    {"频率容差带", Text2, "%", 9},
        {"额定电压：", Text3, "", 10},    {"额定频率：", Text4, "", 11},
        {"空载频率：", Text7[0], "", 15}, {"电压变比：", Text5, "", 12},
        {"电流变比：", Text6, "", 13},
    };
    int r = 0;
    for (const auto& row : rows) {
        pg->addWidget(new QLabel(QString::fromUtf8(row.label), params), r, 0);
        pg->addWidget(row.field, r, 1);
        pg->addWidget(new QLabel(QString::fromUtf8(row.unit), params), r, 2);
        pg->addWidget(make_button(params, row.button, "设置"), r, 3);
        ++r;
    }
    cols->addWidget(params);

    auto* control = new QGroupBox(QStringLiteral("控制"), page0);
    auto* cg = new QGridLayout(control);
    cg->setSpacing(k_ring_room);
    Combo2 = combo(control, "Combo2", {"启动", "暂停", "清零"});
    cg->addWidget(new QLabel(QStringLiteral("电能控制："), control), 0, 0);
    cg->addWidget(Combo2, 0, 1, 1, 3);
    cg->addWidget(make_button(control, 4, "电能控制"), 0, 4);
    Text7[1] = edit(control, QStringLiteral("Text7_1"), "000");
    Text7[2] = edit(control, QStringLiteral("Text7_2"), "00");
    cg->addWidget(new QLabel(QStringLiteral("累计时间:"), control), 1, 0);
    cg->addWidget(Text7[1], 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("时"), control), 1, 2);
    cg->addWidget(Text7[2], 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("分"), control), 1, 4);
    cg->addWidget(make_button(control, 17, "设置时间"), 1, 5);
    Combo5 = combo(control, "Combo5",
                   {"解锁0页", "解锁1页", "解锁2页", "解锁3页", "解锁4页", "锁定0页", "锁定1页",
                    "锁定2页", "锁定3页", "锁定4页"});
    cg->addWidget(new QLabel(QStringLiteral("状态："), control), 2, 0);
    cg->addWidget(Combo5, 2, 1, 1, 3);
    cg->addWidget(make_button(control, 16, "控制"), 2, 4);
    cg->addWidget(make_button(control, 1, "召测参数"), 3, 0, 1, 2);
    cg->addWidget(make_button(control, 18, "校准时间"), 3, 2, 1, 2);
    cg->addWidget(make_button(control, 3, "退出"), 3, 4, 1, 2);
    cg->setRowStretch(4, 1);
    cols->addWidget(control);
    TabStrip1->addTab(page0, QStringLiteral("仪表参数设置"));

    // Page "上下限设置": upper limits left, lower limits right.
    auto* page1 = new QWidget(TabStrip1);
    page1->setObjectName(QStringLiteral("Frame1_1"));
    auto* lv = new QVBoxLayout(page1);
    auto* limits = new QGroupBox(QStringLiteral("测试其他参数"), page1);
    auto* lg = new QGridLayout(limits);
    for (int i = 0; i < 10; ++i) {
        // Read as every number box reads its text (full-width digits too).
        auto* n = new fmt::NumberSpinBox(limits);
        n->setObjectName(QStringLiteral("PVNumeric1_%1").arg(i));
        n->setRange(-100000, 100000);
        n->setSingleStep(1);
        n->setDecimals(3);  // power-factor limits need the fractions
        n->setValue(500);
        PVNumeric1[static_cast<std::size_t>(i)] = n;
        lg->addWidget(new QLabel(QString::fromUtf8(k_limit_labels[i]), limits), i / 2, (i % 2) * 2);
        lg->addWidget(n, i / 2, (i % 2) * 2 + 1);
    }
    Check1_0 = new QCheckBox(QStringLiteral("越限报警"), limits);
    Check1_0->setObjectName(QStringLiteral("Check1_0"));
    lg->addWidget(Check1_0, 5, 0, 1, 2);
    lg->addWidget(make_button(limits, 5, "确定"), 5, 3);
    lv->addWidget(limits);
    lv->addStretch(1);
    TabStrip1->addTab(page1, QStringLiteral("上下限设置"));

    connect(buttons_[1], &QPushButton::clicked, this, &MeterParamsWindow::CurtButton1_Click);
    connect(buttons_[5], &QPushButton::clicked, this, &MeterParamsWindow::CurtButton5_Click);
    connect(buttons_[18], &QPushButton::clicked, this, &MeterParamsWindow::CurtButton18_Click);
    connect(buttons_[3], &QPushButton::clicked, this, [this] {
        // Unloading under an exchange would leave it writing to a dead window.
        if (job_.held()) {
            dialogs().message(meter::JobHandle::refusal());
            return;
        }
        Q_EMIT unload_requested();
    });
    for (const Setting& s : k_settings)
        connect(buttons_[s.button], &QPushButton::clicked, this, [this, n = s.button] { setting_click(n); });
    load();
}

MeterParamsWindow::~MeterParamsWindow() = default;

QPushButton* MeterParamsWindow::button(int n) const
{
    const auto it = buttons_.find(n);
    return it == buttons_.end() ? nullptr : it->second;
}

void MeterParamsWindow::load()
{
    const AppState& st = app();
    setWindowTitle(QStringLiteral("系统参数[%1]").arg(st.report_title));
    Combo1->setCurrentIndex(1);
    Combo2->setCurrentIndex(0);
    Combo3->setCurrentIndex(0);
    Combo5->setCurrentIndex(0);
    for (int i = 0; i < 10; ++i)
        PVNumeric1[static_cast<std::size_t>(i)]->setValue(st.alarm_limits[static_cast<std::size_t>(i)]);
    Check1_0->setChecked(st.alarm_enabled);
    keep_3d_frame(buttons_[1], 2, 3);
}

bool MeterParamsWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        for (int n : {1, 2, 3})
            keep_3d_frame(buttons_[n], 6, 2);
    return QWidget::event(e);
}

void MeterParamsWindow::closeEvent(QCloseEvent* e)
{
    if (job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

std::uint8_t MeterParamsWindow::station() const { return meter::station_byte(ep_.link().settings().station); }

void MeterParamsWindow::CurtButton1_Click()
{
    if (!job_.take(QStringLiteral("召测参数:")))
        return;
    try {
        task_title = QStringLiteral("召测参数:");
        const MeterSettingsRead r = read_meter_settings(ep_, station());
        if (!r.locked) {
            // A lock whose echo was lost may still have locked the meter:
            // the release goes first. Both boxes of the failed lock, the
            // write's and the read's, come once the job has ended.
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据:设置失败！"));
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
            release();
            job_.end();
            return;
        }
        // The boxes take the values once the link vouches for both replies;
        // while one is in doubt the reads run again, and none is shown.
        if (!r.vouched) {
            meter::JobHandle::status(task_title + QStringLiteral("通讯失败!"));
            meter::JobHandle::tell_at_end(QStringLiteral("召测设置参数失败！"));
            job_.end();
            return;
        }
        const meter::ReadResult& w = r.page;
        const meter::ReadResult& f = r.settings;
        QString msg;
        if (!w.ok)
            msg = QStringLiteral("召测页面信息失败！\n");
        if (const int page = w.integer(0) & meter::codes::page_mask; page != 0)
            msg = QStringLiteral("页面位置为第%1页，请重新定位！").arg(page);
        if (!msg.isEmpty()) {
            meter::JobHandle::tell_at_end(msg);
            job_.end();
            return;
        }
        // Codes outside the lists select their first entry.
        Combo1->setCurrentIndex(std::max(0, w.integer(1) % 5 - 1));
        Combo3->setCurrentIndex(std::max(0, w.integer(3) % 5 - 1));
        Combo5->setCurrentIndex(0);
        Text7[1]->setText(QString::number(w.integer(5) / 60));
        Text7[2]->setText(QString::number(w.integer(5) % 60));
        if (f.ok) {
            QLineEdit* const order[5] = {Text5, Text6, Text3, Text4, Text7[0]};
            for (int k = 0; k < 5; ++k)
                order[k]->setText(fmt::number(f.single(k), k_pattern));
            Text1->setText(fmt::number(double(f.single(5)) * 100, k_pattern));
            Text2->setText(fmt::number(double(f.single(6)) * 100, k_pattern));
            meter::JobHandle::status(task_title + QStringLiteral("成功!"));
            job_.end();
            dialogs().message(task_title + QStringLiteral("成功!"));
            return;
        }
        meter::JobHandle::status(task_title + QStringLiteral("通讯失败!"));
        meter::JobHandle::tell_at_end(QStringLiteral("召测设置参数失败！"));
    } catch (const meter::LinkError& e) {
        meter::JobHandle::tell_at_end(e.text());
    }
    // No release: the meter stays locked on page 0 until "解锁0页" (or
    // another job's release) frees it, as after every parameter read.
    job_.end();
}

void MeterParamsWindow::release()
{
    try {
        ep_.para_set(meter::reg::command, meter::codes::release, 2);
    } catch (const meter::LinkError&) {
        // Nothing could be sent: the next job's lock and release reset the meter.
    }
}

void MeterParamsWindow::setting_click(int n)
{
    const auto it = std::find_if(std::begin(k_settings), std::end(k_settings),
                                 [n](const Setting& s) { return s.button == n; });
    if (it == std::end(k_settings))
        return;
    // The number typed into a box goes to the meter only as typed, read as
    // every number box reads it (fmt::typed_float): a text that is not
    // wholly a number, a comma, or a number a float cannot carry as itself
    // is refused, naming the text (the write's title names the box, and a
    // part of the time its part), and nothing is sent.
    QString refused;
    auto typed = [&refused](const QLineEdit* box, const char* caption = "") {
        const fmt::TypedFloat t = fmt::typed_float(box->text());
        if (!t.ok() && refused.isEmpty())
            refused = QString::fromUtf8(caption) + t.reason;
        return t.value;
    };
    // A band typed in per cent goes to the meter as a fraction, which a
    // float must carry as well.
    auto band = [&](const QLineEdit* box) {
        const double fraction = typed(box) / 100;
        if (refused.isEmpty() && !fmt::float_carries(fraction))
            refused = fmt::float_refusal(box->text(), fraction);
        return fraction;
    };
    double v = 0;
    switch (n) {
    case 2: v = Combo1->currentIndex() + 1; break;
    case 6: v = Combo3->currentIndex() + 1; break;
    case 17: {
        // The meter counts whole minutes in a 16-bit register.
        const double hours = typed(Text7[1], "小时");
        const double minutes = typed(Text7[2], "分钟");
        v = hours * 60 + minutes;
        if (refused.isEmpty() && (hours < 0 || minutes < 0 || v != std::floor(v) || v > 65535))
            refused = QStringLiteral("累计时间“%1”时“%2”分超出范围（合计须为 0 至 65535 分钟的整数）")
                          .arg(Text7[1]->text(), Text7[2]->text());
        break;
    }
    case 12: v = typed(Text5); break;
    case 13: v = typed(Text6); break;
    case 10: v = typed(Text3); break;
    case 11: v = typed(Text4); break;
    case 15: v = typed(Text7[0]); break;
    // The bands are shown in per cent of the fraction the meter reports;
    // they go back as that fraction, so a read and a write keep the value.
    case 8: v = band(Text1); break;
    case 9: v = band(Text2); break;
    case 4: v = Combo2->currentIndex() + meter::codes::energy_start; break;
    case 16: {
        const int x = Combo5->currentIndex();
        v = x > 4 ? x + 128 : x;
        break;
    }
    }
    const QString title = QString::fromUtf8(it->title);
    if (!refused.isEmpty()) {
        dialogs().message(title + QStringLiteral(":") + refused + QStringLiteral("，未设置！"));
        return;
    }
    if (!job_.take(title + u':'))
        return;
    try {
        // A value the write cannot carry (a negative or too long time, a
        // number beyond the float range) is refused before anything is sent.
        if (!std::isfinite(v))
            throw meter::LinkError(QStringLiteral("数值溢出：%1").arg(v));
        ep_.para_set(title, it->reg, v, it->tp);
    } catch (const meter::LinkError& e) {
        meter::JobHandle::tell_at_end(title + QStringLiteral(":") + e.text());
    }
    job_.end();
}

void MeterParamsWindow::CurtButton18_Click()
{
    if (!job_.take(QStringLiteral("校准时间:")))
        return;
    meter::set_meter_clock(ep_);
    task_title = ep_.task_title;
    job_.end();
}

void MeterParamsWindow::CurtButton5_Click()
{
    for (int k = 0; k < 5; ++k) {
        if (PVNumeric1[static_cast<std::size_t>(2 * k)]->value()
            < PVNumeric1[static_cast<std::size_t>(2 * k + 1)]->value()) {
            dialogs().message(QString::fromUtf8(k_limit_messages[k]));
            return;
        }
    }
    AppState& st = app();
    st.alarm_enabled = Check1_0->isChecked();
    for (std::size_t i = 0; i < 10; ++i)
        st.alarm_limits[i] = static_cast<float>(PVNumeric1[i]->value());
    Q_EMIT limits_applied();
}

}  // namespace realtime
