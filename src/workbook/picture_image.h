#pragma once
// The image of a sheet's picture, which may be drawn when it is first looked
// at: a chart's picture costs tens of milliseconds to render, and a sheet
// that is never shown, printed, exported or saved never needs it. Copies
// share one image (and one drawing of it); an image is never changed once
// drawn. Reads like a const QImage.
#include <QImage>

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
    };
    std::shared_ptr<State> state_;
};

}  // namespace wb
