/*
 * Fills the report sheets by copying record cells and parameters into fixed positions and deriving
 * rates and extremes from them. fill_report() activates a sheet and calls its fill function, which
 * writes through a Filler bound to that book. Load step k of the steady book, counted from 0,
 * comes from its sheet k + 1 and goes to one report row. The report cells double as working
 * storage: rates and extremes read back what was just written, so a row is copied first, then
 * rated, then added to the Spans, and the summary cells follow after the loop.
 */
#include "perfreport/sheets.h"

#include "perfreport/rates.h"
#include "platform/app_state.h"
#include "platform/format.h"

#include <cmath>

namespace perfreport {
namespace {

const QString k2 = QStringLiteral("######0.00");

QString n2(double v) { return fmt::number(v, k2); }

// The extremes of one figure over the load steps. A step without data (its
// cell empty: never tested) is left out; a figure without any data shows
// kNoRate rather than the start values. Running extremes compare strictly,
// so a tie keeps the earlier value; maxima start at 0, minima at 10000.
struct Span {
    double max = 0, min = 10000;
    // Counts the texts taken in, which tells a figure without data from one whose maximum really
    // is 0.
    int steps = 0;
    // The texts "1.20", "" and "0.50" leave max 1.20, min 0.50 and steps 2, shown as "1.20/0.50"
    // by max_min_text().
    void add(const QString& text)
    {
        if (text.isEmpty())
            return;
        const double v = value_of(text);
        if (v > max) max = v;
        if (v < min) min = v;
        ++steps;
    }
    QString max_text(const QString& unit = {}) const
    {
        // The unit goes on a number only; kNoRate stands without it.
        return steps ? n2(max) + unit : QString::fromLatin1(kNoRate);
    }
    QString max_min_text() const
    {
        return steps ? n2(max) + QStringLiteral("/") + n2(min) : QString::fromLatin1(kNoRate);
    }
};

// Holds references to the report and the sources, so it must not outlive the fill call that
// creates it. put(), val() and cell() work on whichever sheet is active, while sb() and tb() name
// the record sheet explicitly.
struct Filler {
    Workbook& rep;
    const ReportSources& src;

    // Without a record book the read gives an empty text, so the copied cells become blank and the
    // Spans skip them.
    QString sb(int s, int r, int c) const { return src.steady ? src.steady->text(s, r, c) : QString(); }
    QString tb(int s, int r, int c) const { return src.tran ? src.tran->text(s, r, c) : QString(); }
    QString p(int k) const { return src.param(k); }
    void put(int r, int c, const QString& t) { rep.set_text(r, c, t); }
    double val(int r, int c) const { return value_of(rep.text(r, c)); }
    QString cell(int r, int c) const { return rep.text(r, c); }

