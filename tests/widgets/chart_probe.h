#pragma once
// Looking at rendered charts and pictures in tests: where a series' colour
// shows, and a copy of the picture for a person to look at when
// GENTEST_SHOTS names a folder.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace chart_probe {

// Saves img as <GENTEST_SHOTS>/<name>.png when that variable is set.
inline void save_shot(const QImage& img, const QString& name)
{
    const char* dir = std::getenv("GENTEST_SHOTS");
    if (!dir || !*dir)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    img.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

inline bool near(QColor a, QColor b, int tol)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
           && std::abs(a.blue() - b.blue()) <= tol;
}

// Pixels of img within tol of colour c, inside rect (the whole picture when
// rect is null).
inline int count_colour(const QImage& img, QColor c, int tol = 40, QRect rect = {})
{
    const QImage im = img.convertToFormat(QImage::Format_RGB32);
    const QRect r = rect.isNull() ? im.rect() : rect.intersected(im.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(im.pixelColor(x, y), c, tol))
                ++n;
    return n;
}

// The smallest rectangle that holds every pixel of img within tol of c
// (null when there is none): where a picture of one colour lies.
inline QRect bounds_of(const QImage& img, QColor c, int tol = 40)
{
    const QImage im = img.convertToFormat(QImage::Format_RGB32);
    int x0 = im.width(), y0 = im.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (near(im.pixelColor(x, y), c, tol)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// How many of the columns x0..x1 hold a pixel of colour c: a curve drawn
// across the plot shows in nearly every column it spans.
inline int columns_with(const QImage& img, QColor c, int x0, int x1, int tol = 40)
{
    const QImage im = img.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int x = std::max(0, x0); x <= std::min(x1, im.width() - 1); ++x)
        for (int y = 0; y < im.height(); ++y)
            if (near(im.pixelColor(x, y), c, tol)) {
                ++n;
                break;
            }
    return n;
}

}  // namespace chart_probe
