/*
 * Paints a group box through looks_, keyed by the style option's state, features, sub-controls and
 * text, and lets change events empty that cache.
 */
#include "widgets/picture_group_box.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

void PictureGroupBox::paintEvent(QPaintEvent*)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QString look = QStringLiteral("%1 %2 %3 %4 ")
                             .arg(int(option.state))
                             .arg(int(option.features))
                             .arg(int(option.subControls))
                             .arg(int(option.activeSubControls))
                         + option.text;
    QPainter p(this);
    looks_.paint(p, {0, 0}, size(), look, [this, &option](QPainter& lp) {
        // The painter may be one on the cache's own image, which does not start with the widget's
        // font.
        lp.setFont(font());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &lp, this);
    });
}

void PictureGroupBox::changeEvent(QEvent* event)
{
    looks_.forget_on(event);
    QGroupBox::changeEvent(event);
}
