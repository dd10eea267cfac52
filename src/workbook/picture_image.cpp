/*
 * Puts off drawing a picture until its pixels are asked for and keeps the results in the State its
 * copies point to. at() chooses between the picture's own image, through get(), and one kept image
 * redrawn for another size.
 */
#include "workbook/picture_image.h"

#include <cmath>

namespace wb {

PictureImage::PictureImage(QImage image) : state_(std::make_shared<State>(State{std::move(image), {}})) {}

PictureImage PictureImage::drawn_later(std::function<QImage()> draw)
{
    PictureImage p;
    p.state_ = std::make_shared<State>(State{QImage(), std::move(draw)});
    return p;
}

PictureImage PictureImage::drawn_to_size(SizedDraw draw, QSizeF size, qreal scale)
{
    // The closure copies draw, so moving draw into sized afterwards leaves it intact.
    PictureImage p = drawn_later([draw, size, scale] { return draw(size, scale); });
    p.state_->sized = std::move(draw);
    p.state_->size = size;
    p.state_->scale = scale;
    return p;
}

namespace {

// Sizes that give the same pixels and the same layout.
bool same_look(QSizeF a, qreal a_scale, QSizeF b, qreal b_scale)
{
    // 200x100 at scale 1 and 100x50 at scale 2 give equal pixels but differ in layout, so both are
    // compared.
    return (a * a_scale).toSize() == (b * b_scale).toSize() && std::abs(a.width() - b.width()) < 0.5
           && std::abs(a.height() - b.height()) < 0.5;
}

}  // namespace

const QImage& PictureImage::at(QSizeF size, qreal scale) const
{
    if (!state_ || !state_->sized || size.isEmpty() || scale <= 0)
        return get();
    State& st = *state_;
    if (same_look(size, scale, st.size, st.scale))
        return get();
    // One slot: another look replaces the image behind references returned earlier.
    if (st.shown.isNull() || !same_look(size, scale, st.shown_size, st.shown_scale)) {
        st.shown = st.sized(size, scale);
        st.shown_size = size;
        st.shown_scale = scale;
    }
    return st.shown;
}

const QImage& PictureImage::get() const
{
    static const QImage none;
    if (!state_) return none;
    if (state_->draw) {
        // Taken out first: a drawing that looks at this picture again sees
        // an empty image instead of drawing twice.
        const std::function<QImage()> draw = std::move(state_->draw);
        // A moved-from std::function may still test true.
        state_->draw = nullptr;
        state_->image = draw();
    }
    return state_->image;
}

}  // namespace wb
