#pragma once
// Small stateless drawing helpers of the painted controls: masked icon copy,
// bevel rings around a control, a window shape with two cut corners and the
// navigation bar's skin picture.
#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>

class QPainter;
class QWidget;

// Copies the cell (src_x, src_y, w, h) of src to (dest_x, dest_y) of the
// painter's device; pixels of src whose colour is trans_color (alpha ignored)
// leave the target as it was. Nothing outside the w x h target is touched.
void draw_transparent(QPainter& dest, const QImage& src, int src_x, int src_y, int cell_width,
                      int cell_height, int dest_x, int dest_y, QColor trans_color);

// Grey bevel rings around the rectangle ctl (in the container's pixels), as a
// raised (style 0), half-raised (1, 2), sunken (3) or flat grey (4) frame; a
// style above 4 means 3, a negative style draws black. The outer ring lies
// width + 1 pixels outside ctl; many != 0 fills the whole distance with rings.
void draw_3d_frame(QPainter& container, const QRect& ctl, int width, int style = 0, int many = 0);
// The same around a child control; its own frame is switched off first (a
// QFrame loses its frame shape), since the rings replace it.
void draw_3d_frame(QPainter& container, QWidget* ctl, int width, int style = 0, int many = 0);

// The outline of a window of the given pixel size whose top-right and
// bottom-left corners are cut by 6-pixel diagonals.
QPolygon form_corner_polygon(int width, int height);
// Gives a frameless window that shape (set once; it does not follow resizes).
void shape_form_corners(QWidget* frm);

// The navigation bar's skin, 350 x 46: button backgrounds of the four states
// at (10 x state, 0, 10 x 32), header bar (0, 32, 10 x 7), grip
// (0, 39, 40 x 7), top edge (40, 0, 10 x 2), title icon (50, 30, 16 x 16).
QImage menu_skin();
