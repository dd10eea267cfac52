#pragma once
// The pictures of a control's few looks, each drawn once and then copied at
// every paint. The indicators and status texts of the main window change
// several times a second while the meter is polled, always between the
// same few looks, and drawing them (laying out Chinese text, filling
// antialiased shapes) costs far more than copying their pictures.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QEvent;
class QPainter;

class PictureCache {
public:
    explicit PictureCache(std::size_t looks = 4) : slots_(looks), seen_(looks) {}

    // Draws the look `key` at `at`, `size` large, by `draw` the first time
    // it is asked for (many looks are shown once, at the start); from its
    // second time on, its picture, drawn by `draw` into a transparent
    // picture of that size (again once it is the oldest of more looks than
    // the cache keeps).
    void paint(QPainter& p, QPoint at, QSize size, const QString& key,
               const std::function<void(QPainter&)>& draw);
    // Forgets every picture.
    void clear();
    // Forgets every picture when event changes how the control draws (its
    // font, palette or style); a control passes it each change event.
    void forget_on(const QEvent* event);

private:
    struct Look {
        QString key;
        QSize size;
        qreal ratio = 0;
        QImage picture;
    };
    std::vector<Look> slots_;
    std::size_t next_ = 0;
    std::vector<Look> seen_;  // the last looks drawn without a picture
    std::size_t next_seen_ = 0;
};
