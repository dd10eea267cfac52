#include "testcontrol/window_tests.h"

#include "link/data_lock.h"
#include "link/frames.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/busy_dialog.h"
#include "jobs/vouched_reads.h"
#include "testcontrol/tc_common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <array>
#include <cmath>
#include <optional>

namespace testcontrol {
namespace {

constexpr int kSheet = records::kDataSheet;
constexpr std::array<int, 15> kZdRows{4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22};
constexpr std::array<int, 15> kBdRows{4, 8, 12, 16, 5, 9, 13, 17, 6, 10, 14, 18, 20, 21, 22};
constexpr std::array<int, 9> kSteadyRows{4, 5, 6, 16, 17, 18, 20, 21, 22};
constexpr std::array<double, 11> kFractions{0, 0.25, 0.5, 0.75, 1, 1.1, 1, 0.75, 0.5, 0.25, 0};

QString pair(double a, double b)
{
    const QString p = QStringLiteral("######0.0");
    return fmt::number(a, p) + u'/' + fmt::number(b, p);
}

int code_of(WindowTest t) { return t == WindowTest::Voltage ? 33 : t == WindowTest::Frequency ? 34 : 35; }

}  // namespace

QStringList load_step_captions()
{
    QStringList out;
    for (const char* c : {"0%", "25%", "50%", "75%", "100%", "110%", "100%", "75%", "50%", "25%", "0%"})
        out << QLatin1String(c) + QStringLiteral("负载下");
    return out;
}

QString idle_caption(WindowTest t)
{
    return t == WindowTest::Voltage ? QStringLiteral("电压整定")
           : t == WindowTest::Frequency ? QStringLiteral("频率整定") : QStringLiteral("波动试验");
}

QString stop_caption(WindowTest t)
{
    return t == WindowTest::Fluctuation ? QStringLiteral("停止波动") : QStringLiteral("停止试验");
}

void build_own_sheet(TestWindow w, Workbook& own)
{
    const bool zd = w == TestWindow::Setting;
    own.set_text(1, 1, QString(28, u' ') + (zd ? QStringLiteral("机组整定试验测定") : QStringLiteral("机组波动试验测定")));
    if (zd) own.set_text(3, 1, QStringLiteral("上升/下降"));
    for (int s = 0; s <= 10; ++s) own.set_text(3, s + 2, fmt::number(kFractions[s], QStringLiteral("0%")));
    const QStringList zd_labels{"电压1绝对范围", "电压1相对范围", "电压1最大/最小", "电压2绝对范围", "电压2相对范围",
                                "电压2最大/最小", "电压3绝对范围", "电压3相对范围", "电压3最大/最小", "电压绝对范围",
                                "电压相对范围", "电压最大/最小", "频率绝对范围", "频率相对范围", "频率最大/最小"};
    const QStringList bd_labels{"电压1最大值", "电压1最小值", "稳态电压偏差1", "电压2最大值", "电压2最小值",
                                "稳态电压偏差2", "电压3最大值", "电压3最小值", "稳态电压偏差3", "平均电压最大值",
                                "平均电压最小值", "稳态电压偏差", "频率波动最大值", "频率波动最小值", "稳态频率带"};
    for (int i = 0; i < 15; ++i) own.set_text(kZdRows[i], 1, (zd ? zd_labels : bd_labels)[i]);
    // Room for the longest label and a "231.2/229.5" pair; the chart
    // picture's rows a little taller, and the page laid across so that the
    // table and the picture print on one sheet of paper.
    own.set_col_width(1, 1900);
    for (int c = 2; c <= 12; ++c) own.set_col_width(c, 1200);
    for (int r = 24; r <= 36; ++r) own.set_row_height(r, 300);
    wb::PageSetup ps = own.page_setup(1);
    ps.landscape = true;
    ps.margin_left = ps.margin_right = 0.5;
    ps.margin_top = ps.margin_bottom = 0.5;
    own.set_page_setup(1, ps);
}

void load_from_data(TestWindow w, const Workbook& data, Workbook& own, CurveChart& chart)
{
    const int col = data_column(w);
    chart.points = kCurvePoints;
    for (int i = 0; i < kCurvePoints; ++i) {
        for (int ch = 0; ch < 5; ++ch)
            chart.values[ch][i] = static_cast<float>(fmt::leading_number(data.text(kSheet, 1 + 600 * ch + i, col)));
        chart.labels[i] = QString::number((i + 1) / 2.0);
    }
    const auto& rows = w == TestWindow::Setting ? kZdRows : kBdRows;
    for (int s = 0; s <= 10; ++s)
        for (int n = 1; n <= 15; ++n) own.set_text(rows[n - 1], s + 2, data.text(kSheet, 3000 + 50 * s + n, col));
}

void file_results(WindowTest t, const std::vector<double>& v, int step, Workbook& own, Workbook& data,
                  Workbook& steady)
{
    const int c = step + 2;
    const int block = 3001 + 50 * step;
    const auto at = [&](int k) { return k < static_cast<int>(v.size()) ? v[k] : 0.0; };
    if (t == WindowTest::Fluctuation) {
        for (int k = 0; k < 15; ++k) own.set_text(kBdRows[k], c, fmt::number(at(k), QStringLiteral("######0.00")));
        for (int k = 0; k < 15; ++k) data.set_text(kSheet, block + k, 11, fmt::number(at(k), QStringLiteral("######0.00")));
        for (int i = 0; i < 9; ++i) steady.set_text(step + 1, 31 + i, 1, own.text(kSteadyRows[i], c));
        return;
    }
    if (t == WindowTest::Voltage) {
        for (int ch = 0; ch < 4; ++ch) {
            const int base = 4 + 4 * ch;
            own.set_text(base, c, pair(at(8 + ch), at(ch)));
            own.set_text(base + 1, c, pair(at(12 + ch), at(4 + ch)));
            own.set_text(base + 2, c, pair(at(16 + ch), at(20 + ch)));
        }
        for (int i = 0; i < 12; ++i) data.set_text(kSheet, block + i, 10, own.text(kZdRows[i], c));
        for (int i = 0; i < 6; ++i) steady.set_text(step + 1, 31 + i, 2, own.text(kSteadyRows[i], c));
        return;
    }
    own.set_text(20, c, pair(at(2), at(0)));
    own.set_text(21, c, pair(at(3), at(1)));
    own.set_text(22, c, pair(at(4), at(5)));
    for (int i = 0; i < 3; ++i) data.set_text(kSheet, block + 12 + i, 10, own.text(20 + i, c));
    for (int i = 0; i < 3; ++i) steady.set_text(step + 1, 37 + i, 2, own.text(20 + i, c));
}

WindowTestRun::WindowTestRun(meter::LinkEndpoint& ep, Host host)
    : ep_(ep), host_(std::move(host)), routine_(ep, task_title, {host_.status})
{
}

void WindowTestRun::release()
{
    try {
        ep_.para_set(meter::reg::command, meter::codes::release, 2);
    } catch (const std::exception&) {
        // Best effort: the next job's lock and release reset the meter.
    }
}

void WindowTestRun::failed(const QString& title)
{
    // The start's "…成功!" (or the stop's) must not stand for a test whose
    // results never came.
    const QString text = title + QStringLiteral(":通讯失败!");
    if (host_.status) host_.status(text);
    if (BusyDialog* d = press_if_loaded()) {
        // A countdown still running (the wait's limit passed) ends with the job.
        if (d->counting()) d->stop_countdown();
        d->finish(text);
    }
}

void WindowTestRun::restore(WindowTest t)
{
    // The window idle again: captions, buttons, the countdown face gone.
    if (host_.set_running) host_.set_running(t, false);
    if (BusyDialog* d = press_if_loaded(); d && d->counting()) d->stop_countdown();
}

void WindowTestRun::countdown_end(WindowTest t)
{
    // The idle caption ends the run's wait; the run then reads its results.
    if (host_.set_running) host_.set_running(t, false);
}

void WindowTestRun::stop(WindowTest t)
{
    if (!job_.held())
        return;
    // The idle caption ends the run's wait; the run then releases (or
    // reads under its lock) and ends the job.
    job_.set_stop({});
    if (host_.set_running) host_.set_running(t, false);
    if (BusyDialog* d = press_if_loaded()) d->stop_countdown();
    routine_.test(stop_caption(t), meter::codes::stop_test, 0);
}

bool WindowTestRun::run(WindowTest t, int step)
{
    AppState& st = app();
    const bool bd = t == WindowTest::Fluctuation;
    // The main window's task title names the running test in refusals.
    const QString main_title = bd ? QStringLiteral("启动波动") : idle_caption(t);
    if (!job_.take(main_title, [this, t] { restore(t); }, host_.window))
        return false;
    std::optional<meter::DataLock> lock;  // released on every way out once made
    try {
        st.task_title = main_title;
        task_title = idle_caption(t) + u':';
        const QString title = bd ? QStringLiteral("波动实验") : idle_caption(t);
        if (!routine_.test(title, code_of(t), 0)) {
            // The fluctuation test's clean-up writes the release; the
            // setting tests have nothing to release. The box comes after it,
            // once the job has ended.
            meter::JobHandle::tell_at_end(task_title + QStringLiteral("通讯失败!"));
            if (bd) release();
            job_.end();
            return false;
        }
        const int tick = std::max(1, static_cast<int>(std::lround(400 * time_scale)));
        press().show();
        press().start_countdown(tick, QStringLiteral("实验中，请等待60秒！"),
                                [r = QPointer<WindowTestRun>(this), t] {
                                    if (r) r->countdown_end(t);
                                });
        if (host_.set_running) host_.set_running(t, true);
        job_.set_stop([this, t] { stop(t); });

        QElapsedTimer waited;
        waited.start();
        const qint64 limit = static_cast<qint64>(65000 * time_scale);
        while (waited.elapsed() <= limit) {
            if (host_.caption && host_.caption(t) == idle_caption(t)) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);  // a pass without a pause would spin a core for a minute
        }
        // The countdown is over (or its limit passed): "返回静态" has nothing
        // more to stop, and the window goes idle when the job ends.
        job_.set_stop({});
        const QString station = host_.station_text ? host_.station_text() : QStringLiteral("1");
        const meter::RegisterBlock& results = t == WindowTest::Voltage     ? meter::blocks::zdu_result
                                              : t == WindowTest::Frequency ? meter::blocks::zdf_result
                                                                           : meter::blocks::bd_result;
        const int reg = results.reg;
        const int count = results.size;
        if (bd) {
            lock.emplace(ep_);
            if (!lock->taken()) {
                // The release first, then the test's end; the box last.
                lock.reset();
                failed(title);
                meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
                job_.end();
                return false;
            }
        } else {
            release();
        }
        meter::ReadResult r;
        const bool vouched = meter::read_vouched(ep_, [&] {
                                 r = ep_.TX(station_of(station), reg, meter::tp_single, static_cast<std::uint8_t>(count));
                                 return r.ok;
                             }).vouched;
        if (!vouched || !r.ok || r.size() < count / 2) {
            lock.reset();
            failed(title);
            meter::JobHandle::tell_at_end(QStringLiteral("召测试验数据失败！"));
            job_.end();
            return false;
        }
        if (host_.own && host_.data && host_.steady) file_results(t, r.values, step, *host_.own, *host_.data, *host_.steady);
        lock.reset();
        job_.end();
        return true;
    } catch (const std::exception& ex) {
        // Past the start (whose errors end inside test()) only the lock,
        // the read, the release and the station box throw.
        // The fluctuation test's clean-up releases; a lock made releases
        // itself. The error's box comes once the test has ended.
        if (lock) lock.reset();
        else if (bd) release();
        failed(bd ? QStringLiteral("波动实验") : idle_caption(t));
        meter::JobHandle::tell_at_end(QString::fromStdString(ex.what()));
        job_.end();
        return false;
    }
}

}  // namespace testcontrol
