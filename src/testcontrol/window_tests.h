#pragma once
// The timed tests of the two test windows at one step of the load ladder:
// the voltage and frequency setting tests (codes 33, 34; frm_chartzd) and
// the fluctuation test (code 35; frm_chartbd). A run writes the start code,
// counts 60 s down on the busy dialog, waits (at most 65 s) for the
// countdown end or the stop button, reads the result block and files it in
// the window's own sheet, the data book and the steady-state book. The run
// holds the busy state from its start to its end, the read included.
#include "link/endpoint.h"
#include "jobs/job_handle.h"
#include "workbook/workbook.h"
#include "testcontrol/curve_fetch.h"
#include "testcontrol/test_routine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace testcontrol {

enum class WindowTest { Voltage, Frequency, Fluctuation };

// "0%负载下" .. "110%负载下" .. "0%负载下", steps 0..10.
QStringList load_step_captions();
QString idle_caption(WindowTest t);   // "电压整定", "频率整定", "波动试验"
QString stop_caption(WindowTest t);   // "停止试验", "停止试验", "停止波动"

// The own sheet's design: title, row labels, the load fractions of row 3.
void build_own_sheet(TestWindow w, Workbook& own);
// Form_Load: the own sheet's results and the chart from the data book.
void load_from_data(TestWindow w, const Workbook& data, Workbook& own, CurveChart& chart);

// Filing of a result block read from the meter (values in meter order).
void file_results(WindowTest t, const std::vector<double>& v, int step, Workbook& own, Workbook& data,
                  Workbook& steady);

// A QObject only so that a countdown's end can find out whether it is still there.
class WindowTestRun : public QObject {
public:
    struct Host {
        std::function<QString()> station_text;
        std::function<void(const QString&)> status;
        // The window's buttons: running (caption of the test's button, the
        // others disabled) or idle again.
        std::function<void(WindowTest, bool running)> set_running;
        std::function<QString(WindowTest)> caption;  // the test button's caption now
        Workbook* own = nullptr;
        Workbook* data = nullptr;
        Workbook* steady = nullptr;
        QWidget* window = nullptr;  // where the tests run: the busy dialog stands in front of it
    };
    WindowTestRun(meter::LinkEndpoint& ep, Host host);

    // voltage_setting_test / frequency_setting_test / fluctuation_test; false when nothing was filed (or refused).
    bool run(WindowTest t, int step);
    // The stop button while the test runs (also "返回静态" of the main
    // window during the countdown).
    void stop(WindowTest t);
    // The run's countdown has ended: the window's buttons idle again.
    void countdown_end(WindowTest t);
    // A test runs (from its start to the end of its read).
    bool running() const { return job_.held(); }
    // The window's close rule: refused while a test runs.
    bool refuse_close(QCloseEvent* e) const { return job_.refuse_close(e); }

    QString task_title;         // the window's own
    double time_scale = 1.0;    // countdown and wait limit (tests run faster)

private:
    void restore(WindowTest t);
    void release();
    // The results were not read: the test's title followed by "通讯失败!".
    void failed(const QString& title);

    meter::LinkEndpoint& ep_;
    Host host_;
    TestRoutine routine_;
    meter::JobHandle job_;
};

}  // namespace testcontrol
