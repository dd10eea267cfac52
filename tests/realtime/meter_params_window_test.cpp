// The meter parameter window against the simulated meter.
#include "jobs/job_handle.h"
#include "support/meter_sim_fixture.h"
#include "support/typing.h"
#include "link/frames.h"
#include "realtime/meter_params_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

using metersim::Fault;
using metersim::MeterModel;

class MeterParamsWindowTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().report_title = QStringLiteral("T");
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = true;
        w_ = std::make_unique<realtime::MeterParamsWindow>();
        w_->set_endpoint(meter::LinkEndpoint(QStringLiteral("frm_qt"), 200, meter::ReadForm::C));
    }
    void TearDown() override
    {
        w_.reset();
        LinkSimTest::TearDown();
    }
    QString write(int reg, double v, int tp) { return meter::hex(meter::write_frame(1, reg, v, tp)); }
    QString read(int reg, int n) { return meter::hex(meter::read_frame(1, reg, n)); }
    int locked_page()
    {
        int p = -2;
        sim_.with_model([&](MeterModel& m) { p = m.locked_page(); });
        return p;
    }
    std::unique_ptr<realtime::MeterParamsWindow> w_;
};

TEST_F(MeterParamsWindowTest, LoadsTheLimitsAndReadsTheMeter)
{
    EXPECT_EQ(w_->windowTitle(), "系统参数[T]");
    EXPECT_EQ(w_->Combo1->currentText(), "3P4W");
    EXPECT_FLOAT_EQ(w_->PVNumeric1[6]->value(), 0.95);
    EXPECT_TRUE(w_->Check1_0->isChecked());

    sim_.with_model([](MeterModel& m) {
        m.set_reg(0, 1, 4);
        m.set_reg(0, 3, 5);
        m.set_reg(0, 5, 125);
        m.set_float(0, 6, 2.5f);
        m.set_float(0, 10, 230.004f);
        m.set_float(0, 16, 0.05f);
    });
    w_->Combo5->setCurrentIndex(3);
    w_->button(1)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测参数:成功!"});
    EXPECT_EQ(w_->Combo1->currentText(), "1P2W");
    EXPECT_EQ(w_->Combo3->currentIndex(), 0);  // code 5 is no entry
    EXPECT_EQ(w_->Combo5->currentIndex(), 0);
    EXPECT_EQ(w_->Text7[1]->text(), "2");
    EXPECT_EQ(w_->Text7[2]->text(), "5");
    EXPECT_EQ(w_->Text5->text(), "2.50");
    EXPECT_EQ(w_->Text3->text(), "230.00");
    EXPECT_EQ(w_->Text1->text(), "5.00");
    // The lock, the two reads and the read that vouches for them; no
    // release follows: the meter stays locked on page 0 until "解锁0页"
    // frees it.
    EXPECT_EQ(received(), (QStringList{write(0, 128, 2), read(0, 6), read(6, 14), read(0, 1)}));
    EXPECT_EQ(locked_page(), 0);

    // "解锁0页" with "控制" frees it.
    sim_.clear_log();
    w_->button(16)->click();
    EXPECT_EQ(received(), QStringList{write(0, 0, 2)});
    EXPECT_EQ(locked_page(), -1);

    // The float block fails: the page values are already in the boxes, and
    // the meter stays locked.
    dialogs_.clear();
    sim_.clear_log();
    sim_.with_model([](MeterModel& m) { m.set_reg(0, 1, 0); });
    sim_.fault_at(3, {Fault::NoReply});
    w_->button(1)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测设置参数失败！"});
    EXPECT_EQ(w_->Combo1->currentText(), "3P3W");
    // The read after the last takes the shape least lately taken.
    EXPECT_EQ(received(), (QStringList{write(0, 128, 2), read(0, 6), read(6, 14), read(0, 3)}));
    EXPECT_EQ(locked_page(), 0);

    // After the failure question was cancelled the lock still goes out, the
    // read fails at once and nothing more is sent.
    dialogs_.clear();
    sim_.clear_log();
    meter::meter_link().set_failure_count(-1);
    w_->button(1)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测页面信息失败！\n"});
    EXPECT_EQ(received(), QStringList{write(0, 128, 2)});
    meter::meter_link().set_failure_count(0);


    // A failed lock reads nothing; the release follows (the lock may have
    // reached the meter although its echo did not come back).
    dialogs_.clear();
    sim_.clear_log();
    sim_.set_fault({Fault::NoEcho});
    w_->button(1)->click();
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"锁定数据:设置失败！", "锁定数据失败，请重试！"}));
    EXPECT_EQ(received(), (QStringList{write(0, 128, 2), write(0, 0, 2)}));
}

