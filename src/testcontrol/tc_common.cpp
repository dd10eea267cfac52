/*
 * Converts station text to an address byte and doubles to plain decimal text, keeping no state.
 */
#include "testcontrol/tc_common.h"

#include "link/frames.h"

namespace testcontrol {

std::uint8_t station_of(const QString& text)
{
    return meter::station_byte(text);
}

QString general_text(double v)
{
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    // Very large or small values come with an exponent: 0.00001 gives 1e-05, reformatted and
    // trimmed to 0.00001.
    if (s.contains(QLatin1Char('e'))) {
        // Plain digits as far as 15 significant digits reach.
        s = QString::number(v, 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    return s;
}

}  // namespace testcontrol
