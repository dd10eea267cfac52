/*
 * Builds the request frames for the meter, checks its replies and decodes their values. The
 * builders put station, function, register and data in order and close with the CRC, which has to
 * come last because it covers everything before it. A field that does not fit throws LinkError
 * before a frame is returned. Replies are meant to pass reply_good first; the decoders check only
 * that an element lies inside the buffer. Apart from a CRC table filled on first use, no state is
 * kept.
 */
#include "link/frames.h"

#include "platform/format.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace meter {

std::int32_t crc16_step(std::int32_t data, std::int32_t poly, std::int32_t crc)
{
    // Works from the lowest bit up: when the low bits of data and crc differ, the shifted crc
    // takes the polynomial. Byte 1 from a crc of 0 with 0xA001 goes 0xA001, 0xF001, 0xD801 and
    // ends at 0xC0C1.
    for (int i = 0; i < 8; ++i) {
        if ((data ^ crc) & 1)
            crc = (crc >> 1) ^ poly;
        else
            crc >>= 1;
        data >>= 1;
    }
    return crc;
}

namespace {
// crc16_step for every byte from a CRC of 0: a byte folds in by one lookup.
const std::array<std::uint16_t, 256>& crc_table()
{
    // A static local is initialised once, on the first call, even when threads race to it.
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint16_t>(crc16_step(b, 0xA001, 0));
        return t;
    }();
    return table;
}
}  // namespace

std::uint16_t crc16(const char* data, qsizetype n)
{
    const auto& table = crc_table();
    std::uint16_t crc = 0xFFFF;
    // The low CRC byte XOR the data byte picks the entry, and the high byte moves down. For the
    // single byte 0x01: 0xFFFF gives index 0xFE, entry 0x8081, and 0x00FF XOR 0x8081 is 0x807E. An
    // empty range returns 0xFFFF.
    for (qsizetype i = 0; i < n; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ static_cast<std::uint8_t>(data[i])) & 0xFF]);
    return crc;
}

