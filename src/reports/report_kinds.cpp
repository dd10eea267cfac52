/*
 * Turns a report kind and a phase into the template files, export names and header cells that the
 * report windows use. The functions keep no state: file names come from constants, mostly one
 * table indexed by kind, and the header builders only return row, column and text triples for the
 * caller to write to its sheet. Parameter texts are fetched through the function passed in, so
 * nothing here touches a window.
 */
#include "reports/report_kinds.h"

#include "link/frames.h"
#include "platform/format.h"

#include <array>
#include <cmath>

namespace reports {
namespace {

struct Names {
    const char* three;   // three-phase file
    const char* single;  // single-phase file
    bool english;        // has an "e" form
};

// Template save names by kind.
constexpr std::array<Names, 9> saved{{
    {"vxj.vts", "vxj1.vts", false},
    {"vxn.vts", "vxn1.vts", true},
    {"vcc.vts", "vcc1.vts", false},
    {"vzdy1.vts", "vzdy1.vts", false},
    {"vzdy2.vts", "vzdy2.vts", false},
    {"vjl.vts", "vjl1.vts", false},
    {"vsy.vts", "vsy1.vts", false},
    {"x.vts", "x1.vts", true},
    {"jxn.vts", "jxn1.vts", true},
}};

}  // namespace

QString activation_template(int kind, bool three_phase)
{
    if (kind == kind_inspection)
        return three_phase ? QStringLiteral("vxj.vts") : QStringLiteral("vxj1.vts");
    if (kind == kind_factory)
        return three_phase ? QStringLiteral("vcc.vts") : QStringLiteral("vcc1.vts");
    return {};
}

QString saved_template(int kind, bool three_phase, bool english)
{
    // The range test comes before the cast, because a negative kind would turn into a huge index.
    if (kind < 0 || kind >= int(saved.size()))
        return {};
    const Names& n = saved[std::size_t(kind)];
    QString name = QString::fromUtf8(three_phase ? n.three : n.single);
    // Kind 7 with single phase and english gives x1.vts and then ex1.vts; kind 2 has no English
    // form and stays vcc1.vts.
    if (english && n.english)
        name.prepend(QLatin1Char('e'));
    return name;
}

QString export_stem(int kind)
{
    return kind == kind_inspection ? QStringLiteral("连续运行报告") : QStringLiteral("出厂报告");
}

QString accuracy_saved_template(int kind, bool three_phase)
{
    // Kind 0 ignores the phase; the other kinds leave english at its default, so their names get
    // no "e" in front.
    return kind == kind_inspection ? QString::fromUtf8(accuracy_template)
                                   : saved_template(kind, three_phase);
}

QString accuracy_export_stem(int kind)
{
    return kind == kind_inspection ? QStringLiteral("精度测试报告") : QStringLiteral("精度测试");
}

HeaderCells inspection_header(const ParamText& p, const QString& title, const QDate& today)
{
    return {
        {2, 6, title},  {2, 16, fmt::date_ymd(today)},
        {4, 3, p(13)},  {4, 6, p(12)},  {4, 9, p(14)},
        {5, 3, p(0)},   {5, 6, p(1)},   {5, 15, p(10)}, {5, 18, p(3)},
    };
}

HeaderCells factory_header(const ParamText& p, const QString& title, const QDateTime& now)
{
    // (7, 10) has always received the generator field as well. The date is the year-first
    // form of the other reports, not the locale's, which can read "15 Dec 2026 06:…".
    return {
        {2, 1, title},   {3, 3, p(0)},   {4, 3, p(1)},   {6, 3, p(6)},  {7, 3, p(7)},
        {3, 10, p(12)},  {4, 10, p(13)}, {6, 10, p(8)},  {7, 10, p(8)},
        {3, 16, p(14)},  {4, 16, fmt::date_ymd(now.date()) + QLatin1Char(' ') + fmt::time_hms(now.time())},
        {6, 16, p(9)},   {7, 16, p(10)}, {6, 19, p(15)}, {7, 19, p(16)},
    };
}

bool station_byte(const QString& text, std::uint8_t* out)
{
    // A throw leaves *out untouched, since the assignment runs only after the conversion has
    // succeeded.
    try {
        *out = meter::station_byte(text);
        return true;
    } catch (const meter::LinkError&) {
        return false;  // the caller says why
    }
}

}  // namespace reports
