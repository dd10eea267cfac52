#include "workbook/row_slabs.h"

#include <cstdlib>

namespace wb {
namespace {

// The first rows of a sheet keep blocks of their own (a sheet of a few
// rows would leave a slab mostly empty), and so does a long row. An offset
// in a slab, in units of 4, fits a row's 16 bits.
constexpr std::size_t kBytes = 16384, kBlockMax = 1024, kUnit = 4;
constexpr int kRowsOnTheirOwn = 128;
static_assert(kBytes / kUnit <= 0xFFFF);

}  // namespace

struct RowSlabs::Slab {
    std::uint32_t holders;  // its rows, and the slabs object while it fills it
    std::uint32_t top;      // offset of its free room
};

RowSlabs& RowSlabs::operator=(RowSlabs&& o) noexcept
{
    if (this != &o) {
        drop();
        cur_ = o.cur_;
        rows_ = o.rows_;
        o.cur_ = nullptr;
    }
    return *this;
}

void* RowSlabs::take(std::size_t n, std::uint16_t* at)
{
    if (n > kBlockMax) return nullptr;
    if (rows_ < kRowsOnTheirOwn) {
        ++rows_;
        return nullptr;
    }
    static_assert(sizeof(Slab) % kUnit == 0);
    n = (n + kUnit - 1) / kUnit * kUnit;
    if (!cur_ || cur_->top + n > kBytes) {
        auto* fresh = static_cast<Slab*>(std::malloc(kBytes));
        if (!fresh) return nullptr;
        *fresh = Slab{1, sizeof(Slab)};
        drop();
        cur_ = fresh;
    }
    *at = std::uint16_t(cur_->top / kUnit);
    void* p = reinterpret_cast<unsigned char*>(cur_) + cur_->top;
    cur_->top += std::uint32_t(n);
    ++cur_->holders;
    return p;
}

void RowSlabs::give_back(void* p, std::uint16_t at) noexcept
{
    drop(reinterpret_cast<Slab*>(static_cast<unsigned char*>(p) - kUnit * at));
}

void RowSlabs::drop() noexcept
{
    if (cur_) drop(cur_);
    cur_ = nullptr;
}

void RowSlabs::drop(Slab* s) noexcept
{
    if (--s->holders == 0) std::free(s);
}

}  // namespace wb
