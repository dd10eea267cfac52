// The four fetches against the simulated meter: what lands in the books,
// the frames sent, the "提示" Retry/Cancel on a block, and that a fetch cut
// short leaves the stored data as it was.
#include "wave_fixture.h"

#include "waveform/waveform_fetch.h"
#include "waveform/recording_fetch.h"
#include "waveform/modulation_fetch.h"
#include "waveform/harmonics_fetch.h"
#include "link/register_map.h"

#include "platform/format.h"

using namespace waveform;

namespace {
const QString kRetryTitle = QStringLiteral("提示");
}

TEST_F(WaveSimTest, RecordingPhaseIsScaledCutAtTheCountAndStored)
{
    sim_.with_model([](metersim::MeterModel& m) {
        // Phase 0 is read from page 2, so its scales, mode and count are set there; register 4
        // scales the voltage and register 6 the current.
        m.set_float(2, 4, 0.5f);
        m.set_float(2, 6, 0.0f);  // a scale of 0 keeps the raw values
        m.set_reg(2, 1, 4);       // mode 4: 8 per step
        m.set_reg(2, 2, 99);
    });
    // Column 13 belongs to another phase. Storing phase A in column 9 must leave it alone.
    data_.set_text(1, 1, 13, QStringLiteral("old B"));
    WaveLink link(QStringLiteral("frm_chartlb"), host_);
    // A count left by earlier failures; the finished fetch has to bring it back to 0.
    meter::meter_link().set_failure_count(3);
    // Three requests come before the voltage blocks, so request 10 is the block with index 6,
    // counted from 0. Spoiling 3 attempts uses up the read's own repeats and brings up the box;
    // the Retry then succeeds.
    bad_crc(10, 3);  // every attempt of voltage block 6
    dialogs_.push(Answer::Retry);
    RecordingPhase ph;
    ASSERT_EQ(fetch_phase_wave(link, 0, ph), RecordingOutcome::Done);
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].title, kRetryTitle);
    EXPECT_EQ(dialogs_.shown()[0].text, "召测电压录波波形曲线，失败！");
    EXPECT_EQ(dialogs_.shown()[0].buttons, Buttons::RetryCancel);
    EXPECT_EQ(ph.divisor, 8);
    EXPECT_EQ(ph.count, 99);
    // The lock writes 128 plus the page, here 130 for page 2. One write shows that the Retry reads
    // on under the same lock.
    EXPECT_EQ(writes_of(130), 1);

    lb_store(data_, ph, 2);
    EXPECT_EQ(data_.text(1, 1, 9), "5");        // raw 10 x 0.5
    // Samples 0 to 99 are kept for a count of 99, a hundred values in rows 1 to 100; row 101 is
    // the first one zeroed.
    EXPECT_EQ(data_.text(1, 100, 9), "54.5");   // sample 99, raw 109
    EXPECT_EQ(data_.text(1, 101, 9), "0");      // past N
    EXPECT_EQ(data_.text(1, 30011, 9), "25738");
    EXPECT_EQ(data_.text(1, 30011 + 100, 9), "0");
    EXPECT_EQ(data_.text(1, 30005, 9), "2");
    EXPECT_EQ(data_.text(1, 30006, 9), "99");
    // Row 30007 holds the largest amplitude of both curves: the scaled voltage ends at 54.5, the
    // raw current at 25738 + 99 = 25837.
    EXPECT_EQ(data_.text(1, 30007, 9), "25837");  // current sample 99
    EXPECT_EQ(data_.text(1, 1, 13), "old B");

    const RecordingData back = lb_restore(data_);
    EXPECT_EQ(back.list_index, 2);
    EXPECT_FLOAT_EQ(back.max_amplitude, 25837);
    // 4 / 25.6 is 0.15625; the 4 is also what lb_countdown_seconds gives for list index 2.
    EXPECT_DOUBLE_EQ(back.ms_per_sample, 4 / 25.6);
    EXPECT_FLOAT_EQ(back.curves[3][0], 25738);
}

