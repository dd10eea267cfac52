#include "workbook/sheet_row.h"

#include "workbook/workbook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace wb {
namespace {

// Tag byte: 0 a number (8 bytes follow), 1..239 a text of that many bytes,
// 240..251 a packed decimal text, 252 a packed time of day, 255 a longer
// text (its 4-byte length, then the bytes).
constexpr unsigned char kNumberTag = 0, kLongTextTag = 255;
constexpr std::size_t kShortTextMax = 239;
// A decimal "-?(0|[1-9][0-9]*)(.[0-9]{1,3})?": its digits as one whole
// number m, the sign as its lowest bit (2m or 2m + 1), in 1 to 3 bytes;
// the tag says how many bytes and how many decimals (tag - 240 is
// 4 * (bytes - 1) + decimals).
constexpr unsigned char kDecimalTag = 240, kTimeTag = 252;
// "hh:mm:ss" (minutes and seconds below 60): its seconds in 3 bytes.
constexpr std::size_t kTimeBytes = 3;
// Header and data of a first block fit the allocator's smallest chunks.
constexpr std::size_t kFirstBlock = 16;
static_assert(kMaxCol <= 256, "a column is kept in one byte");

bool digit(char c) { return c >= '0' && c <= '9'; }

// The packed form of a text, when it has one: its tag and value bytes.
bool pack(QByteArrayView t, unsigned char* tag, std::uint32_t* value, std::size_t* bytes)
{
    const auto n = t.size();
    if (n == 8 && digit(t[0]) && digit(t[1]) && t[2] == ':' && digit(t[3]) && digit(t[4]) && t[5] == ':'
        && digit(t[6]) && digit(t[7]) && t[3] < '6' && t[6] < '6') {
        *tag = kTimeTag;
        *value = std::uint32_t(((t[0] - '0') * 10 + (t[1] - '0')) * 3600 + ((t[3] - '0') * 10 + (t[4] - '0')) * 60
                               + (t[6] - '0') * 10 + (t[7] - '0'));
        *bytes = kTimeBytes;
        return true;
    }
    qsizetype i = 0;
    const bool negative = n > 0 && t[0] == '-';
    if (negative) ++i;
    const qsizetype whole = i;
    std::uint32_t m = 0;
    while (i < n && digit(t[i]) && i - whole < 8) m = m * 10 + std::uint32_t(t[i++] - '0');
    const qsizetype whole_digits = i - whole;
    if (whole_digits == 0 || (whole_digits > 1 && t[whole] == '0')) return false;
    int decimals = 0;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && digit(t[i]) && decimals < 4) {
            m = m * 10 + std::uint32_t(t[i++] - '0');
            ++decimals;
        }
        if (decimals == 0 || decimals > 3) return false;
    }
    if (i != n || whole_digits + decimals > 8) return false;
    const std::uint32_t signed_m = 2 * m + (negative ? 1 : 0);
    *bytes = signed_m < 0x100 ? 1 : signed_m < 0x10000 ? 2 : signed_m < 0x1000000 ? 3 : 0;
    if (*bytes == 0) return false;
    *tag = static_cast<unsigned char>(kDecimalTag + 4 * (*bytes - 1) + std::size_t(decimals));
    *value = signed_m;
    return true;
}

std::uint32_t packed_value(const unsigned char* p, std::size_t bytes)
{
    std::uint32_t v = 0;
    for (std::size_t k = bytes; k-- > 0;) v = v << 8 | p[k];
    return v;
}

// Spells a packed text into out (room for 12); returns its length.
int spell(unsigned char tag, std::uint32_t v, char* out)
{
    if (tag == kTimeTag) {
        const std::uint32_t parts[3] = {v / 3600, v / 60 % 60, v % 60};
        for (int k = 0; k < 3; ++k) {
            out[3 * k] = char('0' + parts[k] / 10);
            out[3 * k + 1] = char('0' + parts[k] % 10);
            if (k < 2) out[3 * k + 2] = ':';
        }
        return 8;
    }
    const int decimals = (tag - kDecimalTag) % 4;
    std::uint32_t m = v >> 1;
    char digits[10];
    int nd = 0;
    do {
        digits[nd++] = char('0' + m % 10);
        m /= 10;
    } while (m > 0 || nd <= decimals);
    int len = 0;
    if (v & 1) out[len++] = '-';
    for (int k = nd; k-- > 0;) {
        out[len++] = digits[k];
        if (k == decimals && decimals > 0) out[len++] = '.';
    }
    return len;
}

}  // namespace

