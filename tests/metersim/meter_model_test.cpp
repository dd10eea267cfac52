// The simulated meter's registers, command state machine and scenarios.
#include "link/frames.h"
#include "link/register_map.h"
#include "metersim/meter_model.h"
#include "metersim/meter_sim.h"

#include <gtest/gtest.h>

using metersim::MeterModel;

namespace {

// Goes through the model's request handler, so it has the side effects of a real poll (counters
// advance, the load ladder may step), which get_float and reg are used to avoid. The count is cast
// to eight bits, so keep it at 255 or below.
QByteArray read(MeterModel& m, int reg, int count)
{
    return m.handle(meter::read_frame(1, reg, static_cast<std::uint8_t>(count)));
}

// True only when the reply passes as a good echo of the request. tp selects how the value is sent:
// the tests use 4 for a float and 1 or 2 for whole numbers.
bool write(MeterModel& m, int reg, double v, int tp)
{
    const QByteArray q = meter::write_frame(1, reg, v, tp);
    return meter::reply_good(m.handle(q), q, meter::echo_length);
}

}  // namespace

TEST(MeterModel, ValuesNameTheirPlace)
{
    MeterModel m;
    const QByteArray r = read(m, 30, 66);
    // 66 registers are 132 data bytes; address, function, byte count and a two-byte CRC make 137.
    ASSERT_TRUE(meter::reply_good(r, meter::read_frame(1, 30, 66), 137));
    EXPECT_EQ(meter::rx_single(r, 0), 30.0f);
    // A float spans two registers, so index 1 from register 30 is register 32.
    EXPECT_EQ(meter::rx_single(r, 1), 32.0f);
    EXPECT_EQ(meter::rx_integer(read(m, meter::reg::wave_block + 7, 1), 0), 1755);
    // Index 2 from register 6 is register 10, which holds a real setting instead of its own
    // number.
    EXPECT_EQ(meter::rx_single(read(m, 6, 14), 2), 400.0f);  // rated voltage
}

TEST(MeterModel, LockFreezesAPageUntilRelease)
{
    MeterModel m;
    const auto run_time = [&] { return meter::rx_long(read(m, meter::reg::run_time, 2), 0); };
    const int t = run_time();
    // Unlocked, each read request moves the counter on by one.
    EXPECT_EQ(run_time(), t + 1);
    ASSERT_TRUE(write(m, 0, 128, 2));
    EXPECT_EQ(m.locked_page(), 0);
    const int frozen = run_time();
    EXPECT_EQ(run_time(), frozen);
    // 131 is 128 + 3: the lock moves straight from page 0 to page 3 with no release between.
    ASSERT_TRUE(write(m, 0, 131, 2));  // recorded wave of phase B
    EXPECT_EQ(meter::rx_integer(read(m, 0, 3), 0) & 7, 3);
    EXPECT_EQ(meter::rx_integer(read(m, 0, 3), 2), 25600);  // valid points
    // Read frames carry no page number, so the lock decides which page answers: 3 * 100000 + 4.
    EXPECT_EQ(meter::rx_single(read(m, 4, 2), 0), 300004.0f);
    ASSERT_TRUE(write(m, 0, 0, 2));
    EXPECT_EQ(m.locked_page(), -1);
    EXPECT_GT(run_time(), frozen);

    for (int code : {33, 32, 49, 17})
        ASSERT_TRUE(write(m, 0, code, 2));
    // The later code of each group stands: 49 replaces 33 and 32, and 17 changes the energy state
    // without disturbing the test state.
    EXPECT_EQ(m.test_state(), 49);
    EXPECT_EQ(m.energy_state(), 17);
    EXPECT_EQ(m.codes(), (std::vector<int>{128, 131, 0, 33, 32, 49, 17}));
}

TEST(MeterModel, WritesLandWhereTheyWereSent)
{
    MeterModel m;
    ASSERT_TRUE(write(m, 10, 380.0, 4));
    EXPECT_EQ(m.get_float(0, 10), 380.0f);
    ASSERT_TRUE(write(m, 1, 4, 2));
    EXPECT_EQ(m.reg(0, 1), 4);
    ASSERT_TRUE(write(m, 3, 2, 1));
    EXPECT_EQ(m.reg(0, 3), 2);
    // Unknown functions and impossible ranges get exception replies.
    QByteArray q = meter::from_hex(QStringLiteral("01 06 00 01 00 02"));
    // With a valid CRC, the refusal can't be put down to a damaged frame.
    meter::append_crc(q);
    EXPECT_TRUE(meter::is_exception_reply(m.handle(q), q));
    // Two registers from 65535 would run one past the 16-bit address range.
    QByteArray far = meter::read_frame(1, 65535, 2);
    EXPECT_TRUE(meter::is_exception_reply(m.handle(far), far));
}