TEST_F(MeterParamsWindowTest, SettingButtonsWriteOneRegisterEach)
{
    w_->Combo5->setCurrentIndex(5);  // "锁定0页"
    w_->button(16)->click();
    w_->Combo5->setCurrentIndex(0);  // "解锁0页"
    w_->button(16)->click();
    w_->Combo2->setCurrentIndex(2);  // "清零"
    w_->button(4)->click();
    w_->Text7[1]->setText("2");
    w_->Text7[2]->setText("5");
    w_->button(17)->click();
    w_->Text1->setText("5.00");
    w_->button(8)->click();
    w_->Text3->setText("400");
    w_->button(10)->click();
    EXPECT_EQ(received(), (QStringList{write(0, 133, 2), write(0, 0, 2), write(0, 18, 2),
                                       write(5, 125, 2), write(16, 0.05, 4), write(10, 400, 4)}));
    EXPECT_EQ(dialogs_.messages().back(), "设置额定电压:设置成功！");
    float band = 0;
    sim_.with_model([&](MeterModel& m) { band = m.get_float(0, 16); });
    EXPECT_FLOAT_EQ(band, 0.05f);

    // A time the register cannot hold is refused before anything is sent.
    sim_.clear_log();
    w_->Text7[1]->setText("-1");
    w_->button(17)->click();
    EXPECT_EQ(dialogs_.messages().back(),
              "设置累计时间:累计时间“-1”时“5”分超出范围（合计须为 0 至 65535 分钟的整数），未设置！");
    EXPECT_TRUE(received().isEmpty());

    // Another job holds the link: refused with its title.
    meter::JobHandle job("突加实验:");
    w_->button(2)->click();
    w_->button(1)->click();
    EXPECT_EQ(dialogs_.messages().back(), "突加实验:,进行中!请勿操做此项!");
    EXPECT_TRUE(received().isEmpty());
}

