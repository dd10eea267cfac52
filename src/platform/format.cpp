#include "platform/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <cstdio>
#include <string>

namespace fmt {
namespace {

struct Pattern {
    QString prefix, suffix;
    int min_int = 1;       // '0's before the point
    int fixed_dec = 0;     // '0's after the point
    int opt_dec = 0;       // '#'s after the last fixed decimal
    bool point = false;
    bool thousands = false;
    bool percent = false;
};

Pattern parse(const QString& p)
{
    Pattern out;
    bool in_digits = false, after_digits = false, after_point = false;
    int zeros_before = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        QChar c = p[i];
        const bool digit_char = c == u'#' || c == u'0' || c == u'.' || c == u',';
        QString* lit = after_digits || (in_digits && !digit_char) ? &out.suffix : &out.prefix;
        if (quoted) {
            if (c == u'"') quoted = false; else *lit += c;
            continue;
        }
        if (c == u'"') { quoted = true; if (in_digits) after_digits = true; continue; }
        if (c == u'\\' && i + 1 < p.size()) {
            if (in_digits) after_digits = true;
            (after_digits ? out.suffix : out.prefix) += p[++i];
            continue;
        }
        if (!after_digits && (c == u'#' || c == u'0' || (c == u'.' && !after_point)
                              || (c == u',' && in_digits && !after_point))) {
            in_digits = true;
            if (c == u'.') { after_point = true; out.point = true; }
            else if (c == u',') out.thousands = true;
            else if (after_point) { if (c == u'0') out.fixed_dec += 1 + out.opt_dec, out.opt_dec = 0; else ++out.opt_dec; }
            else if (c == u'0') ++zeros_before;
            continue;
        }
        if (c == u'%') out.percent = true;
        if (in_digits) after_digits = true;
        (after_digits ? out.suffix : out.prefix) += c;
    }
    out.min_int = zeros_before;
    return out;
}

// Decimal digits of |v| rounded half away from zero at `decimals` places,
// taken from the value's 15 significant digits so that 2.675 rounds up.
std::string round_digits(double v, int decimals, int& int_len)
{
    // The digits printf's "%.14e" gives, without its cost (numbers are
    // formatted by the hundred at every poll).
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *end = '\0';
    std::string mant;
    mant.reserve(32);
    for (const char* q = buf; *q && *q != 'e'; ++q)
        if (*q >= '0' && *q <= '9') mant += *q;
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // value = 0.mant * 10^(exp+1)
    int point = exp + 1;  // digits before the decimal point
    if (point < 0) { mant.insert(0, static_cast<std::size_t>(-point), '0'); point = 0; }
    std::size_t keep = static_cast<std::size_t>(point + decimals);
    if (mant.size() < keep + 1) mant.append(keep + 1 - mant.size(), '0');
    bool up = mant[keep] >= '5';
    mant.resize(keep);
    if (up) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (mant[static_cast<std::size_t>(i)] == '9') mant[static_cast<std::size_t>(i)] = '0';
            else { ++mant[static_cast<std::size_t>(i)]; break; }
        }
        if (i < 0) { mant.insert(0, 1, '1'); ++point; }
    }
    int_len = point;
    return mant;
}

}  // namespace

QString number(double value, const QString& pattern)
{
    const Pattern p = parse(pattern);
    if (std::isnan(value) || std::isinf(value))
        return p.prefix + QString::number(value) + p.suffix;
    if (p.percent) value *= 100.0;
    const int decimals = p.fixed_dec + p.opt_dec;
    int int_len = 0;
    std::string digits = round_digits(value, decimals, int_len);
    std::string ip = digits.substr(0, static_cast<std::size_t>(int_len));
    std::string dp = digits.substr(static_cast<std::size_t>(int_len));
    while (!ip.empty() && ip[0] == '0') ip.erase(0, 1);
    while (static_cast<int>(dp.size()) > p.fixed_dec && dp.back() == '0') dp.pop_back();
    if (static_cast<int>(ip.size()) < p.min_int) ip.insert(0, static_cast<std::size_t>(p.min_int) - ip.size(), '0');
    const bool zero = ip.find_first_not_of('0') == std::string::npos
                      && dp.find_first_not_of('0') == std::string::npos;
    if (p.thousands)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(static_cast<std::size_t>(i), 1, ',');
    // The point stays when no decimal is left to show: "0.###" gives "380.".
    if (p.point) ip += '.';
    ip += dp;
    QString out;
    out.reserve(p.prefix.size() + qsizetype(ip.size()) + p.suffix.size() + 1);
    if (value < 0 && !zero) out += u'-';
    out += p.prefix;
    out += QLatin1StringView(ip.data(), qsizetype(ip.size()));
    out += p.suffix;
    return out;
}

QString time_hms(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }
QString date_ymd(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString stamp(const QDateTime& dt) { return dt.toString(QStringLiteral("yyMMddhhmmss")); }

QString single_text(float value)
{
    if (value == 0.0f) return QStringLiteral("0");
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string s = buf;
    std::size_t e = s.find('E');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    std::string ex = e == std::string::npos ? std::string() : s.substr(e);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0') mant.pop_back();
        if (mant.back() == '.') mant.pop_back();
    }
    // %G writes 1e-5 as 1.000000E-05; the exponent keeps two digits at least.
    return QString::fromStdString(mant + ex);
}

