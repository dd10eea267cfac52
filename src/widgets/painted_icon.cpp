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
            QPainter g(&pm);
            g.setRenderHint(QPainter::Antialiasing);
            const qreal side = qMin(size.width(), size.height());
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

}  // namespace

QIcon painted_icon(IconPainter paint) { return QIcon(new PaintedIconEngine(std::move(paint))); }

}  // namespace widgets