void append_crc(QByteArray& frame)
{
    // Taken before either byte is appended, so the CRC does not cover itself; 0x807E goes out as
    // 7E 80.
    const std::uint16_t crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

bool crc_matches(const QByteArray& frame)
{
    // Two CRC bytes need at least one byte to cover; this also keeps the indexes below in range.
    if (frame.size() < 3) return false;
    const std::uint16_t crc = crc16(frame.constData(), frame.size() - 2);
    return static_cast<std::uint8_t>(frame[frame.size() - 2]) == (crc & 0xFF)
        && static_cast<std::uint8_t>(frame[frame.size() - 1]) == (crc >> 8);
}

namespace {

void put_register(QByteArray& f, std::int32_t cmd)
{
    if (cmd < 0 || cmd > 65535)
        throw LinkError(QStringLiteral("寄存器地址溢出：%1").arg(cmd));
    // High byte first: register 300 becomes 01 2C.
    f.append(static_cast<char>(cmd / 256));
    f.append(static_cast<char>(cmd % 256));
}

// Integer write values round halves to the even neighbour.
std::int64_t rounded(double v, std::int64_t hi)
{
    // Refuses NaN, infinities and far values before rounding. The half-unit margin leaves the
    // edges to the check after it: with hi 255, 255.5 passes here, rounds to 256 and is refused
    // there, while -0.5 rounds to zero and is accepted.
    if (!std::isfinite(v) || v < -0.5 || v > static_cast<double>(hi) + 0.5)
        throw LinkError(QStringLiteral("数值溢出：%1").arg(v));
    const double r = std::nearbyint(v);
    if (r < 0 || r > static_cast<double>(hi))
        throw LinkError(QStringLiteral("数值溢出：%1").arg(v));
    return static_cast<std::int64_t>(r);
}

// Holds for 0 to 99: 59 becomes 0x59.
std::uint8_t bcd(int v) { return static_cast<std::uint8_t>((v / 10) * 16 + v % 10); }

const std::uint8_t* at(const QByteArray& rx, std::int32_t first, int width)
{
    // Data starts at byte 3, and the whole element must lie inside the reply; a null result makes
    // the decoders return 0.
    if (first < 3 || first + width > rx.size()) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(rx.constData()) + first;
}

}  // namespace

QByteArray read_frame(std::uint8_t addr, std::int32_t cmd, std::uint8_t reg_c)
{
    QByteArray f;
    f.reserve(8);
    f.append(static_cast<char>(addr));
    f.append(static_cast<char>(fn_read));
    put_register(f, cmd);
    // The register count is sent as two bytes; reg_c is a single byte, so the high one is zero.
    f.append('\0');
    f.append(static_cast<char>(reg_c));
    append_crc(f);
    return f;
}

// Three bytes stand before the data and two CRC bytes after it: two registers make 9 bytes as a
// float, 7 as byte type.
int read_reply_length(int tp, int reg_c) { return 5 + (tp == tp_byte ? reg_c : 2 * reg_c); }

QByteArray write_frame(std::uint8_t station, std::int32_t cmd, double para, int tp)
{
    QByteArray f;
    f.append(static_cast<char>(station));
    f.append(static_cast<char>(fn_write));
    put_register(f, cmd);
    f.append('\0');
    switch (tp) {
    case tp_byte:
        f.append('\1').append('\1').append(static_cast<char>(rounded(para, 255)));
        break;
    case tp_integer: {
        // Unsigned on the wire: a negative value that rx_integer can return, such as -1, is
        // refused here.
        const auto v = rounded(para, 65535);
        f.append('\1').append('\2');
        f.append(static_cast<char>(v / 256)).append(static_cast<char>(v % 256));
        break;
    }
    case tp_single: {
        // Checked before the cast, because converting a double beyond float's range is undefined.
        if (!std::isfinite(para) || std::fabs(para) > std::numeric_limits<float>::max())
            throw LinkError(QStringLiteral("数值溢出：%1").arg(para));
        f.append('\2').append('\4');
        for (std::uint8_t b : single_to_bytes(static_cast<float>(para)))
            f.append(static_cast<char>(b));
        break;
    }
    // tp_long ends here too: it can be read but not written.
    default:
        throw LinkError(QStringLiteral("无此写入类型：%1").arg(tp));
    }
    append_crc(f);
    return f;
}

QByteArray clock_frame(std::uint8_t station, const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    QByteArray f;
    f.append(static_cast<char>(station));
    f.append(static_cast<char>(fn_write));
    // Register 22 (0x0016), whose low byte merely equals the function code, then a count of 6
    // registers and 6 data bytes.
    f.append('\0').append('\x16').append('\0').append('\6').append('\6');
    for (int v : {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        f.append(static_cast<char>(bcd(v)));
    append_crc(f);
    return f;
}

std::array<std::uint8_t, 4> single_to_bytes(float x)
{
    const float y = static_cast<float>(fmt::single_text(x).toDouble());
    std::uint32_t bits = 0;
    std::memcpy(&bits, &y, 4);
    // Shifts give the same order on any host: bits 0x3F800000 (1.0) go out as 00 00 80 3F.
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::int16_t rx_integer(const QByteArray& rx, std::int32_t idx)
{
    const auto* p = idx < 0 ? nullptr : at(rx, 3 + 2 * idx, 2);
    if (!p) return 0;
    // The cast restores the sign: FF FF reads as -1, and 2C 01 as 300.
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

std::int32_t rx_long(const QByteArray& rx, std::int32_t idx)
{
    const auto* p = idx < 0 ? nullptr : at(rx, 3 + 4 * idx, 4);
    if (!p) return 0;
    // Widened to unsigned first, so a top byte of 0x80 or more does not shift into the sign of an
    // int.
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8
                                     | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

float rx_single(const QByteArray& rx, std::int32_t idx)
{
    // An element past the end gives zero bits, hence 0.0. NaN and infinity pass through; the
    // caller has to test for them.
    const std::uint32_t bits = static_cast<std::uint32_t>(rx_long(rx, idx));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::uint8_t station_byte(const QString& text)
{
    // The number the box shows; a fraction rounds as the written values do
    // (halves to the even neighbour). Text that is no number, or a number
    // that is no byte, is no station at all: nothing may be sent.
    bool ok = false;
    const double v = std::nearbyint(text.trimmed().toDouble(&ok));
    // Written as a negated range so that NaN, which fails every comparison, is refused too. Empty
    // text leaves ok false; "2.5" gives 2, and "255.6" rounds to 256 and throws.
    if (!ok || !(v >= 0 && v <= 255))
        throw LinkError(QStringLiteral("台位号无效：“%1”").arg(text.trimmed()));
    return static_cast<std::uint8_t>(v);
}

bool reply_good(const QByteArray& reply, const QByteArray& request, int expected_len)
{
    // The CRC check needs 3 bytes, so the indexes after it are valid. Neither register nor value
    // is compared: a good reply does not tell which of several like requests it answers.
    return reply.size() == expected_len && request.size() >= 2 && crc_matches(reply)
        && reply[0] == request[0] && reply[1] == request[1];
}

bool is_exception_reply(const QByteArray& reply, const QByteArray& request)
{
    // Function 0x03 comes back as 0x83 and 0x16 as 0x96; the casts matter because a signed char
    // would make 0x83 negative.
    return reply.size() == 5 && request.size() >= 2 && reply[0] == request[0]
        && static_cast<std::uint8_t>(reply[1]) == (static_cast<std::uint8_t>(request[1]) | 0x80)
        && crc_matches(reply);
}

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// fromHex skips characters that are not hex digits, so the blanks written by hex() do no harm.
QByteArray from_hex(const QString& text) { return QByteArray::fromHex(text.toLatin1()); }

}  // namespace meter
