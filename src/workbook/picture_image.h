#pragma once
// The image of a sheet's picture, which may be drawn when it is first looked
// at: a chart's picture costs tens of milliseconds to render, and a sheet
// that is never shown, printed, exported or saved never needs it. Copies
// share one image (and one drawing of it); an image is never changed once
// drawn. Reads like a const QImage. A picture drawn by a function of its
// size (a chart) is drawn again for the size a view or a page shows it at,
// so that it never shows stretched when the cells it covers change size.
#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>

class QIODevice;

namespace wb {

class PictureImage {
public:
    PictureImage() = default;
    PictureImage(QImage image);  // NOLINT: a QImage is a picture drawn already
    // draw runs once, at the first look; it must depend on nothing that
    // changes meanwhile.
    static PictureImage drawn_later(std::function<QImage()> draw);
    // draw(size, scale) lays the picture out at size (pixels of 96 per
    // inch) in an image of scale times as many pixels. The picture's own
    // image (get()) is the one of `size` and `scale`, drawn at the first look.
    using SizedDraw = std::function<QImage(QSizeF size, qreal scale)>;
    static PictureImage drawn_to_size(SizedDraw draw, QSizeF size, qreal scale);

    // The image to show the picture at `size` (96 per inch) with `scale`
    // device pixels per pixel: drawn for them when the picture can be drawn
    // again (the last such image is kept), else the picture's own image.
    const QImage& at(QSizeF size, qreal scale) const;

    const QImage& get() const;
    operator const QImage&() const { return get(); }  // NOLINT
    bool is_drawn() const { return !state_ || !state_->draw; }

    bool isNull() const { return get().isNull(); }
    QSize size() const { return get().size(); }
    int width() const { return get().width(); }
    int height() const { return get().height(); }
    QColor pixelColor(int x, int y) const { return get().pixelColor(x, y); }
    QImage convertToFormat(QImage::Format f) const { return get().convertToFormat(f); }
    bool save(QIODevice* device, const char* format) const { return get().save(device, format); }

    friend bool operator==(const PictureImage& a, const PictureImage& b) { return a.get() == b.get(); }

private:
    struct State {
        QImage image;
        std::function<QImage()> draw;  // empty once drawn
        SizedDraw sized;               // empty for a fixed picture
        QSizeF size;                   // image's size and scale
        qreal scale = 1;
        QImage shown;                  // the last one drawn for `at`
        QSizeF shown_size;
        qreal shown_scale = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace wb
