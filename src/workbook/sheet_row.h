#pragma once
// One row of a workbook sheet: only the cells that hold a value, in column
// order, packed into one block that grows geometrically. A cell takes its
// column, a tag and its value: 10 bytes for a number, 2 bytes plus its
// UTF-8 bytes for a text of up to 239 bytes (6 plus the bytes beyond). The
// program stores its measurements as short texts ("230.45", "12:00:01"),
// a few columns of a long row at a time: such a text, a plain decimal of up
// to three decimals or a time of day, is kept as its digits' value in 1 to
// 3 bytes and spelled out again when read, so that a row of a real-time log
// takes about half of its texts' bytes.
#include "workbook/row_slabs.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace wb {

// A cell's value on its own (what sorting and copying carry around).
struct Cell {
    enum Kind : std::uint8_t { Empty, Number, Text };
    Kind kind = Empty;
    double num = 0;
    QString str;
};

// A cell as a row holds it; its text's bytes are valid while both the view
// and the row are unchanged. A packed text is spelled out when its bytes are
// first asked for.
struct CellView {
    int col = 0;
    Cell::Kind kind = Cell::Empty;
    double num = 0;

    bool empty() const { return kind == Cell::Empty; }
    QByteArrayView bytes() const
    {
        if (!packed_) return {utf8_, size_};
        if (size_ == 0) spell();
        return {spelled_, size_};
    }
    QString text() const { return QString::fromUtf8(bytes()); }
    Cell cell() const { return {kind, num, kind == Cell::Text ? text() : QString()}; }
    // A text kept as a plain decimal ("-230.45", "50"): its digits as one
    // whole number (23045), its decimals (0 to 3) and its sign, without
    // spelling it out; false for any other cell.
    bool packed_decimal(std::uint32_t* digits, int* decimals, bool* negative) const;

private:
    friend class SheetRow;
    void spell() const;
    const char* utf8_ = nullptr;  // into the row
    mutable int size_ = 0;        // of a packed text: 0 until spelled
    bool packed_ = false;
    unsigned char tag_ = 0;       // of a packed text
    std::uint32_t value_ = 0;     // of a packed text: its packed value
    mutable char spelled_[12];    // a packed text spelled out
};

class SheetRow {
public:
    SheetRow() noexcept = default;
    ~SheetRow();
    SheetRow(const SheetRow& o);
    SheetRow& operator=(const SheetRow& o);
    SheetRow(SheetRow&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    SheetRow& operator=(SheetRow&& o) noexcept;

    bool empty() const { return !b_ || b_->used == 0; }
    int last_col() const { return b_ ? b_->last_col : 0; }
    CellView at(int c) const;  // kind Empty where the row holds nothing

    void set_number(int c, double v);
    void set_text(int c, QByteArrayView utf8);  // an empty text clears the cell
    void put(int c, const Cell& v);
    void clear(int c) { clear(c, c); }
    void clear(int c1, int c2);  // columns c1..c2
    // Hands back what growing left over, once the row is written.
    void trim();
    // The same, the row's bytes going into the sheet's slabs.
    void trim(RowSlabs& slabs);

    // fn(const CellView&) for each cell of columns c1..c2, in column order.
    template <class Fn> void for_each(int c1, int c2, Fn fn) const
    {
        if (!b_) return;
        const unsigned char* p = data();
        const unsigned char* end = p + b_->used;
        while (p < end) {
            const CellView v = view(p);
            if (v.col > c2) return;
            if (v.col >= c1) fn(v);
            p += entry_size(p);
        }
    }
    template <class Fn> void for_each(Fn fn) const { for_each(1, 0xFFFF, fn); }

    // The same values in the same columns (a number compares by value).
    bool operator==(const SheetRow& o) const;

private:
    // A block of its own has the room the allocator handed out for it. A
    // block in a slab has just its bytes: a change moves the row out first.
    struct Block {
        std::uint32_t used;
        std::uint16_t last_col;
        std::uint16_t slab_at;  // RowSlabs::take's offset; 0: a block of its own
    };
    static void release(Block* b) noexcept;
    // Puts the row into mem (room for its bytes), slab_at as given.
    void move_to(void* mem, std::uint16_t slab_at) noexcept;
    std::size_t room() const;
    unsigned char* data() const { return reinterpret_cast<unsigned char*>(b_ + 1); }
    static CellView view(const unsigned char* p);
    static std::size_t entry_size(const unsigned char* p);
    // Offset of the first cell at or beyond column c; *found when it is c.
    std::size_t locate(int c, bool* found) const;
    // Replaces old_size bytes at offset by n bytes; returns where they go.
    unsigned char* splice(std::size_t offset, std::size_t old_size, std::size_t n);
    void write(int c, unsigned char tag, const void* payload, std::size_t payload_size, std::uint32_t long_size);
    void refresh_last();

    Block* b_ = nullptr;
};

}  // namespace wb
