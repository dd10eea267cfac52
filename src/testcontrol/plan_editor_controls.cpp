/*
 * Draws and sizes a vertical title, a number box with trimmed decimals and a line edit of fixed
 * width. The constructors set font, range and size policy first; the paint, text and size
 * overrides work from these when Qt calls them. The controls share no state.
 */
#include "testcontrol/plan_editor_controls.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace testcontrol {

TitleStrip::TitleStrip(const char* text, const QString& name, QWidget* parent)
    : QLabel(QString::fromUtf8(text), parent)
{
    setObjectName(name);
    QFont f = font();
    f.setBold(true);
    f.setItalic(true);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    const int line = fontMetrics().height();
    setFixedWidth(line + 8);
    // One line height per character plus 8 spare pixels: four characters at 16 px need 72.
    setMinimumHeight(line * static_cast<int>(this->text().size()) + 8);
}

void TitleStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const int line = fontMetrics().height();
    const QString t = text();
    // Centres the column; at the minimum height this leaves 4 px above and below.
    int y = (height() - line * static_cast<int>(t.size())) / 2;
    for (const QChar c : t) {
        p.drawText(QRect(0, y, width(), line), Qt::AlignCenter, QString(c));
        y += line;
    }
}

RatingBox::RatingBox(QWidget* parent) : fmt::NumberSpinBox(parent)
{
    setRange(0, 100000);
    setDecimals(9);
}

QString RatingBox::textFromValue(double v) const
{
    QString t = fmt::NumberSpinBox::textFromValue(v);
    const QString point = locale().decimalPoint();
    // Only text with a decimal point is trimmed, or 100 would become 1. 7.500000000 ends as 7.5;
    // 10.000000000 loses its zeros, then the bare point.
    if (t.contains(point)) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(point)) t.chop(point.size());
    }
    return t;
}

RatedLoadBox::RatedLoadBox(QWidget* parent) : QLineEdit(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RatedLoadBox::sizeHint() const
{
    // Polishing can still change the font, so it must come before measuring.
    ensurePolished();
    const QFontMetrics fm(font());
    // Beside the text: the box's own 2 px either side, the cursor, and a
    // digit to spare for rounding in the drawn font.
    const QMargins text = textMargins(), outer = contentsMargins();
    const int inner = fm.horizontalAdvance(QStringLiteral("1234567.125")) + 2 * 2 + 1 +
                      fm.horizontalAdvance(QLatin1Char('0')) + text.left() + text.right() + outer.left() +
                      outer.right();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The style adds its own frame around the inner width.
    const int width = style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), this).width();
    return {width, QLineEdit::sizeHint().height()};
}

}  // namespace testcontrol
