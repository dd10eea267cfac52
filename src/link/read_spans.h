#pragma once
// The registers a read may ask the meter for in place of the ones a window
// wants, so that its reply has a length of its own (link/meter_link.h says
// why). A read reply names no register; only its length tells it from the
// reply to another read. A span with one register more (or one before)
// replies two bytes longer (one for byte reads), and the values wanted are
// the same bytes of it.
//
// Safe for the meter: an extra register is one its register map
// (link/register_map.h) holds on every page whose map holds all the
// registers wanted, so the span is as readable as the read itself on
// whichever page is locked; a read changes nothing in the meter.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace meter {

// A read of `count` registers from `reg` at `station`, decoded as `tp`.
struct ReadAsk {
    std::uint8_t station = 1;
    int reg = 0;
    int tp = 2;
    int count = 1;
};

// The registers one request reads: `before` registers ahead of the ones
// wanted and `after` behind them.
struct ReadSpan {
    int before = 0;
    int after = 0;
    int first(const ReadAsk& a) const { return a.reg - before; }
    int count(const ReadAsk& a) const { return a.count + before + after; }
    bool operator==(const ReadSpan&) const = default;
};

// Whether the register map holds register r on page p (0 to 4).
bool map_holds(int page, int r);

// The spans a read may be sent as, the wanted registers alone first, then
// those with the fewest extra registers (behind them before ahead of them),
// up to max_extra extra registers and 255 registers in all.
std::vector<ReadSpan> read_spans(const ReadAsk& a, int max_extra = 4);

// The request of a span, and the length of its reply.
QByteArray span_request(const ReadAsk& a, const ReadSpan& s);
int span_reply_length(const ReadAsk& a, const ReadSpan& s);

// A span's good reply cut to the registers wanted: the reply the read of
// exactly those registers would have brought (its CRC made afresh).
QByteArray wanted_reply(const ReadAsk& a, const ReadSpan& s, const QByteArray& reply);

}  // namespace meter