void SheetRow::release(Block* b) noexcept
{
    if (!b) return;
    if (b->slab_at) {
        RowSlabs::give_back(b, b->slab_at);
    } else {
        std::free(b);
    }
}

void SheetRow::move_to(void* mem, std::uint16_t slab_at) noexcept
{
    auto* t = static_cast<Block*>(mem);
    std::memcpy(t, b_, sizeof(Block) + b_->used);
    t->slab_at = slab_at;
    release(b_);
    b_ = t;
}

SheetRow::~SheetRow() { release(b_); }

SheetRow::SheetRow(const SheetRow& o)
{
    if (o.empty()) return;
    b_ = static_cast<Block*>(std::malloc(sizeof(Block) + o.b_->used));
    if (!b_) throw std::bad_alloc();
    *b_ = *o.b_;
    b_->slab_at = 0;
    std::memcpy(data(), o.data(), o.b_->used);
}

std::size_t SheetRow::room() const
{
    if (!b_) return 0;
    return b_->slab_at ? b_->used : malloc_usable_size(b_) - sizeof(Block);
}

SheetRow& SheetRow::operator=(const SheetRow& o)
{
    if (this != &o) {
        SheetRow copy(o);
        *this = std::move(copy);
    }
    return *this;
}

SheetRow& SheetRow::operator=(SheetRow&& o) noexcept
{
    if (this != &o) {
        release(b_);
        b_ = o.b_;
        o.b_ = nullptr;
    }
    return *this;
}

void CellView::spell() const { size_ = wb::spell(tag_, value_, spelled_); }

bool CellView::packed_decimal(std::uint32_t* digits, int* decimals, bool* negative) const
{
    if (!packed_ || tag_ == kTimeTag) return false;
    *digits = value_ >> 1;
    *decimals = (tag_ - kDecimalTag) % 4;
    *negative = value_ & 1;
    return true;
}

CellView SheetRow::view(const unsigned char* p)
{
    CellView v;
    v.col = p[0] + 1;
    const unsigned char tag = p[1];
    if (tag == kNumberTag) {
        v.kind = Cell::Number;
        std::memcpy(&v.num, p + 2, sizeof v.num);
        return v;
    }
    v.kind = Cell::Text;
    if (tag == kLongTextTag) {
        std::uint32_t n;
        std::memcpy(&n, p + 2, sizeof n);
        v.size_ = int(n);
        v.utf8_ = reinterpret_cast<const char*>(p + 6);
    } else if (tag > kShortTextMax) {
        v.packed_ = true;
        v.tag_ = tag;
        v.value_ = packed_value(p + 2, entry_size(p) - 2);
    } else {
        v.size_ = tag;
        v.utf8_ = reinterpret_cast<const char*>(p + 2);
    }
    return v;
}

std::size_t SheetRow::entry_size(const unsigned char* p)
{
    const unsigned char tag = p[1];
    if (tag == kNumberTag) return 2 + sizeof(double);
    if (tag == kTimeTag) return 2 + kTimeBytes;
    if (tag >= kDecimalTag && tag < kTimeTag) return 2 + std::size_t((tag - kDecimalTag) / 4 + 1);
    if (tag != kLongTextTag) return 2 + std::size_t(tag);
    std::uint32_t n;
    std::memcpy(&n, p + 2, sizeof n);
    return 6 + std::size_t(n);
}

std::size_t SheetRow::locate(int c, bool* found) const
{
    *found = false;
    if (!b_) return 0;
    if (c > b_->last_col) return b_->used;  // appending: the common case
    const unsigned char* p = data();
    std::size_t off = 0;
    while (off < b_->used) {
        const int col = p[off] + 1;
        if (col >= c) {
            *found = col == c;
            return off;
        }
        off += entry_size(p + off);
    }
    return off;
}

unsigned char* SheetRow::splice(std::size_t offset, std::size_t old_size, std::size_t n)
{
    const std::size_t used = b_ ? b_->used : 0;
    const std::size_t need = used - old_size + n;
    if (b_ && b_->slab_at) {
        // A row changed after it was written moves out of its slab into a
        // block of its own, and back once the writing moves on.
        void* own = std::malloc(sizeof(Block) + std::max(need, used));
        if (!own) throw std::bad_alloc();
        move_to(own, 0);
    }
    if (!b_ || need > room()) {
        // Doubling from a first block that holds a few cells: a row written
        // cell by cell reallocates a handful of times, and trim() hands
        // back the slack once it is written.
        const std::size_t cap = std::max(need, b_ ? 2 * room() : kFirstBlock);
        auto* grown = static_cast<Block*>(std::realloc(b_, sizeof(Block) + cap));
        if (!grown) throw std::bad_alloc();
        if (!b_) *grown = Block{0, 0, 0};
        b_ = grown;
    }
    unsigned char* d = data();
    std::memmove(d + offset + n, d + offset + old_size, used - offset - old_size);
    b_->used = std::uint32_t(need);
    return d + offset;
}

