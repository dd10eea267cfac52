#pragma once
// Writes small Windows metafiles for the tests: a placeable header, solid
// pens and brushes, rectangles, ellipses, polygons and text, in logical
// units of 1/1440 inch with the origin at the top left.
#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdint>

class WmfWriter {
public:
    // A picture `width` x `height` logical units (1440 to the inch).
    WmfWriter(int width, int height) : width_(width), height_(height)
    {
        record(0x020B, {0, 0});                // SetWindowOrg (y, x)
        record(0x020C, {height_, width_});     // SetWindowExt (y, x)
    }

    // Selects a solid pen and a solid brush, made afresh.
    void colours(QColor pen, QColor brush)
    {
        record(0x02FA, {0, 1, 0, int(rgb(pen) & 0xFFFF), int(rgb(pen) >> 16)});  // CreatePenIndirect
        select(objects_++);
        record(0x02FC, {0, int(rgb(brush) & 0xFFFF), int(rgb(brush) >> 16), 0});  // CreateBrushIndirect
        select(objects_++);
    }
    void rectangle(const QRect& r) { record(0x041B, {r.bottom(), r.right(), r.top(), r.left()}); }
    void ellipse(const QRect& r) { record(0x0418, {r.bottom(), r.right(), r.top(), r.left()}); }
    void polygon(const QVector<QPoint>& pts)
    {
        QVector<int> p{int(pts.size())};
        for (const QPoint& q : pts) p << q.x() << q.y();
        record(0x0324, p);
    }
    // Latin text at (x, y), `height` logical units tall, in `colour`.
    void text(int x, int y, int height, QColor colour, const QByteArray& latin)
    {
        QVector<int> font{-height, 0, 0, 0, 700, 0, 0, 0, 0};  // height .. weight, then the byte fields
        QByteArray face("Arial");
        face.append('\0');
        if (face.size() % 2) face.append('\0');
        for (int i = 0; i < face.size(); i += 2)
            font << (std::uint8_t(face[i]) | std::uint8_t(face[i + 1]) << 8);
        record(0x02FB, font);  // CreateFontIndirect
        select(objects_++);
        record(0x0209, {int(rgb(colour) & 0xFFFF), int(rgb(colour) >> 16)});  // SetTextColor
        record(0x0102, {1});                                                   // SetBkMode transparent
        QVector<int> t{int(latin.size())};
        QByteArray s = latin;
        if (s.size() % 2) s.append('\0');
        for (int i = 0; i < s.size(); i += 2) t << (std::uint8_t(s[i]) | std::uint8_t(s[i + 1]) << 8);
        t << y << x;
        record(0x0521, t);  // TextOut
    }

    QByteArray bytes() const
    {
        QByteArray body = body_;
        QVector<int> eof;
        put_record(body, 0x0000, eof);
        QByteArray out;
        // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
        const QVector<int> head{0xCDD7, 0x9AC6, 0, 0, 0, width_, height_, 1440, 0, 0};
        int sum = 0;
        for (int w : head) {
            word(out, w);
            sum ^= w;
        }
        word(out, sum);
        // Metafile header: memory metafile, 9 words, version 3.
        word(out, 1);
        word(out, 9);
        word(out, 0x0300);
        dword(out, std::uint32_t(9 + body.size() / 2));
        word(out, objects_);
        dword(out, std::uint32_t(std::max(largest_, 3)));
        word(out, 0);
        return out + body;
    }

private:
    static std::uint32_t rgb(QColor c) { return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16; }
    static void word(QByteArray& b, int v)
    {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    static void dword(QByteArray& b, std::uint32_t v)
    {
        word(b, int(v & 0xFFFF));
        word(b, int(v >> 16));
    }
    void put_record(QByteArray& b, int function, const QVector<int>& params) const
    {
        dword(b, std::uint32_t(3 + params.size()));
        word(b, function);
        for (int p : params) word(b, p);
    }
    void record(int function, const QVector<int>& params)
    {
        largest_ = std::max(largest_, int(3 + params.size()));
        put_record(body_, function, params);
    }
    void select(int object) { record(0x012D, {object}); }

    int width_, height_;
    int objects_ = 0;
    int largest_ = 0;
    QByteArray body_;
};

// Two inches by one, filled to its edges: a red square with a blue triangle
// in it, a green disc on the right with white "ABC" on it, all in colours
// that SVG names. Drawn at 96 dots per inch, twice as fine, it is 384 x 192
// pixels.
inline QByteArray sample_metafile()
{
    WmfWriter w(2880, 1440);
    w.colours(Qt::black, QColor(255, 0, 0));
    w.rectangle(QRect(0, 0, 1440, 1440));
    w.colours(QColor(0, 0, 255), QColor(0, 0, 255));
    w.polygon({QPoint(200, 1300), QPoint(720, 200), QPoint(1240, 1300)});
    w.colours(Qt::black, QColor(0, 128, 0));
    w.ellipse(QRect(QPoint(1600, 80), QPoint(2880, 1360)));
    w.text(1700, 500, 300, Qt::white, "ABC");
    return w.bytes();
}
