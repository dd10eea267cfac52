#pragma once
// 系统参数 window, object name frm_qt
// The meter parameter window "系统参数": reads the meter's parameters,
// writes them one register at a time, sends the energy and page control
// codes, sets the meter's clock, and edits the PC-side alarm limits
// (app().alarm_limits / alarm_enabled). It talks to the meter through its
// own endpoint (form C reads: one attempt, no release afterwards).
//
// Each of its exchanges is a job with the window's job handle: its buttons
// refuse while another job (or one of its own) runs, so no second exchange
// ever starts inside another's wait, and "退出" is refused meanwhile.
#include "link/endpoint.h"
#include "jobs/job_handle.h"

#include <QWidget>
#include <array>
#include <map>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace realtime {

class MeterParamsWindow : public QWidget {
    Q_OBJECT
public:
    explicit MeterParamsWindow(QWidget* parent = nullptr);
    ~MeterParamsWindow() override;

    meter::LinkEndpoint& endpoint() { return ep_; }
    void set_endpoint(meter::LinkEndpoint ep) { ep_ = std::move(ep); }

    // The controls, by their names.
    QTabWidget* TabStrip1 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo5 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QLineEdit *Text5 = nullptr, *Text6 = nullptr;
    std::array<QLineEdit*, 3> Text7{};
    std::array<QDoubleSpinBox*, 10> PVNumeric1{};
    QCheckBox* Check1_0 = nullptr;
    QPushButton* button(int n) const;  // CurtButton<n>

    // The window's own task title; its read's messages begin with it.
    QString task_title;

    void CurtButton1_Click();       // "召测参数"
    void setting_click(int n);      // the setting and control buttons
    void CurtButton18_Click();      // "校准时间"
    void CurtButton5_Click();       // alarm limits "确定"

Q_SIGNALS:
    // "退出" was pressed: the owner unloads the window.
    void unload_requested();
    // "确定" stored new limits and the alarm switch.
    void limits_applied();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;  // frames the main buttons on activation

private:
    void load();
    void release();  // code 0 to register 0, best effort
    std::uint8_t station() const;

    meter::LinkEndpoint ep_;
    std::map<int, QPushButton*> buttons_;
    meter::JobHandle job_;
};

}  // namespace realtime
