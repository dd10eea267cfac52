#include "workbook/picture_image.h"

namespace wb {

PictureImage::PictureImage(QImage image) : state_(std::make_shared<State>(State{std::move(image), {}})) {}

PictureImage PictureImage::drawn_later(std::function<QImage()> draw)
{
    PictureImage p;
    p.state_ = std::make_shared<State>(State{QImage(), std::move(draw)});
    return p;
}

const QImage& PictureImage::get() const
{
    static const QImage none;
    if (!state_) return none;
    if (state_->draw) {
        // Taken out first: a drawing that looks at this picture again sees
        // an empty image instead of drawing twice.
        const std::function<QImage()> draw = std::move(state_->draw);
        state_->draw = nullptr;
        state_->image = draw();
    }
    return state_->image;
}

}  // namespace wb
