#include "widgets/picture_cache.h"

#include <QPaintDevice>
#include <QPainter>

void PictureCache::paint(QPainter& p, QPoint at, QSize size, const QString& key,
                         const std::function<void(QPainter&)>& draw)
{
    if (size.isEmpty() || slots_.empty())
        return;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    Look* look = nullptr;
    for (Look& l : slots_)
        if (l.key == key && l.size == size && l.ratio == ratio && !l.picture.isNull())
            look = &l;
    if (!look) {
        look = &slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        *look = {key, size, ratio, QImage(size * ratio, QImage::Format_ARGB32_Premultiplied)};
        look->picture.setDevicePixelRatio(ratio);
        look->picture.fill(Qt::transparent);
        QPainter ip(&look->picture);
        draw(ip);
    }
    p.drawImage(at, look->picture);
}

void PictureCache::clear()
{
    for (Look& l : slots_)
        l = {};
}