TEST_F(WaveSimTest, RecordingCancelAndWrongPageEndThePhaseWithoutData)
{
    WaveLink link(QStringLiteral("frm_chartlb"), host_);
    RecordingPhase ph;
    // A value no fetch would produce, to show later that a cancelled phase writes nothing into ph.
    ph.count = -5;
    bad_crc(2, 3);  // the page read fails: page 0
    EXPECT_EQ(fetch_phase_wave(link, 1, ph), RecordingOutcome::WrongPage);
    EXPECT_EQ(dialogs_.messages().back(), "页面位置为第0页，请重新定位！");
    // The request numbers and the total below count from here.
    sim_.clear_log();
    // 214 + 1 voltage blocks follow the three opening requests, so the current starts at request
    // 219 and its block with index 3 is request 222.
    bad_crc(3 + 214 + 1 + 4, 3);  // current block 3 of phase C
    dialogs_.push(Answer::Cancel);
    EXPECT_EQ(fetch_phase_wave(link, 2, ph), RecordingOutcome::Cancelled);
    EXPECT_EQ(dialogs_.messages().back(), "召测电流录波波形曲线，失败！");
    EXPECT_EQ(ph.count, -5);  // untouched
    // Three opening requests, 215 voltage blocks, three good current blocks, three attempts at the
    // failing one and the vouching read make 225.
    EXPECT_EQ(sim_.requests().size(), 3u + 214 + 1 + 3 + 3 + 1);  // and the read that vouches
}

TEST_F(WaveSimTest, RecordingTableOfRatesAndModes)
{
    // The ticks agree with seconds x 1000 / 150 rounded to the nearest whole number: 6.67 gives 7,
    // 13.33 gives 13, 26.67 gives 27 and 53.33 gives 53.
    const int secs[] = {1, 2, 4, 8}, ticks[] = {7, 13, 27, 53};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lb_countdown_seconds(i), secs[i]);
        EXPECT_EQ(lb_tick_ms(secs[i]), ticks[i]);
    }
    // Modes 0 and 5 lie outside the table and divide by 1, so a bad mode can never cause a
    // division by zero.
    EXPECT_EQ(lb_mode_divisor(0), 1);
    EXPECT_EQ(lb_mode_divisor(3), 4);
    EXPECT_EQ(lb_mode_divisor(5), 1);
    Workbook empty;
    const RecordingData d = lb_restore(empty);
    EXPECT_EQ(d.list_index, 0);
    EXPECT_FLOAT_EQ(d.max_amplitude, 380);
    // A stored index outside the four rates falls back to 0, yet the time per sample becomes 0.0
    // and not the rate of index 0.
    empty.set_text(1, 30005, 9, "7");
    EXPECT_EQ(lb_restore(empty).list_index, 0);
    EXPECT_EQ(lb_restore(empty).ms_per_sample, 0.0);
}

