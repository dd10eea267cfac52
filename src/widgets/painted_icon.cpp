/*
 * Two icon engines that put off drawing until a picture is asked for. PaintedIconEngine draws once
 * for each size and mode and keeps the pixmaps; its paint() goes through pixmap(), so both use the
 * same store. DeferredPixmapEngine runs its function at the first request, wraps the result in a
 * QIcon and passes requests on to that. The factory functions at the end hand a new engine to a
 * QIcon, which owns it.
 */
#include "widgets/painted_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <utility>
#include <vector>

namespace widgets {

namespace {

class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(IconPainter paint) : paint_(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is made in device pixels and then marked with the ratio: a 16 x 16 rect at
        // ratio 2 gets 32 x 32 pixels, drawn 16 wide.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        // A tool bar asks for the same size at every repaint.
        for (const Drawn& d : drawn_)
            if (d.size == size && d.mode == mode)
                return d.pixmap;
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        {
            // This painter must end before the style reads the pixmap or a copy of it is kept,
            // hence the block of its own.
            QPainter g(&pm);
            g.setRenderHint(QPainter::Antialiasing);
            const qreal side = qMin(size.width(), size.height());
            // The largest centred square: a size of 40 x 24 gives side 24 at x = 8, y = 0.
            paint_(g, QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side));
        }
        if (mode != QIcon::Normal && qApp) {
            QStyleOption opt;
            opt.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
        }
        drawn_.push_back({size, mode, pm});
        return pm;
    }

    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }
    QString key() const override { return QStringLiteral("painted"); }
    bool isNull() override { return !paint_; }

private:
    struct Drawn {
        QSize size;
        QIcon::Mode mode;
        QPixmap pixmap;
    };
    IconPainter paint_;
    std::vector<Drawn> drawn_;
};

class DeferredPixmapEngine final : public QIconEngine {
public:
    explicit DeferredPixmapEngine(std::function<QPixmap()> draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size comes in device pixels while QIcon wants it before scaling: 32 at scale 2 asks
        // for 16.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override
    {
        // A copy made before the first request carries the function and will run it for itself; a
        // later copy shares the finished icon.
        auto* copy = new DeferredPixmapEngine(draw_);
        copy->icon_ = icon_;
        return copy;
    }
    QString key() const override { return QStringLiteral("deferred"); }
    bool isNull() override { return !draw_ && icon_.isNull(); }

private:
    const QIcon& icon()
    {
        // draw_ doubles as the "not drawn yet" mark. Clearing it also frees what the function
        // captured, and a null pixmap is not tried again.
        if (draw_) {
            icon_ = QIcon(draw_());
            draw_ = nullptr;
        }
        return icon_;
    }
    std::function<QPixmap()> draw_;
    QIcon icon_;
};

}  // namespace

QIcon drawn_when_shown(std::function<QPixmap()> draw)
{
    return QIcon(new DeferredPixmapEngine(std::move(draw)));
}

QIcon painted_icon(IconPainter paint) { return QIcon(new PaintedIconEngine(std::move(paint))); }

}  // namespace widgets
