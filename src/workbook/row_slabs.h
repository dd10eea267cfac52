#pragma once
// The written rows of one sheet, side by side in slabs: a row costs its
// bytes and its header, where a block of its own also costs the allocator's
// header and rounding, some 20 bytes a row of a real-time log. A slab lives
// as long as a row keeps its bytes there, wherever that row has gone since
// (a sorted range, another sheet, a copy of the book), so the rows never
// depend on the sheet, and a copy of a sheet starts slabs of its own.
#include <cstddef>
#include <cstdint>

namespace wb {

class RowSlabs {
public:
    RowSlabs() noexcept = default;
    ~RowSlabs() { drop(); }
    RowSlabs(const RowSlabs&) noexcept {}
    RowSlabs& operator=(const RowSlabs&) noexcept { return *this; }
    RowSlabs(RowSlabs&& o) noexcept : cur_(o.cur_), rows_(o.rows_) { o.cur_ = nullptr; }
    RowSlabs& operator=(RowSlabs&& o) noexcept;

    // Room for n bytes, aligned to 4, and its offset in its slab (*at,
    // never 0); nullptr where the row keeps a block of its own.
    void* take(std::size_t n, std::uint16_t* at);
    // Gives back what take() handed out at offset at.
    static void give_back(void* p, std::uint16_t at) noexcept;

private:
    struct Slab;
    void drop() noexcept;
    static void drop(Slab* s) noexcept;

    Slab* cur_ = nullptr;  // the slab rows go into; held while it is
    int rows_ = 0;         // rows written, counted up to the first slab
};

}  // namespace wb
