#pragma once
// Every byte that travels between gentest and the meter: the register read
// request and its reply, the register write for value types 1, 2 and 4 and
// the meter's 8-byte echo, the clock frame, the CRC-16 that closes them and
// the decoders of reply values.
//
// Byte orders differ by field and direction and are fixed by the meter:
// register addresses high byte first, values in a read reply least
// significant byte first, a 16-bit write value most significant byte first,
// a float write value least significant byte first, the CRC low byte first.
#include <QByteArray>
#include <QDateTime>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace meter {

// A frame that cannot be built (a field that does not fit its bytes), a port
// that cannot be used, or an exchange refused because another one is on the
// wire. Nothing has been sent when it is raised.
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

constexpr std::uint8_t fn_read = 0x03;
constexpr std::uint8_t fn_write = 0x16;
constexpr int echo_length = 8;

// Value types of reads and writes.
enum ValueType : int { tp_byte = 1, tp_integer = 2, tp_long = 3, tp_single = 4 };

// Folds one byte into a running CRC-16 (reflected polynomial, 0xA001 for the
// meter's CRC-16/MODBUS).
std::int32_t crc16_step(std::int32_t data, std::int32_t poly, std::int32_t crc);
// CRC-16/MODBUS of a whole byte range (start 0xFFFF).
std::uint16_t crc16(const char* data, qsizetype n);
inline std::uint16_t crc16(const QByteArray& b) { return crc16(b.constData(), b.size()); }
// Appends the CRC of everything in frame, low byte first.
void append_crc(QByteArray& frame);
// Whether the last two bytes are the CRC of the bytes before them.
bool crc_matches(const QByteArray& frame);

// 8-byte read request of reg_c registers from register cmd. Throws LinkError
// when cmd lies outside 0 to 65535.
QByteArray read_frame(std::uint8_t addr, std::int32_t cmd, std::uint8_t reg_c);
// Expected reply length: 5 plus one byte per register for tp 1, two otherwise.
int read_reply_length(int tp, int reg_c);

// Write request of para to register cmd as tp 1 (one byte), 2 (16-bit) or 4
// (float). Integer types round halves to the even neighbour and must fit
// (0..255, 0..65535); a float must fit a 32-bit float. Throws LinkError.
QByteArray write_frame(std::uint8_t station, std::int32_t cmd, double para, int tp);

// Clock frame for register 22: year (last two digits), month, day, hour,
// minute, second as BCD, all from the one reading `when`.
QByteArray clock_frame(std::uint8_t station, const QDateTime& when);

// The four bytes a float travels as, least significant first. The value is
// first rounded to 7 significant decimal digits, as the meter has always
// received it (1/3 travels as 0.3333333).
std::array<std::uint8_t, 4> single_to_bytes(float x);

// Decoders of element idx of a reply in rx (data from byte 3). An element
// past the end reads as 0.
std::int16_t rx_integer(const QByteArray& rx, std::int32_t idx);
std::int32_t rx_long(const QByteArray& rx, std::int32_t idx);
float rx_single(const QByteArray& rx, std::int32_t idx);

// The one reading of the station box, for every exchange: the number it
// shows as a byte (" 1" gives 1, "0" gives 0). Throws LinkError for a text
// that is no number ("abc", "1号") or no byte ("256").
std::uint8_t station_byte(const QString& text);

// A reply is good only when it has the expected length and CRC and names the
// station and function of its request. An exception reply (function code
// with bit 7 set) is never good.
bool reply_good(const QByteArray& reply, const QByteArray& request, int expected_len);
// An exception reply: 5 bytes, the request's station, its function | 0x80,
// a valid CRC. The link ends its wait on one at once.
bool is_exception_reply(const QByteArray& reply, const QByteArray& request);

// "01 03 00 1E" (upper-case hex, one blank apart).
QString hex(const QByteArray& bytes);
QByteArray from_hex(const QString& text);

}  // namespace meter
