#pragma once
// Layout and painting of the balloon tip: text extents, where the tip opens
// beside the pointer, the balloon outline with its stem, and the picture.
#include "widgets/gauge_math.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>

struct TipLooks {
    QFont font;
    int icon_size = 16;
    int style = 0;        // 0 rectangle, else balloon with a stem
    ColorValue text_color = sys_color(18);
    ColorValue gradient_start = sys_color(24);
    ColorValue gradient_end = sys_color(1);
    ColorValue back_color = sys_color(24);
    int back_style = 1;   // 1 solid, 2 left-to-right gradient, 4 picture, else top-to-bottom
    QPixmap picture;
};

struct TipContent {
    QString title, text;
    QIcon icon;           // null: no icon
};

// Extent of a text as drawn (lines break only at line breaks).
QSize text_extent(const QFont& font, const QString& text, bool bold);
// The body size of a tip (a blank title is measured as one space).
QSize tip_body_size(const TipLooks& looks, TipContent& content);

struct TipPlacement {
    QRect window;       // screen pixels
    int v_offset = 0;   // +17 stem on top (opens below), -17 at the bottom, 0 rectangle
    int h_offset = 0;   // +17 stem at the left (opens right), -17 at the right
};
// Where a tip of body size opens for the pointer at (px, py) on a screen of
// size: above the pointer unless fewer than 20 pixels are left there.
TipPlacement place_tip(QPoint pointer, QSize body, QSize screen, bool balloon);

// The balloon outline (window pixels) for a body of W x H; the rectangle of
// W x H when style is 0.
QRegion tip_region(int w, int h, int v_offset, int h_offset, bool balloon);

// Paints the tip: background, one-pixel frame, icon, title and text. The
// resolved gradient colours are written back into looks.
QImage render_tip(TipLooks& looks, const TipContent& content, const TipPlacement& place);
