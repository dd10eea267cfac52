#pragma once
// A group box that draws its frame from a kept picture (widgets/picture_cache.h):
// each repaint of a lamp inside it repaints the box behind the lamp, and
// the style draws the whole frame, scaled from its own picture, every time.
#include "widgets/picture_cache.h"

#include <QGroupBox>

class PictureGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PictureCache looks_{2};
};
