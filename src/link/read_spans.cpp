/*
 * Finds wider reads that can stand in for a read, so that its reply has another length, and cuts
 * such a reply back to the registers asked for. The request, the expected length and the cut must
 * all be given the same ask and span, since the reply itself does not tell where the wanted
 * registers begin.
 */
#include "link/read_spans.h"

#include "link/frames.h"
#include "link/register_map.h"

#include <array>
#include <bitset>
#include <memory>

namespace meter {

namespace {

constexpr int pages = 5;
constexpr int max_registers = 255;

using PageMap = std::bitset<65536>;

// Built once, on the first call, and kept. The five sets take 40 KiB, so they are filled on the
// heap, not the stack.
const std::array<PageMap, pages>& page_maps()
{
    static const auto maps = [] {
        auto m = std::make_unique<std::array<PageMap, pages>>();
        for (const RegisterBlock& b : register_map) {
            // The recorded waves of phases A, B and C share one layout.
            const int last_page = b.page == 2 ? 4 : b.page;
            for (int p = b.page; p <= last_page; ++p)
                for (int member = 0; member < b.members; ++member)
                    for (int k = 0; k < b.size; ++k)
                        if (const int r = b.address(member, k); r >= 0 && r < 65536) (*m)[p].set(r);
        }
        return m;
    }();
    return *maps;
}

int bytes_per_register(int tp) { return tp == tp_byte ? 1 : 2; }

}  // namespace

bool map_holds(int page, int r)
{
    // The ranges are tested first because the page index is unchecked and test throws past the
    // last bit.
    return page >= 0 && page < pages && r >= 0 && r < 65536 && page_maps()[page].test(r);
}

// The plain read comes first, then wider ones by size, extras behind before extras in front: for
// max_extra 2 the before/after pairs run 0/0, 0/1, 1/0, 0/2, 1/1, 2/0.
std::vector<ReadSpan> read_spans(const ReadAsk& a, int max_extra)
{
    std::vector<ReadSpan> out{ReadSpan{}};
    // The pages on which every register wanted is the map's.
    std::vector<int> on;
    for (int p = 0; p < pages; ++p) {
        bool all = true;
        for (int r = a.reg; all && r < a.reg + a.count; ++r) all = map_holds(p, r);
        if (all) on.push_back(p);
    }
    if (on.empty()) return out;
    // The read may be meant for any page in on, so an extra register must exist on all of them.
    const auto held = [&](int r) {
        for (int p : on)
            if (!map_holds(p, r)) return false;
        return true;
    };
    for (int extra = 1; extra <= max_extra; ++extra)
        for (int before = 0; before <= extra; ++before) {
            const ReadSpan s{before, extra - before};
            // The count is sent as one byte: 256 would go out as 0.
            if (s.count(a) > max_registers || s.first(a) < 0 || s.first(a) + s.count(a) > 65536) continue;
            bool ok = true;
            for (int k = 0; ok && k < before; ++k) ok = held(a.reg - 1 - k);
            for (int k = 0; ok && k < s.after; ++k) ok = held(a.reg + a.count + k);
            if (ok) out.push_back(s);
        }
    return out;
}

QByteArray span_request(const ReadAsk& a, const ReadSpan& s)
{
    return read_frame(a.station, s.first(a), static_cast<std::uint8_t>(s.count(a)));
}

int span_reply_length(const ReadAsk& a, const ReadSpan& s) { return read_reply_length(a.tp, s.count(a)); }

QByteArray wanted_reply(const ReadAsk& a, const ReadSpan& s, const QByteArray& reply)
{
    if (s == ReadSpan{}) return reply;
    const int bpr = bytes_per_register(a.tp);
    // With two-byte registers, count 2 and before 1, the byte count becomes 4 and the data is
    // taken from offset 5. The reply must have been checked for length already: mid shortens
    // silently, and the new CRC would make a short reply look whole.
    QByteArray out = reply.left(2);
    out.append(static_cast<char>(static_cast<std::uint8_t>(a.count * bpr)));
    out.append(reply.mid(3 + s.before * bpr, a.count * bpr));
    append_crc(out);
    return out;
}

}  // namespace meter