// Each row: a text typed into a box, then its row's "设置": the box is
// refused with the field's name and the text, and the meter receives
// nothing; or the number goes to the meter as typed. Every box reads its
// text as the others do: full-width digits as digits, a comma refused, and
// a number a float cannot carry (too large, or too small to stay itself)
// refused.
TEST_F(MeterParamsWindowTest, EveryBoxReadsItsTextOneWayAndATypoSendsNothing)
{
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    const QString too_big = "超出数值范围（绝对值不能大于3.402823E+38），未设置！";
    const QString too_small = "超出数值范围（不为 0 时绝对值不能小于1.175494E-38），未设置！";
    const QString comma = "不是有效的数字（小数点请用“.”，数字中不能有逗号），未设置！";
    const QString time_range = "分超出范围（合计须为 0 至 65535 分钟的整数），未设置！";
    struct Row {
        int button;
        QLineEdit* box;
        const char* typed;
        QString box_text;  // the one box shown
        const char* field; // what it names
        QString frame;     // what the meter receives, if anything
    };
    const Row rows[] = {
        {8, w_->Text1, "abc", "设置电压容差带:“abc”不是有效的数字，未设置！", "电压容差带", {}},
        {8, w_->Text1, "1e39", "设置电压容差带:“1e39”" + too_big, "电压容差带", {}},
        {8, w_->Text1, "1e-37", "设置电压容差带:“1e-37”" + too_small, "电压容差带", {}},  // 1e-39 as a fraction
        {8, w_->Text1, "５", "设置电压容差带:设置成功！", "电压容差带", write(16, 0.05, 4)},
        {9, w_->Text2, "", "设置频率容差带:“”不是有效的数字，未设置！", "频率容差带", {}},
        {10, w_->Text3, "400x", "设置额定电压:“400x”不是有效的数字，未设置！", "额定电压", {}},
        {10, w_->Text3, "1e39", "设置额定电压:“1e39”" + too_big, "额定电压", {}},
        {10, w_->Text3, "1e-50", "设置额定电压:“1e-50”" + too_small, "额定电压", {}},
        {10, w_->Text3, "1,5", "设置额定电压:“1,5”" + comma, "额定电压", {}},
        {10, w_->Text3, "１２３", "设置额定电压:设置成功！", "额定电压", write(10, 123, 4)},
        {10, w_->Text3, "0", "设置额定电压:设置成功！", "额定电压", write(10, 0, 4)},
        {11, w_->Text4, "5,00", "设置额定频率:“5,00”" + comma, "额定频率", {}},
        {11, w_->Text4, "５０．５", "设置额定频率:设置成功！", "额定频率", write(12, 50.5, 4)},
        {15, w_->Text7[0], "5O.00", "设置额定空载频率:“5O.00”不是有效的数字，未设置！", "空载频率", {}},
        {12, w_->Text5, "-1e40", "设置电压变比:“-1e40”" + too_big, "电压变比", {}},
        {13, w_->Text6, "1 0", "设置电流变比:“1 0”不是有效的数字，未设置！", "电流变比", {}},
        {13, w_->Text6, "１，５", "设置电流变比:“１，５”" + comma, "电流变比", {}},
        {17, w_->Text7[1], "x", "设置累计时间:小时“x”不是有效的数字，未设置！", "累计时间", {}},
        {17, w_->Text7[2], "1e39", "设置累计时间:分钟“1e39”" + too_big, "累计时间", {}},
        {17, w_->Text7[1], "-5", "设置累计时间:累计时间“-5”时“5”" + time_range, "累计时间", {}},
        {17, w_->Text7[1], "1100", "设置累计时间:累计时间“1100”时“5”" + time_range, "累计时间", {}},
        {17, w_->Text7[2], "0.5", "设置累计时间:累计时间“1”时“0.5”" + time_range, "累计时间", {}},
        {17, w_->Text7[1], "２", "设置累计时间:设置成功！", "累计时间", write(5, 125, 2)},
    };
    for (const Row& r : rows) {
        const QString typed = QString::fromUtf8(r.typed);
        // Every box holds a number the meter takes, but the row's.
        for (QLineEdit* b : {w_->Text1, w_->Text2, w_->Text3, w_->Text4, w_->Text5, w_->Text6, w_->Text7[0]})
            b->setText("5.00");
        w_->Text7[1]->setText("1");
        w_->Text7[2]->setText("5");
        dialogs_.clear();
        sim_.clear_log();
        testing_support::type_into(r.box, typed);
        ASSERT_EQ(r.box->text(), typed) << r.typed;
        QTest::mouseClick(w_->button(r.button), Qt::LeftButton);
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{r.box_text}) << r.button << " " << r.typed;
        EXPECT_TRUE(dialogs_.messages().front().contains(QString::fromUtf8(r.field))) << r.typed;
        EXPECT_EQ(received(), r.frame.isEmpty() ? QStringList{} : QStringList{r.frame}) << r.button << " " << r.typed;
        EXPECT_EQ(r.box->text(), typed) << "the box keeps what was typed";
        EXPECT_FALSE(meter::JobHandle::busy()) << r.typed;
    }
    // The other set buttons take a choice from a list, which takes no typing.
    for (QComboBox* c : {w_->Combo1, w_->Combo2, w_->Combo3, w_->Combo5})
        EXPECT_FALSE(c->isEditable()) << qPrintable(c->objectName());
    // Corrected, the same boxes are written.
    dialogs_.clear();
    sim_.clear_log();
    w_->Text3->setText(" 1e3 ");
    w_->button(10)->click();
    EXPECT_EQ(received(), QStringList{write(10, 1000, 4)});
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"设置额定电压:设置成功！"});
}