    // Columns 2-10 of a load-step row, shared by every sheet.
    void step_block(int r, int s)
    {
        // Columns 3 to 5 and column 10 written here are the inputs of rates() and of
        // no_load_deviation(), so this has to run before either.
        put(r, 2, sb(s, 4, 5));
        for (int k = 0; k < 3; ++k) put(r, 3 + k, sb(s, 1, 2 + k));
        for (int k = 0; k < 3; ++k) put(r, 6 + k, sb(s, 3, 2 + k));
        put(r, 9, sb(s, 7, 5));
        put(r, 10, sb(s, 11, 5));
    }
    void rates(int r, bool single_phase)
    {
        // Both rates read row r back from the report. Parameter 11 is the full-load frequency;
        // only the frequency rate uses it.
        put(r, 11, regulation_rate(1, rep, r, 0, single_phase, p(11)));
        put(r, 12, regulation_rate(2, rep, r, 0, single_phase, p(11)));
    }
    QString fluct(const QString& high, const QString& low) const
    {
        // The arguments swap places: high comes first here, low first in fluctuation_rate(). An
        // empty high gives an empty text rather than "0", so an untested step stays out of the
        // extremes.
        return high.isEmpty() ? QString()
                              : fluctuation_rate(float(value_of(low)), float(value_of(high)));
    }
    // The sudden-load results: eight cells of one row.
    void sudden(int row)
    {
        put(row, 2, tb(1, 16, 3));
        put(row, 11, tb(4, 16, 3));
        put(row, 4, tb(1, 16, 8));
        put(row, 13, tb(4, 16, 8));
        put(row, 6, tb(2, 13, 3));
        put(row, 8, tb(2, 13, 8));
        put(row, 15, tb(5, 13, 3));
        put(row, 17, tb(5, 13, 8));
    }
    // The header of sheets 2 to 4.
    void frame_header()
    {
        put(2, 1, src.title);
        put(5, 3, p(0));
        put(5, 5, p(1));
        put(6, 3, p(3));
        put(6, 5, p(2));
        put(5, 13, p(10));
        put(10, 7, p(12));
        put(10, 3, p(13) + QStringLiteral("%"));
        put(10, 11, p(14) + QStringLiteral("kPa"));
        put(3, 14, fmt::date_ymd(src.now.date()));
        put(3, 18, fmt::time_hms(src.now.time()));
        put(38, 7, p(15));
        put(38, 11, p(16));
    }
    // The test-figure copies of sheets 2 and 3.
    void figures(int r, int s)
    {
        step_block(r, s);
        // Columns 11 and 12 are copied from the record here, whereas sheets 1 and 4 compute theirs
        // with rates().
        put(r, 12, sb(s, 39, 1));
        put(r, 11, sb(s, 36, 1));
        put(r, 13, sb(s, 35, 2));
        put(r, 16, sb(s, 38, 2));
        put(r, 19, sb(s, 14, 5));
    }
    // (f0 - fn) / fn * 100 for the no-load step; 0 when f0 is 0. An
    // untested no-load step, or a rated frequency field of 0 (a division
    // by zero), shows kNoRate.
    QString no_load_deviation() const
    {
        // Row 20 is the first load step, so the loop over the steps must have filled it before
        // this is called.
        if (cell(20, 10).isEmpty()) return QString::fromLatin1(kNoRate);
        const double f0 = val(20, 10);
        // Tested before the rated frequency, so a no-load reading of 0 gives "0.00" even when that
        // field is 0 too.
        if (f0 == 0.0) return n2(0);
        const double fn = value_of(p(3));
        if (fn == 0.0) return QString::fromLatin1(kNoRate);
        // Unlike the regulation rates this keeps its sign: 52.5 at a rated 50 gives 5.00, and 49
        // gives -2.00.
        return n2(float((f0 - fn) / fn * 100.0));
    }
};

}  // namespace

void fill_summary_sheet(Workbook& report, const ReportSources& src, bool single_phase)
{
    Filler f{report, src};
    f.put(2, 1, src.title);
    f.put(3, 3, f.p(0));
    f.put(4, 3, f.p(1));
    f.put(3, 7, f.p(6));
    f.put(4, 7, f.p(7));
    f.put(7, 11, f.p(12));
    f.put(7, 5, f.p(13) + QStringLiteral("%"));
    f.put(7, 17, f.p(14) + QStringLiteral("kPa"));
    f.put(36, 15, fmt::date_ymd(src.now.date()));
    f.put(36, 18, fmt::time_hms(src.now.time()));
    f.put(3, 15, f.p(8));
    f.put(6, 15, f.p(9));
    f.put(6, 7, f.p(2));
    f.put(5, 11, f.p(3));
    f.put(5, 7, f.p(10));
    f.put(36, 7, f.p(15));
    f.put(36, 11, f.p(16));

    Span u, fr, ub, fb;
    f.put(14, 3, QStringLiteral("Ua:") + f.sb(1, 1, 2));
    f.put(14, 6, QStringLiteral("Ub:") + f.sb(1, 1, 3));
    f.put(14, 9, QStringLiteral("Uc:") + f.sb(1, 1, 4));
    for (int i = 0; i < kLoadSteps; ++i) {
        // The last step, i = 10, takes record sheet 11 to report row 28, just above the extremes
        // in row 29.
        const int r = 18 + i, s = i + 1;
        f.step_block(r, s);
        f.rates(r, single_phase);
        f.put(r, 13, f.sb(s, 34, 1));
        f.put(r, 14, f.sb(s, 35, 1));
        f.put(r, 15, f.sb(s, 37, 1));
        f.put(r, 16, f.sb(s, 38, 1));
        // Columns 13 and 15 serve as the highs, 14 and 16 as the lows, which is why the four
        // copies come first.
        f.put(r, 17, f.fluct(report.text(r, 13), report.text(r, 14)));
        f.put(r, 18, f.fluct(report.text(r, 15), report.text(r, 16)));
        // Reads the formatted cells, so the extremes are taken from the two-decimal values printed
        // in the rows.
        u.add(f.cell(r, 11));
        fr.add(f.cell(r, 12));
        ub.add(f.cell(r, 17));
        fb.add(f.cell(r, 18));
    }
    f.put(29, 7, u.max_min_text());
    f.put(30, 7, ub.max_text());
    f.put(29, 16, fr.max_text());
    f.put(30, 16, fb.max_text());
    f.sudden(34);
}

void fill_test_figures_sheet(Workbook& report, const ReportSources& src, bool /*single_phase*/)
{
    Filler f{report, src};
    f.frame_header();
    Span c11, c12, c19, c17;
    for (int k = 0; k < kLoadSteps; ++k) {
        const int r = 20 + k, s = k + 1;
        f.figures(r, s);
        c11.add(f.cell(r, 11));
        c12.add(f.cell(r, 12));
        c19.add(f.cell(r, 19));
        // Taken straight from the record, since this figure has no column in the step rows; only
        // its maximum reaches the sheet.
        c17.add(f.sb(s, 17, 5));
    }
    f.put(31, 5, c11.max_min_text());
    f.put(32, 5, c19.max_text());
    f.put(31, 11, c12.max_text());
    f.put(32, 11, f.no_load_deviation());
    f.put(31, 17, c17.max_text(QStringLiteral("%")));
    f.sudden(36);
}

void fill_voltage_band_sheet(Workbook& report, const ReportSources& src, bool /*single_phase*/)
{
    Filler f{report, src};
    f.frame_header();
    double umax = 0, umin = 10000;
    int polled = 0;  // steps with a phase voltage
    Span c12, c19, c17;
    for (int k = 0; k < kLoadSteps; ++k) {
        const int r = 20 + k, s = k + 1;
        f.figures(r, s);
        const double avg = (f.val(r, 3) + f.val(r, 4) + f.val(r, 5)) / 3.0;
        // A step without a first phase voltage, or with an average of 0, is left out; otherwise it
        // would pull umin down to 0 and widen the band.
        if (!f.cell(r, 3).isEmpty() && avg > 0) {
            if (avg > umax) umax = avg;
            if (avg < umin) umin = avg;
            ++polled;
        }
        c12.add(f.cell(r, 12));
        c19.add(f.cell(r, 19));
        c17.add(f.sb(s, 17, 5));
    }
    // The band needs polled steps; it divides by the rated voltage that
    // sheet 1's regulation rates used (220 for a setting of 0).
    const double un = rated_value(rated_voltage_in_rates(app().rated_voltage));
    // Averages between 396 and 404 at a rated 400 give 8 / 2 / 400 * 100 = 1.0. With no polled
    // step the start values would give a finite but meaningless negative number, hence the check
    // on polled below.
    const double band = (umax - umin) / 2.0 / un * 100.0;
    f.put(31, 5, polled > 0 && std::isfinite(band) ? fmt::number(band, QStringLiteral("######0.0"))
                                                   : QString::fromLatin1(kNoRate));
    // Replaces the column 11 figure that figures() copied into the first step row, so it must stay
    // after the loop.
    f.put(20, 11, report.text(31, 5));
    f.put(32, 5, c19.max_text());
    f.put(31, 11, c12.max_text());
    f.put(32, 11, f.no_load_deviation());
    f.put(31, 17, c17.max_text(QStringLiteral("%")));
    f.sudden(36);
}

void fill_setting_sheet(Workbook& report, const ReportSources& src, bool single_phase)
{
    Filler f{report, src};
    f.frame_header();
    Span c11, c12, c19, m17, m19, m22;
    for (int k = 0; k < kLoadSteps; ++k) {
        const int r = 20 + k, s = k + 1;
        f.step_block(r, s);
        f.rates(r, single_phase);
        f.put(r, 13, f.sb(s, 35, 2));
        f.put(r, 15, f.sb(s, 38, 2));
        // The fluctuation rates come directly from the record because columns 13 and 15 of this
        // sheet hold other figures than on sheet 1.
        f.put(r, 17, f.fluct(f.sb(s, 34, 1), f.sb(s, 35, 1)));
        f.put(r, 18, f.fluct(f.sb(s, 37, 1), f.sb(s, 38, 1)));
        f.put(r, 19, f.sb(s, 14, 5));
        c11.add(f.cell(r, 11));
        c12.add(f.cell(r, 12));
        c19.add(f.cell(r, 19));
        m17.add(f.sb(s, 17, 5));
        m19.add(f.sb(s, 19, 5));
        m22.add(f.sb(s, 22, 5));
    }
    f.put(31, 5, c11.max_min_text());
    f.put(32, 5, c19.max_text());
    f.put(31, 11, c12.max_text());
    f.put(31, 17, m17.max_text(QStringLiteral("%")));
    // On this sheet the cell shows a maximum over the steps, where sheets 2 and 3 put the no-load
    // deviation.
    f.put(32, 11, m19.max_text());
    f.put(32, 17, m22.max_text());
    f.sudden(36);
}

void fill_report(Workbook& report, const ReportSources& src)
{
    using Fill = void (*)(Workbook&, const ReportSources&, bool);
    // The position in the array fixes the sheet: entry s - 1 fills sheet s.
    const Fill fills[4] = {fill_summary_sheet, fill_test_figures_sheet, fill_voltage_band_sheet,
                           fill_setting_sheet};
    // A template with fewer than four sheets is filled as far as it goes.
    for (int s = 1; s <= 4 && s <= report.sheet_count(); ++s) {
        report.set_active_sheet(s);
        // Passing false makes the voltage rates of sheets 1 and 4 average three phases.
        fills[s - 1](report, src, false);
    }
    report.set_active_sheet(1);
}

}  // namespace perfreport
