/*
 * Turns one sheet's column of the data book into a CurveModel that can be drawn without the
 * workbook. load_curve() reads the header cells, then the points, and last derives the Y range and
 * reference lines; time_at() and shown_label() answer from the finished model.
 */
#include "perfreport/curve_model.h"

#include "perfreport/rates.h"
#include "platform/format.h"

#include <algorithm>
#include <cmath>

namespace perfreport {

CurveModel load_curve(const Workbook& db, int ds, const Workbook& print_book, int s)
{
    CurveModel m;
    m.sheet = s;
    m.title = print_book.sheet_name(s);
    m.rated = value_of(db.text(ds, 1, s));
    m.band = value_of(db.text(ds, 2, s));
    m.freq_f2 = float(value_of(db.text(ds, 3, s)));
    // Sheets 4 to 6 take their count from row 2 of column 8 and their times from row 801 of column
    // 7 on; sheets 1 to 3 use row 1 for both.
    const int k = s > 3 ? 2 : 1;
    // A stored count beyond the block would read the next phase's rows.
    m.points = fmt::stored_count(value_of(db.text(ds, k, 8)), kMaxCurvePoints);
    m.phases = s != 2 && s != 5;
    // The blocks start 800 rows apart, so the first covers rows 51 to 850.
    const int first[4] = {51, 851, 1651, 2451};
    double hi = 0, lo = 0;
    for (int i = 0; i < m.points; ++i) {
        for (int p = 0; p < 4; ++p) m.y[p].push_back(value_of(db.text(ds, first[p] + i, s)));
        const QString t = db.text(ds, i + 1 + 800 * (k - 1), 7);
        bool ok = false;
        const double tv = t.trimmed().toDouble(&ok);
        // Text that is no number is kept as the label unchanged.
        m.labels.push_back(ok ? fmt::number(tv, QStringLiteral("#0.0")) : t);
        m.times.push_back(value_of(t));
        hi = std::max(hi, m.y[0].back());
        lo = std::min(lo, m.y[0].back());
    }
    // Without a rated value there is nothing to centre on: the range follows the first curve's
    // maximum and no lines are added.
    if (m.rated == 0) {
        m.y_min = 0;
        m.y_max = hi + 1;
        return m;
    }
    // A rated value of 400 gives a range of 260 to 540.
    m.y_min = 0.65 * m.rated;
    m.y_max = 1.35 * m.rated;
    // Fifteen digits hide binary rounding, so a band of 0.07 reads 7 and not 7.000000000000001.
    const QString r = QString::number(m.rated, 'g', 15);
    const QString p = QString::number(m.band * 100, 'g', 15);
    const QRgb navy = qRgb(0, 0, 128), olive = qRgb(160, 160, 0), black = qRgb(0, 0, 0);
    m.lines.push_back({m.rated, black, QStringLiteral("|r额定值:") + r});
    m.lines.push_back({m.rated * (1 + m.band), navy, QStringLiteral("|r+") + p + "%"});
    m.lines.push_back({m.rated * (1 - m.band), navy, QStringLiteral("|r-") + p + "%"});
    if (m.freq_f2 > 0) {
        const double f = m.freq_f2;
        m.lines.push_back({f, black, QStringLiteral("|r空载额定值:") + QString::number(m.freq_f2, 'g', 7)});
        m.lines.push_back({f * (1 + m.band), olive, QStringLiteral("|r+") + p + "%"});
        m.lines.push_back({f * (1 - m.band), olive, QStringLiteral("|r-") + p + "%"});
    }
    return m;
}

double time_at(const CurveModel& m, double x)
{
    // Without points the clamp below would get an upper bound of -1, under its lower bound.
    if (m.points == 0) return 0;
    // x = 3.7 gives index 2, the third point, which sits at x = 3.
    const int p = std::clamp(int(std::floor(x)) - 1, 0, m.points - 1);
    return m.times[p];
}

QString shown_label(const QString& label)
{
    return label.startsWith(QStringLiteral("|r")) ? label.mid(2) : label;
}

}  // namespace perfreport
