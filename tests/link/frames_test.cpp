// The meter's frames byte for byte, the CRC and the value codecs.
#include "link/frames.h"

#include <gtest/gtest.h>

using namespace meter;

namespace {
QByteArray h(const char* text) { return from_hex(QString::fromLatin1(text)); }
}  // namespace

// A write carries station, function, register, register count, byte count, value and CRC. The byte
// count follows the type: 2 for tp_integer, 1 for tp_byte though a whole register is named, 4 over
// two registers for tp_single. The clock goes as six BCD bytes, the year as its last two digits.
TEST(Frames, WorkedFramesByteForByte)
{
    struct Case { const char* what; QByteArray got; const char* want; };
    const Case cases[] = {
        {"read 66 floats from 30", read_frame(1, 30, 66), "01 03 00 1E 00 42 A5 FD"},
        {"write 128 to 0 as tp 2", write_frame(1, 0, 128, tp_integer), "01 16 00 00 00 01 02 00 80 27 DA"},
        {"write 2 to 1 as tp 1", write_frame(1, 1, 2, tp_byte), "01 16 00 01 00 01 01 02 1A 57"},
        {"write 380.0 to 10 as tp 4", write_frame(1, 10, 380.0, tp_single),
         "01 16 00 0A 00 02 04 00 00 BE 43 A3 9E"},
        {"clock 2009-12-31 23:59:58",
         clock_frame(1, QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58))),
         "01 16 00 16 00 06 06 09 12 31 23 59 58 B3 3B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(c.got), hex(h(c.want))) << c.what;

    // The payload 10 0E 00 00 is read low byte first: 0x00000E10 is 3600.
    const QByteArray reply = h("01 03 04 10 0E 00 00 9F 30");
    EXPECT_TRUE(crc_matches(reply));
    EXPECT_EQ(rx_long(reply, 0), 3600);
}

TEST(Frames, CrcCheckValueAndStep)
{
    EXPECT_EQ(crc16(QByteArray("123456789")), 0x4B37);
    // One step covers a whole byte: 0xFFFF xor 0x01 is 0xFFFE, and eight shifts, with 0xA001 xored
    // in after each 1 bit shifted out, end at 0x807E.
    EXPECT_EQ(crc16_step(0x01, 0xA001, 0xFFFF), 0x807E);
    QByteArray f = h("01 03 00 1E 00 42");
    append_crc(f);
    EXPECT_EQ(hex(f.right(2)), QStringLiteral("A5 FD"));  // low byte first
    f[7] = '\xFE';
    EXPECT_FALSE(crc_matches(f));
}

TEST(Frames, WriteValueEncodingAndRefusals)
{
    // The value starts at byte 7. Integers are written high byte first, the reverse of the order
    // in replies.
    EXPECT_EQ(hex(write_frame(1, 5, 300, tp_integer).mid(7, 2)), QStringLiteral("01 2C"));
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(static_cast<int>(write_frame(1, 5, 2.5, tp_byte)[7]), 2);
    EXPECT_EQ(static_cast<int>(write_frame(1, 5, 3.5, tp_byte)[7]), 4);
    EXPECT_EQ(hex(write_frame(1, 6, 50.0, tp_single).mid(7, 4)), QStringLiteral("00 00 48 42"));
    // The float nearest 1/3 has the bits 3EAAAAAB, but the expected bytes spell 3EAAAAAA, so a
    // plain copy of the float's memory would fail here.
    EXPECT_EQ(hex(write_frame(1, 6, 1.0f / 3.0f, tp_single).mid(7, 4)), QStringLiteral("AA AA AA 3E"));
    EXPECT_EQ(single_to_bytes(1.0f / 3.0f), (std::array<std::uint8_t, 4>{0xAA, 0xAA, 0xAA, 0x3E}));

    for (double bad : {-1.0, 65536.0})
        EXPECT_THROW(write_frame(1, 0, bad, tp_integer), LinkError) << bad;
    EXPECT_THROW(write_frame(1, 0, 256, tp_byte), LinkError);
    // 1e39 is beyond the largest finite float, about 3.4e38.
    EXPECT_THROW(write_frame(1, 0, 1e39, tp_single), LinkError);
    EXPECT_THROW(write_frame(1, 0, 1, tp_long), LinkError);
    EXPECT_THROW(write_frame(1, 65536, 0, tp_integer), LinkError);
    EXPECT_THROW(read_frame(1, -1, 2), LinkError);
    // Only the start register must fit 16 bits; a count running past 65535 is accepted.
    EXPECT_NO_THROW(read_frame(1, 65535, 2));
}

TEST(Frames, ReplyDecodingAndLengths)
{
    EXPECT_EQ(read_reply_length(tp_byte, 10), 15);
    EXPECT_EQ(read_reply_length(tp_integer, 10), 25);
    // The count is in registers, not floats: 66 × 2 data bytes plus 5 for station, function, byte
    // count and CRC.
    EXPECT_EQ(read_reply_length(tp_single, 66), 137);

    QByteArray r = h("01 03 08 2C 01 FF FF 00 00 80 BF");
    append_crc(r);
    EXPECT_EQ(rx_integer(r, 0), 300);  // 2C 01 in the reply
    EXPECT_EQ(rx_integer(r, 1), -1);
    // The index counts values of the type read, so single 1 starts at payload byte 4, where
    // integer 2 would.
    EXPECT_EQ(rx_single(r, 1), -1.0f);
    EXPECT_EQ(rx_integer(r, 6), 0);  // past the end of the reply
    EXPECT_EQ(rx_single(r, 7), 0.0f);
    EXPECT_EQ(rx_long(r, -1), 0);
    EXPECT_EQ(rx_integer(QByteArray(), 0), 0);
}

TEST(Frames, ReplyJudgement)
{
    const QByteArray req = read_frame(1, 30, 2);
    QByteArray good = h("01 03 04 00 00 48 42");
    append_crc(good);
    EXPECT_TRUE(reply_good(good, req, 9));
    EXPECT_FALSE(reply_good(good, req, 10));  // length
    QByteArray bad_crc = good;
    bad_crc[8] = static_cast<char>(bad_crc[8] ^ 1);
    EXPECT_FALSE(reply_good(bad_crc, req, 9));
    QByteArray wrong_station = h("02 03 04 00 00 48 42");
    // The CRC is made valid again so that the station alone causes the refusal.
    append_crc(wrong_station);
    EXPECT_FALSE(reply_good(wrong_station, req, 9));
    QByteArray exc = h("01 83 02");
    append_crc(exc);
    EXPECT_TRUE(is_exception_reply(exc, req));
    // Length and CRC both fit here; the function byte 0x83, 03 with its top bit set, is what rules
    // it out.
    EXPECT_FALSE(reply_good(exc, req, 5));

    // The station box: the number it shows, or no station at all.
    const std::pair<const char*, int> stations[] = {
        {" 1", 1}, {"6", 6}, {"0", 0}, {" 255 ", 255}, {"2.5", 2}, {"3.5", 4},
        {"abc", -1}, {"1号", -1}, {"", -1}, {"256", -1}, {"300", -1}, {"-1", -1},
    };
    // A station of -1 in the table means that LinkError is expected, not that -1 is returned.
    for (const auto& [text, station] : stations) {
        if (station < 0)
            EXPECT_THROW(station_byte(QString::fromUtf8(text)), LinkError) << text;
        else
            EXPECT_EQ(station_byte(QString::fromUtf8(text)), station) << text;
    }
}
