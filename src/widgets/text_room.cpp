#include "widgets/text_room.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// QLineEdit keeps this many pixels free on each side of its text.
constexpr int k_side_margin = 2;
// and one for the cursor after the last character.
constexpr int k_cursor = 1;
}  // namespace

int text_room(const QLineEdit* edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    r = r.marginsRemoved(edit->textMargins());
    return r.width() - 2 * k_side_margin - k_cursor;
}

int width_to_show(const QLineEdit* edit, const QString& text)
{
    // The text area is the edit's width less a constant (frame and margins).
    const int chrome = edit->width() - text_room(edit);
    return edit->fontMetrics().horizontalAdvance(text) + chrome;
}
