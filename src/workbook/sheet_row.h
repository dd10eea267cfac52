#pragma once
// One row of a workbook sheet: only the cells that hold a value, in column
// order, packed into one block that grows geometrically. A cell takes its
// column, a tag and its value: 10 bytes for a number, 2 bytes plus its
// UTF-8 bytes for a text of up to 254 bytes (6 plus the bytes beyond). The
// program stores its measurements as short texts ("230.45", "12:00:01"),
// a few columns of a long row at a time, so a value costs its own bytes, not
// a cell for every column up to the row's last.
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

// A cell as a row holds it; the text points into the row and is valid
// until the row changes.
struct CellView {
    int col = 0;
    Cell::Kind kind = Cell::Empty;
    double num = 0;
    const char* utf8 = nullptr;
    int size = 0;

    bool empty() const { return kind == Cell::Empty; }
    QString text() const { return QString::fromUtf8(utf8, size); }
    QByteArrayView bytes() const { return {utf8, size}; }
    Cell cell() const { return {kind, num, kind == Cell::Text ? text() : QString()}; }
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
    struct Block {
        std::uint32_t used, cap;
        std::uint16_t last_col, pad;
    };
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