void SheetRow::write(int c, unsigned char tag, const void* payload, std::size_t payload_size,
                     std::uint32_t long_size)
{
    bool found = false;
    const std::size_t off = locate(c, &found);
    const std::size_t old = found ? entry_size(data() + off) : 0;
    const std::size_t head = tag == kLongTextTag ? 6 : 2;
    unsigned char* p = splice(off, old, head + payload_size);
    p[0] = static_cast<unsigned char>(c - 1);
    p[1] = tag;
    if (tag == kLongTextTag) std::memcpy(p + 2, &long_size, sizeof long_size);
    if (payload_size) std::memcpy(p + head, payload, payload_size);
    if (c > b_->last_col) b_->last_col = std::uint16_t(c);
}

CellView SheetRow::at(int c) const
{
    bool found = false;
    const std::size_t off = locate(c, &found);
    return found ? view(data() + off) : CellView{};
}

void SheetRow::set_number(int c, double v) { write(c, kNumberTag, &v, sizeof v, 0); }

void SheetRow::set_text(int c, QByteArrayView utf8)
{
    if (utf8.isEmpty()) return clear(c);
    unsigned char tag = 0;
    std::uint32_t value = 0;
    std::size_t bytes = 0;
    if (pack(utf8, &tag, &value, &bytes)) {
        unsigned char le[4];
        for (std::size_t k = 0; k < bytes; ++k) le[k] = static_cast<unsigned char>(value >> (8 * k));
        return write(c, tag, le, bytes, 0);
    }
    const auto n = std::size_t(utf8.size());
    write(c, n <= kShortTextMax ? static_cast<unsigned char>(n) : kLongTextTag, utf8.data(), n,
          std::uint32_t(n));
}

void SheetRow::put(int c, const Cell& v)
{
    switch (v.kind) {
    case Cell::Number: return set_number(c, v.num);
    case Cell::Text: return set_text(c, v.str.toUtf8());
    case Cell::Empty: return clear(c);
    }
}

void SheetRow::clear(int c1, int c2)
{
    if (!b_ || c1 > c2 || c1 > b_->last_col) return;
    bool found = false;
    const std::size_t from = locate(c1, &found);
    std::size_t to = from;
    const unsigned char* p = data();
    while (to < b_->used && p[to] + 1 <= c2) to += entry_size(p + to);
    if (to == from) return;
    const bool last_gone = to == b_->used;
    splice(from, to - from, 0);
    if (b_->used == 0) {
        release(b_);
        b_ = nullptr;
    } else if (last_gone) {
        refresh_last();
    }
}

void SheetRow::refresh_last()
{
    int last = 0;
    for_each([&](const CellView& v) { last = v.col; });
    b_->last_col = std::uint16_t(last);
}

void SheetRow::trim()
{
    // Below the allocator's own rounding a smaller block saves nothing.
    if (!b_ || room() < b_->used + 16) return;
    // A fresh block of the size: shrinking in place keeps the old chunk
    // when what it would give back is below the allocator's smallest.
    if (void* t = std::malloc(sizeof(Block) + b_->used)) move_to(t, 0);
}

void SheetRow::trim(RowSlabs& slabs)
{
    if (!b_ || b_->slab_at) return;
    static_assert(alignof(Block) <= 4);
    std::uint16_t at = 0;
    if (void* t = slabs.take(sizeof(Block) + b_->used, &at)) return move_to(t, at);
    trim();
}

bool SheetRow::operator==(const SheetRow& o) const
{
    if (empty() || o.empty()) return empty() == o.empty();
    const unsigned char *p = data(), *pe = p + b_->used;
    const unsigned char *q = o.data(), *qe = q + o.b_->used;
    for (; p < pe && q < qe; p += entry_size(p), q += entry_size(q)) {
        const CellView a = view(p), b = view(q);
        if (a.col != b.col || a.kind != b.kind) return false;
        if (a.kind == Cell::Number ? a.num != b.num : a.bytes() != b.bytes()) return false;
    }
    return p == pe && q == qe;
}

}  // namespace wb
