// The accuracy window end to end against the simulated meter.
#include "report_fixture.h"
#include "reports/accuracy_report_window.h"
#include "reports/recovery.h"

#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>

using namespace reports;

TEST_F(ReportSimTest, AccuracyCapturesIntoRowsHeadedForIt)
{
    AccuracyReportWindow w(host_);
    activate(w);  // no report chosen yet: the accuracy sheet
    Workbook& b = w.book();
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    EXPECT_TRUE(w.Frame1_0->isHidden());
    EXPECT_TRUE(w.Frame1_1->isHidden());

    w.F1Book1_HeadingClick(9, 0);   // not a measurement row
    w.F1Book1_HeadingClick(10, 3);  // a cell, not the heading
    EXPECT_TRUE(received().isEmpty());
    const QTime before = QTime::currentTime();
    w.F1Book1_HeadingClick(10, 0);
    const QTime after = QTime::currentTime();
    EXPECT_EQ(b.text(10, 3), "230.07");
    EXPECT_EQ(b.text(10, 7), "1.031");
    EXPECT_NEAR(*b.number(1, 10, 10), 24.3, 1e-9);  // entered as typed
    EXPECT_TRUE(b.is_number(1, 10, 3));  // values go in as entries
    // The capture time, "hh:mm:ss" on the 24-hour clock, as text.
    const QString at = b.text(10, 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$")).match(at).hasMatch())
        << at.toStdString();
    EXPECT_FALSE(b.is_number(1, 10, 1));
    const QTime t = QTime::fromString(at, QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(t.isValid()) << at.toStdString();
    if (after >= before)  // not across midnight
        EXPECT_TRUE(t >= before.addMSecs(-before.msec()) && t <= after) << at.toStdString();

    // The floating button follows the pointer over columns 1 to 12.
    w.F1Book1_MouseMove(12, 13, {50, 50});
    EXPECT_TRUE(w.jcb2->isHidden());
    w.F1Book1_MouseMove(5, 3, {50, 50});
    EXPECT_TRUE(w.jcb2->isHidden());
    w.F1Book1_MouseMove(12, 3, {50, 50});
    EXPECT_FALSE(w.jcb2->isHidden());
    EXPECT_EQ(w.capture_row, 12);
    w.jcb2->click();
    EXPECT_EQ(b.text(12, 3), "230.07");

    quick(w);
    sim_.fault_at(2, {metersim::Fault::ShortReply});  // the read, after the lock
    w.F1Book1_HeadingClick(14, 0);
    EXPECT_EQ(dialogs_.messages().back(), "召测失败，请重试！");
    EXPECT_EQ(b.text(14, 3), "");
    sim_.clear_faults();

    // Export name, clear, factory record, close keeps the recovery file.
    app().export_path = temp_path("");
    w.xpcmdbutton3->click();
    EXPECT_TRUE(dialogs_.last()->text.endsWith("/精度测试报告p1.xlsx"));
    w.jcbutton1->click();
    EXPECT_EQ(b.text(10, 3), "");
    w.set_choice(2, false);
    activate(w);
    EXPECT_EQ(b.text(1, 1), "机组出厂记录");
    EXPECT_FALSE(w.Frame1_1->isHidden());
    w.jcbutton1->click();
    EXPECT_EQ(b.text(1, 1), "稳压精度测量报告");
    Workbook rec;
    ASSERT_TRUE(rec.save(recovery_path(home())));
    w.close();
    EXPECT_TRUE(QFile::exists(recovery_path(home())));
}
