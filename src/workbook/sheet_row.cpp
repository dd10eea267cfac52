#include "workbook/sheet_row.h"

#include "workbook/workbook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wb {
namespace {

// Tag byte: 0 a number (8 bytes follow), 1..254 a text of that many bytes,
// 255 a longer text (its 4-byte length, then the bytes).
constexpr unsigned char kNumberTag = 0, kLongTextTag = 255;
constexpr std::size_t kShortTextMax = 254;
// Header and data of a first block fit the allocator's smallest chunks.
constexpr std::size_t kFirstBlock = 20;
static_assert(kMaxCol <= 256, "a column is kept in one byte");

}  // namespace

SheetRow::~SheetRow() { std::free(b_); }

SheetRow::SheetRow(const SheetRow& o)
{
    if (o.empty()) return;
    b_ = static_cast<Block*>(std::malloc(sizeof(Block) + o.b_->used));
    if (!b_) throw std::bad_alloc();
    *b_ = *o.b_;
    b_->cap = o.b_->used;
    std::memcpy(data(), o.data(), o.b_->used);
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
        std::free(b_);
        b_ = o.b_;
        o.b_ = nullptr;
    }
    return *this;
}

CellView SheetRow::view(const unsigned char* p)
{
    CellView v;
    v.col = p[0] + 1;
    if (p[1] == kNumberTag) {
        v.kind = Cell::Number;
        std::memcpy(&v.num, p + 2, sizeof v.num);
        return v;
    }
    v.kind = Cell::Text;
    if (p[1] == kLongTextTag) {
        std::uint32_t n;
        std::memcpy(&n, p + 2, sizeof n);
        v.size = int(n);
        v.utf8 = reinterpret_cast<const char*>(p + 6);
    } else {
        v.size = p[1];
        v.utf8 = reinterpret_cast<const char*>(p + 2);
    }
    return v;
}

std::size_t SheetRow::entry_size(const unsigned char* p)
{
    if (p[1] == kNumberTag) return 2 + sizeof(double);
    if (p[1] != kLongTextTag) return 2 + std::size_t(p[1]);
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
    if (!b_ || need > b_->cap) {
        // Doubling from a first block that holds a few cells: a row written
        // cell by cell reallocates a handful of times, and trim() hands
        // back the slack once it is written.
        const std::size_t cap = std::max(need, b_ ? 2 * std::size_t(b_->cap) : kFirstBlock);
        auto* grown = static_cast<Block*>(std::realloc(b_, sizeof(Block) + cap));
        if (!grown) throw std::bad_alloc();
        if (!b_) *grown = Block{0, 0, 0, 0};
        b_ = grown;
        b_->cap = std::uint32_t(cap);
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
        std::free(b_);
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
    if (!b_ || b_->cap < b_->used + 16) return;
    if (auto* t = static_cast<Block*>(std::realloc(b_, sizeof(Block) + b_->used))) {
        b_ = t;
        b_->cap = b_->used;
    }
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