TEST(MeterModel, ScenarioOverlaysValues)
{
    MeterModel m;
    QString error;
    ASSERT_TRUE(m.load_scenario_json(R"({"station": 3, "pages": [
        {"page": 0, "floats": {"30": [230.5, 231.5]}, "ints": {"1": [3]}, "longs": {"28": [7]},
         "sines": [{"reg": 1748, "count": 8, "amplitude": 100, "cycles": 2}]},
        {"page": 1, "ints": {"1": [2]}}]})", &error)) << qPrintable(error);
    EXPECT_EQ(m.station, 3);
    EXPECT_EQ(m.get_float(0, 30), 230.5f);
    EXPECT_EQ(m.get_float(0, 32), 231.5f);
    EXPECT_EQ(m.reg(0, 1), 3);
    // Eight samples over two cycles make four per cycle, so sample 1 is the positive peak and
    // sample 3 the negative one.
    EXPECT_EQ(m.reg(0, 1748 + 1), 100);
    EXPECT_EQ(static_cast<std::int16_t>(m.reg(0, 1748 + 3)), -100);
    EXPECT_EQ(m.reg(1, 1), 2);
    EXPECT_FALSE(m.load_scenario_json("{\"pages\": [{\"page\": 9}]}", &error));
    EXPECT_FALSE(m.load_scenario_json("not json", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(MeterModel, ShippedScenariosLoad)
{
    for (const char* name : {"default.json", "demo.json"}) {
        MeterModel m;
        QString error;
        EXPECT_TRUE(m.load_scenario(QStringLiteral(GENTEST_SOURCE_DIR "/tools/metersim/scenarios/")
                                        + QLatin1String(name), &error)) << qPrintable(error);
    }
}

// The demonstration shows a 380 V / 50 Hz set whose values move a little
// between polls and stay near their figures however long it runs.
TEST(MeterModel, DemonstrationLooksLikeA380VoltSetAndWobblesInPlace)
{
    MeterModel m;
    QString error;
    ASSERT_TRUE(m.load_scenario(QStringLiteral(GENTEST_SOURCE_DIR "/tools/metersim/scenarios/demo.json"),
                                &error)) << qPrintable(error);
    EXPECT_TRUE(m.drift);
    // The first steady read finds no load; four more, 5 s apart, full load.
    std::int64_t now = 0;
    // The model reads time through this reference, so the load moves only when the test advances
    // now.
    m.clock = [&now] { return now; };
    EXPECT_EQ(m.get_float(0, 46), 0.0f);
    EXPECT_EQ(m.get_float(0, 82), 0.0f);
    // Reads fall at 0, 5000, 10000, 15000 and 20000 ms; the first stays on step 0 and the last
    // reaches step 4.
    for (int k = 0; k < 5; ++k) {
        if (k > 0) now += 5000;
        read(m, 30, 2);
    }
    EXPECT_EQ(m.load_step(), 4);
    EXPECT_NEAR(m.get_float(0, 46), 120.5f, 0.1f);
    const float phase = m.get_float(0, 30);
    EXPECT_NEAR(phase, 219.4f, 0.1f);  // within its wobble
    EXPECT_NEAR(m.get_float(0, 36), 380.0f, 0.2f);
    const float power_factor = m.get_float(0, 82);
    ASSERT_NEAR(power_factor, 0.997f, 0.001f);
    ASSERT_EQ(m.get_float(0, 54), 0.0f);
    // The tolerances below would also pass for a frozen value, so movement is tracked separately.
    bool moved = false;
    // The clock stands still here, so the load step holds and changes come from the wobble alone.
    // Comparing with the first reading catches drift that builds up over many polls.
    for (int i = 0; i < 1000; ++i) {
        read(m, 30, 2);
        moved = moved || m.get_float(0, 30) != phase;
        EXPECT_NEAR(m.get_float(0, 30), phase, 0.1f) << i;
        EXPECT_LE(m.get_float(0, 82), 1.0f) << i;
        EXPECT_NEAR(m.get_float(0, 82), power_factor, 0.002f) << i;
        EXPECT_EQ(m.get_float(0, 54), 0.0f) << i;
    }
    EXPECT_TRUE(moved);
}

TEST(MeterSimFaults, NamesParse)
{
    bool ok = false;
    const metersim::Fault f = metersim::parse_fault(QStringLiteral("delay:300"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.kind, metersim::Fault::Delay);
    EXPECT_EQ(f.arg, 300);
    EXPECT_EQ(metersim::parse_fault(QStringLiteral("late:1500"), &ok).kind, metersim::Fault::Late);
    EXPECT_TRUE(ok);
    // ok is true from the parse before, so the parser must clear it itself.
    metersim::parse_fault(QStringLiteral("explode"), &ok);
    EXPECT_FALSE(ok);
}
