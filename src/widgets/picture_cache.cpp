/*
 * Draws a look directly at first and from a kept picture once it comes back. seen_ notes the key,
 * size and ratio of a first request, and slots_ takes the picture made on the second; both are
 * rings that overwrite at their next index. After clear() each look starts over as unseen.
 */
#include "widgets/picture_cache.h"

#include <QEvent>
#include <QPaintDevice>
#include <QPainter>

void PictureCache::paint(QPainter& p, QPoint at, QSize size, const QString& key,
                         const std::function<void(QPainter&)>& draw)
{
    if (size.isEmpty())
        return;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto same = [&](const Look& l) { return l.key == key && l.size == size && l.ratio == ratio; };
    Look* look = nullptr;
    for (Look& l : slots_)
        if (same(l) && !l.picture.isNull())
            look = &l;
    Look* seen = nullptr;
    // Empty entries have ratio 0 and must not count as seen.
    for (Look& l : seen_)
        if (same(l) && l.ratio > 0)
            seen = &l;
    if (!look && (!seen || slots_.empty())) {
        if (!seen_.empty()) {
            seen_[next_seen_] = {key, size, ratio, {}};
            next_seen_ = (next_seen_ + 1) % seen_.size();
        }
        p.save();
        p.translate(at);
        draw(p);
        p.restore();
        return;
    }
    if (!look) {
        *seen = {};
        look = &slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        *look = {key, size, ratio, QImage(size * ratio, QImage::Format_ARGB32_Premultiplied)};
        // With the ratio set, draw works in the same logical units as on the direct path: 100 x 20
        // at ratio 1.5 fills 150 x 30 pixels.
        look->picture.setDevicePixelRatio(ratio);
        look->picture.fill(Qt::transparent);
        QPainter ip(&look->picture);
        draw(ip);
    }
    p.drawImage(at, look->picture);
}

void PictureCache::clear()
{
    for (std::vector<Look>* looks : {&slots_, &seen_})
        for (Look& l : *looks)
            l = {};
}

void PictureCache::forget_on(const QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::FontChange || t == QEvent::PaletteChange || t == QEvent::StyleChange)
        clear();
}