TEST_F(MeterParamsWindowTest, AlarmLimitsAreCheckedPairByPair)
{
    const auto before = app().alarm_limits;
    w_->PVNumeric1[0]->setValue(100);  // voltage upper below lower
    w_->PVNumeric1[2]->setValue(-5);   // current too, but voltage speaks first
    w_->button(5)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"电压上限不能低于下限！请检查！"});
    EXPECT_EQ(app().alarm_limits, before);

    w_->PVNumeric1[0]->setValue(200);  // equal passes
    w_->PVNumeric1[2]->setValue(20);
    w_->PVNumeric1[8]->setValue(55);
    w_->Check1_0->setChecked(false);
    w_->button(5)->click();
    EXPECT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_FALSE(app().alarm_enabled);
    EXPECT_EQ(app().alarm_limits[0], 200.0f);
    EXPECT_EQ(app().alarm_limits[8], 55.0f);
    EXPECT_EQ(app().alarm_limits[6], 0.95f);
}

// Each row: a text typed into a limit box, then "确定": the box reads it as
// every number box reads its text (full-width digits, sign and point as
// theirs), within its range and its three decimals; a key that would leave
// no such number, a comma among them, is not taken. Leaving the box shows
// the number taken.
TEST_F(MeterParamsWindowTest, TheLimitBoxesReadATypedTextAsEveryNumberBoxDoes)
{
    w_->TabStrip1->setCurrentIndex(1);
    w_->show();
    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    struct Row {
        int box;
        const char* typed;
        const char* shown;
        float limit;
    };
    const Row rows[] = {
        {0, "２４０", "240.000", 240},       {1, "　１９０．５", "190.500", 190.5f},
        {3, "－５", "-5.000", -5},           {6, "０．９９", "0.990", 0.99f},
        {4, "１，５", "15.000", 15},         {4, "2,5", "25.000", 25},
        {4, "123456", "12345.000", 12345},  // the range ends at 100000
        {7, "0.1234", "0.123", 0.123f},     {5, "x", "0.000", 0},  // left empty: as it was
    };
    for (const Row& r : rows) {
        QDoubleSpinBox* box = w_->PVNumeric1[std::size_t(r.box)];
        box->setFocus();
        testing_support::type_into(box, QString::fromUtf8(r.typed));
        dialogs_.clear();
        QTest::mouseClick(w_->button(5), Qt::LeftButton);
        EXPECT_TRUE(dialogs_.messages().empty()) << r.typed;
        EXPECT_EQ(box->text(), r.shown) << r.typed;
        EXPECT_EQ(app().alarm_limits[std::size_t(r.box)], r.limit) << r.typed;
    }
}

TEST_F(MeterParamsWindowTest, ItsOwnReplyTimeOutIsSixSeconds)
{
    // The window as the program makes it, with its own endpoint; the link's
    // time scale makes its 6000 ms last 3000 ms here.
    realtime::MeterParamsWindow own;
    EXPECT_EQ(own.endpoint().timeout_ms(), 6000);
    link_->set_time_scale(0.5);

    // 4.5 s late (scaled): past the main window's 5 s, still in time.
    sim_.fault_at(2, {Fault::Delay, 2250});  // after the lock
    own.button(1)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测参数:成功!"});

    // The page read's reply comes only once the window has given up on it.
    dialogs_.clear();
    sim_.fault_at(2, {Fault::Hold});
    QTimer late;
    late.setInterval(0);
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (dialogs_.messages().empty()) return;
        late.stop();
        sim_.release_held();
    });
    late.start();
    own.button(1)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测页面信息失败！\n"});
    sim_.release_held();
    QElapsedTimer gone;
    gone.start();
    while (sim_.holding() && gone.elapsed() < 10000) testing_support::pump(5);
    EXPECT_FALSE(sim_.holding()) << "the late reply is gone";
}
