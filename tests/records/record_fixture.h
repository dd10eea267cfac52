#pragma once
// A home with a record session on it, as the main window holds one: records
// are saved through the life cycle's own save, and the hooks that the main
// window's other subsystems fill record what they were given.
#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <memory>

using namespace records;

class RecordLoadTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
        s = std::make_unique<RecordSession>(db, home());
        ASSERT_TRUE(s->start_up("测试报告", &error)) << qPrintable(error);
        LifecycleHooks& h = s->lifecycle.hooks;
        h.refresh_report = [this](QString*) -> const Workbook* { return &report; };
        h.replot_realtime = [this](const std::vector<RtRow>& p) { plotted = p; };
        h.draw_transient = [this](const TransientCurve& c) { curves.push_back(c); };
        h.after_load = [this] { ++after_load; };
        s->lifecycle.today = [] { return QDate(2026, 12, 15); };
        s->lifecycle.inew_Click();
        dialogs_.clear();
    }
    // A record with logs and sudden load results, saved and left on screen.
    void fill_params(const QString& serial)
    {
        const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子",
                               "同步机", "无刷", "0.8", "50.5", "20℃", "55%", "100kPa",
                               "王五", "赵六"};
        for (int i = 0; i < t.size(); ++i)
            s->params.set_text(i, t[i]);
    }
    void save_record(const QString& serial)
    {
        fill_params(serial);
        RecordBooks& b = s->books;
        b.steady_book.set_text(1, 1, 2, "231.5");
        b.alarm_log.set_text(1, 1, 1, "10:00:00");
        b.alarm_log.set_text(1, 2, 1, "10:00:05");
        // Inspection across midnight: the rows after it sort first.
        b.rt_log.set_text(1, 1, 1, "23:59:58");
        b.rt_log.set_text(1, 1, 2, "230");
        b.rt_log.set_text(1, 2, 1, "00:00:01");
        b.rt_log.set_text(1, 2, 2, "231");
        b.rt_log.set_text(1, 3, 1, "00:00:02");
        Workbook& d = b.data_book;
        d.set_text(kDataSheet, 1, 1, "400");
        d.set_text(kDataSheet, 1, 8, "2");
        d.set_text(kDataSheet, 51, 1, "398.25");
        d.set_text(kDataSheet, 52, 1, "401");
        d.set_text(kDataSheet, 2, 7, "0.05");
        d.set_text(kDataSheet, 10, 1, "δu%: -12.50");
        d.set_text(kDataSheet, 14, 1, "350.0V");
        d.set_text(kDataSheet, 21, 1, "1.5s");
        d.set_text(kDataSheet, 11, 2, "48.20");
        d.set_text(kDataSheet, 15, 2, "2.00s");
        dialogs_.push(Answer::Cancel);
        s->lifecycle.isave_Click();
        ASSERT_FALSE(app().new_record) << qPrintable(dialogs_.messages().front());
        dialogs_.clear();
    }

    Database db;
    std::unique_ptr<RecordSession> s;
    Workbook report;
    std::vector<RtRow> plotted;
    std::vector<TransientCurve> curves;
    int after_load = 0;
};