TEST_F(WaveSimTest, HarmonicsFetchFillsTheBookAndCancelKeepsIt)
{
    // Sets the reference of channel 4, counted from 0, to zero; the percentages of that channel
    // are checked further down.
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 212 + 254 * 4, 0.0f); });
    Workbook book = make_xb_book();
    EXPECT_EQ(book.text(1, 2, 2), "000:   ");
    WaveLink link(QStringLiteral("frm_xb"), host_);
    int last = -1;
    ASSERT_EQ(fetch_harmonics(link, book, [&](int v) { last = v; }), HarmonicsOutcome::Done);
    EXPECT_EQ(last, 100);
    EXPECT_EQ(dialogs_.messages().back(), "召测波形曲线:成功!");
    EXPECT_EQ(book.text(1, 200, 2), "188.00");
    EXPECT_EQ(book.text(2, 200, 4), "204.00");
    EXPECT_EQ(book.text(1, 201, 2), "100.00");
    // Spectrum values are percentages of the channel's first value: register 214 over register 212
    // gives 100.94.
    EXPECT_EQ(book.text(1, 202, 2), fmt::number(214.0 / 212 * 100, "######0.00"));
    // Channel 4 starts at 212 + 254 * 4 = 1228, so the next value is 1230, and 1230 / 1 * 100 is
    // 123000.
    EXPECT_EQ(book.text(2, 201 + 1, 3), "123000.00");  // a reference of 0 counts as 1
    EXPECT_EQ(book.text(1, 401, 2), value_text(1748.0f * 1736.0f));
    EXPECT_EQ(book.text(3, 1, 3), "176.00");
    EXPECT_EQ(book.text(3, 6, 3), "206.000");
    EXPECT_EQ(book.text(3, 26, 2), "电话干扰系数TIF3:");
    EXPECT_EQ(book.text(3, 7, 3), "15962.000");               // voltage harmonic factor, phase A
    // Sheet 3 gives each phase nine rows, so the seventh item of the third phase is in row 1 + 18
    // + 7 = 26.
    EXPECT_EQ(book.text(3, 1 + 9 * 2 + 7, 3), "15972.000");   // TIF of phase C
    EXPECT_EQ(book.text(2, 401 + 511, 4), value_text(((1748 + 512 * 5 + 511) % 32768) * 1746.0f));  // Ic's last sample
    EXPECT_EQ(book.text(1, 2, 2), "000: 188.00");
    EXPECT_EQ(book.text(1, 2, 3), "001: 100.00");
    EXPECT_EQ(app().link_busy, false);
    EXPECT_EQ(writes_of(128), 1);
    EXPECT_EQ(writes_of(0), 1);
    // The spectrum reads lie where the register table puts the six channels.
    std::vector<int> spectrum_reads, table;
    for (const QByteArray& r : sim_.requests()) {
        // The register address is sent high byte first. The casts to uint8_t keep a byte above 127
        // from turning negative.
        const int reg = static_cast<std::uint8_t>(r[2]) << 8 | static_cast<std::uint8_t>(r[3]);
        if (r[1] == 0x03 && reg >= meter::blocks::xb_spectrum.reg && reg < meter::blocks::xb_coef.reg)
            spectrum_reads.push_back(reg);
    }
    for (int ch = 0; ch < meter::blocks::xb_spectrum.members; ++ch)
        for (int b = 0; b < 4; ++b) table.push_back(meter::blocks::xb_spectrum.address(ch, 64 * b));
    EXPECT_EQ(spectrum_reads, table);

    xb_store(book, log_);
    EXPECT_EQ(log_.text(1, 200, 15), "188.00");
    // Channels lie 1000 rows apart in the store, so row 5401 is row 401 of channel 5, which the
    // book keeps on sheet 2 in column 4.
    EXPECT_EQ(log_.text(1, 5401, 15), book.text(2, 401, 4));
    Workbook again = make_xb_book();
    xb_restore(log_, again);
    EXPECT_EQ(again.text(2, 401, 4), book.text(2, 401, 4));

    const Workbook before = book;
    // The meter now holds another distortion value, so a cancelled fetch that had already written
    // to the book would show in the comparison.
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 188, 1.0f); });
    sim_.clear_log();
    // Lock, page and distortion are requests 1 to 3 and each channel takes four, which makes this
    // request 22.
    bad_crc(4 + 4 * 4 + 2, 3);  // third spectrum request of channel 4
    dialogs_.push(Answer::Cancel);
    EXPECT_EQ(fetch_harmonics(link, book, {}), HarmonicsOutcome::Cancelled);
    EXPECT_EQ(dialogs_.messages().back(), "召测谐波数据，失败！");
    EXPECT_TRUE(book == before);
    EXPECT_EQ(writes_of(0), 1);
}

TEST_F(WaveSimTest, AnalysisFetchFillsReportStoreAndWaves)
{
    Workbook report = make_bx_report();
    WaveformData data;
    double b = -1, c = -1;
    int drawn = 0, pictures = 0;
    // The hooks receive the angles of B and C and count the redraws, so the cancelled run can be
    // shown to draw nothing.
    WaveformHooks hooks{[&](double x, double y) { b = x, c = y; }, [&] { ++drawn; }, [&] { ++pictures; }};
    WaveLink link(QStringLiteral("frm_chartbx"), host_);
    ASSERT_EQ(chart_call(link, report, data, hooks), "ok");
    EXPECT_EQ(report.text(1, 3, 3), "152.00");
    EXPECT_EQ(report.text(1, 3 + 49, 6), "152.00");
    EXPECT_EQ(report.text(1, 14, 9), "210.000");
    EXPECT_EQ(report.text(1, 16, 3), "15962.000");
    EXPECT_EQ(data_.text(1, 1, 16), "152.00");
    EXPECT_EQ(data_.text(1, 25, 16), "164.000");
    // Angle A is the fixed zero the others refer to; just B and C are read, from registers 136 and
    // 138.
    EXPECT_EQ(data_.text(1, 31, 16), "0");
    EXPECT_EQ(data_.text(1, 32, 16), "136");
    EXPECT_EQ(data_.text(1, 33, 16), "138");
    EXPECT_EQ(data_.text(1, 40, 16), "15962.000");
    EXPECT_EQ(data_.text(1, 1001 + 1000 * 5 + 511, 16), QString::number((1748 + 512 * 5 + 511) % 32768));
    EXPECT_EQ(b, 136);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(writes_of(0), 1);
    // One lock, 13 items of three phases, two angles, six waves of five blocks, one release and
    // two vouching reads make 75.
    EXPECT_EQ(sim_.requests().size(), 1u + 39 + 2 + 30 + 1 + 2);  // and the reads that vouch for the two runs

    Workbook shown = make_bx_report();
    WaveformData back;
    bx_restore(data_, shown, back);
    EXPECT_EQ(shown.text(1, 3, 3), "152.00");
    EXPECT_EQ(shown.text(1, 16, 3), "15962.000");
    EXPECT_EQ(shown.text(1, 65, 6), "15962.000");
    EXPECT_EQ(back.angle_c, 138);
    EXPECT_EQ(back.waves[2][0], 1748 + 1024);

    // Cancel at channel 2 block 3: the waves stay as stored, still "ok".
    sim_.with_model([](metersim::MeterModel& m) { m.set_reg(0, 1748, 7); });
    sim_.clear_log();
    // The 42 requests for lock, figures and angles and 13 good blocks go before, so this is
    // request 56.
    bad_crc(1 + 39 + 2 + 13 + 1, 3);
    dialogs_.push(Answer::Cancel);
    EXPECT_EQ(chart_call(link, report, data, hooks), "ok");
    EXPECT_EQ(data_.text(1, 1001, 16), "1748");
    EXPECT_EQ(data.waves[0][0], 1748);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(writes_of(0), 1);
}