namespace {

// The number at the start of a text as the fields are read: blanks
// anywhere are skipped, then an optional sign, digits with "." as the
// decimal point and an optional exponent ("e" or "d"), up to the first
// character that cannot continue the number.
struct LeadingNumber {
    std::string number;     // its C-locale text, empty when the text has none
    bool rest = false;      // something other than blanks follows it
};

LeadingNumber scan_leading(const QString& text)
{
    std::string s;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f';
    std::size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
    }
    if (!digits) return {{}, !s.empty()};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string ex = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        bool ed = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { ex += s[j++]; ed = true; }
        if (ed) {
            num += ex;
            i = j;
        }
    }
    return {num, i < s.size()};
}

}  // namespace

double leading_number(const QString& text)
{
    // A plain decimal ("230.01", "-0.5"), as the logs hold them, read at once.
    if (text.size() > 0 && text.size() < 32) {
        char plain[32];
        qsizetype n = 0;
        bool point = false, digits = false, ok = true;
        for (qsizetype i = 0; i < text.size() && ok; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= u'0' && c <= u'9') digits = true;
            else if (c == u'.' && !point) point = true;
            else if (!(c == u'-' && i == 0)) ok = false;
            plain[n++] = char(c);
        }
        double v = 0;
        if (ok && digits && std::from_chars(plain, plain + n, v).ptr == plain + n) return v;
    }
    const LeadingNumber lead = scan_leading(text);
    return lead.number.empty() ? 0.0 : std::strtod(lead.number.c_str(), nullptr);
}

QString ascii_forms(const QString& text)
{
    QString ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The full-width forms U+FF01 to U+FF5E are ASCII shifted by 0xFEE0.
        if (u >= 0xFF01 && u <= 0xFF5E)
            ascii += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            ascii += u' ';  // the ideographic blank
        else
            ascii += c;
    }
    return ascii;
}

namespace {

// The whole text as one number, blanks around it allowed: its C-locale
// text, empty when the text is no such number.
struct WholeNumber {
    std::string number;
    bool comma = false;  // the text holds a comma (a full-width one included)
};

WholeNumber scan_whole(const QString& text)
{
    const QString ascii = ascii_forms(text);
    WholeNumber out;
    out.comma = ascii.contains(u',');  // a full-width "，" among them
    const QString trimmed = ascii.trimmed();
    const bool inner_blank = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); });
    const LeadingNumber lead = scan_leading(ascii);
    if (!lead.number.empty() && !lead.rest && !inner_blank)
        out.number = lead.number;
    return out;
}

}  // namespace

bool float_carries(double v)
{
    const double a = std::fabs(v);
    return std::isfinite(v) && a <= double(std::numeric_limits<float>::max())
           && (v == 0 || a >= double(std::numeric_limits<float>::min()));
}

QString float_refusal(const QString& text, double v)
{
    if (std::fabs(v) < double(std::numeric_limits<float>::min()))
        return QStringLiteral("“%1”超出数值范围（不为 0 时绝对值不能小于%2）")
            .arg(text, single_text(std::numeric_limits<float>::min()));
    return QStringLiteral("“%1”超出数值范围（绝对值不能大于%2）")
        .arg(text, single_text(std::numeric_limits<float>::max()));
}

TypedFloat typed_float(const QString& text)
{
    TypedFloat out;
    const WholeNumber whole = scan_whole(text);
    if (whole.comma) {
        out.outcome = TypedFloat::Outcome::DecimalComma;
        out.reason = QStringLiteral("“%1”不是有效的数字（小数点请用“.”，数字中不能有逗号）").arg(text);
        return out;
    }
    if (whole.number.empty()) {
        out.outcome = TypedFloat::Outcome::NotANumber;
        out.reason = QStringLiteral("“%1”不是有效的数字").arg(text);
        return out;
    }
    const double v = std::strtod(whole.number.c_str(), nullptr);
    // "1e-400" is no 0, though a double holds it as one.
    const std::string mantissa = whole.number.substr(0, whole.number.find('e'));
    const bool zero = mantissa.find_first_of("123456789") == std::string::npos;
    if (!float_carries(v) || (v == 0 && !zero)) {
        out.outcome = TypedFloat::Outcome::OutOfRange;
        out.reason = float_refusal(text, v);
        return out;
    }
    out.outcome = TypedFloat::Outcome::Number;
    out.value = v;
    return out;
}

TypedCount typed_count(const QString& text)
{
    const WholeNumber whole = scan_whole(text);
    if (whole.comma)
        return {TypedCount::Outcome::DecimalComma, 0};
    if (whole.number.empty())
        return {};
    const double v = std::strtod(whole.number.c_str(), nullptr);
    if (!(v >= 1) || (std::isfinite(v) && v != std::floor(v)))
        return {TypedCount::Outcome::NotWhole, v};
    return {TypedCount::Outcome::Count, v};
}

int stored_count(double stored, int most)
{
    if (!(stored > 0))
        return 0;  // 0, negative, NaN
    return static_cast<int>(std::min(stored, double(most)));
}

}  // namespace fmt