TEST_F(WaveSimTest, AnalysisLockRefusedReadsNothingAndReleases)
{
    // The lock may have reached the meter although its echo did not: the
    // release follows it, and nothing is read.
    sim_.set_fault({metersim::Fault::NoEcho, 0});
    Workbook report = make_bx_report();
    WaveformData data;
    WaveLink link(QStringLiteral("frm_chartbx"), host_);
    // A refused lock returns an empty text, unlike a cancelled wave, which still returns "ok".
    EXPECT_EQ(chart_call(link, report, data, {}), "");
    EXPECT_EQ(dialogs_.messages().back(), "锁定数据失败，请重试！");
    // The two requests are the lock and its release; the lock is not sent a second time.
    EXPECT_EQ(sim_.requests().size(), 2u);
    EXPECT_EQ(writes_of(128), 1);
    EXPECT_EQ(writes_of(0), 1);
    EXPECT_EQ(data_.text(1, 1, 16), "");
}

TEST_F(WaveSimTest, ModulationFetchClampsTheCountAndKeepsStoreOnCancel)
{
    sim_.with_model([](metersim::MeterModel& m) {
        m.set_reg(0, 4844, 50);
        m.set_float(0, 4838, 0.5f);
    });
    WaveLink link(QStringLiteral("frm_charttz"), host_);
    ModulationData d;
    ASSERT_EQ(fetch_modulation(link, d), ModulationOutcome::Done);
    EXPECT_EQ(d.count, 50);
    EXPECT_EQ(data_.text(1, 1, 12), "50");
    EXPECT_EQ(data_.text(1, 2, 12), "4820.00");
    EXPECT_EQ(data_.text(1, 10, 12), "4836.00");
    EXPECT_EQ(data_.text(1, 20, 12), "2422.5");  // 4845 x 0.5
    // Row 69 is sample 49, the last of 50: register 4845 + 49 = 4894, times 0.5. Row 70 is already
    // past the count.
    EXPECT_EQ(data_.text(1, 69, 12), value_text(4894 * 0.5f));
    EXPECT_EQ(data_.text(1, 70, 12), "0");
    // The next phase's curve starts 100 rows further down and 72 registers further on, with its
    // own scale from register 4840.
    EXPECT_EQ(data_.text(1, 120, 12), value_text(4917.0f * 4840.0f));
    const ModulationData back = tz_restore(data_);
    EXPECT_EQ(back.count, 50);
    EXPECT_EQ(back.values[8], "4836.00");

    // A count outside 1 to 72 is taken as 72, the full length of a curve.
    for (int n : {0, 73, -3}) {
        sim_.with_model([n](metersim::MeterModel& m) {
            // -3 goes into the register as 65533, out of range whether it is read back as signed
            // or unsigned.
            m.set_reg(0, 4844, static_cast<std::uint16_t>(static_cast<std::int16_t>(n)));
        });
        ASSERT_EQ(fetch_modulation(link, d), ModulationOutcome::Done);
        EXPECT_EQ(d.count, 72) << n;
    }
    const Workbook before = data_;
    sim_.clear_log();
    bad_crc(5, 3);  // phase B's curve
    dialogs_.push(Answer::Cancel);
    EXPECT_EQ(fetch_modulation(link, d), ModulationOutcome::Cancelled);
    EXPECT_EQ(dialogs_.messages().back(), "召测调制波形曲线，失败！");
    EXPECT_TRUE(data_ == before);
}
