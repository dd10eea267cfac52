/*
 * Draws a one-row table over a chart as one of its child items. The constructor reserves the strip
 * and ties the table's width and position to the plot area; set_cell stores a text and asks for a
 * repaint, and paint works the cells out afresh from width_.
 */
#include "widgets/readout_table.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>

ReadoutTable::ReadoutTable(QChart* chart) : QGraphicsItem(chart)
{
    cells_ = {QString(), QStringLiteral("纵坐标："), QString(), QStringLiteral("时间："), QString()};
    setZValue(10);
    // The table takes a strip above the title, so that it never hides a
    // curve near the top of the plot.
    QMargins m = chart->margins();
    m.setTop(m.top() + int(row_height()) + 4);
    chart->setMargins(m);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF& plot) {
        // boundingRect depends on width_, so the scene must be told before width_ changes, or it
        // would keep the old area in its index.
        prepareGeometryChange();
        width_ = std::min(plot.width() * 0.5, 400.0);
        setPos(plot.left(), 4);
    });
}

void ReadoutTable::set_cell(int k, const QString& t)
{
    cells_[std::size_t(k)] = t;
    update();
}

qreal ReadoutTable::row_height() const { return QFontMetricsF(QFont()).height() + 6; }

QRectF ReadoutTable::boundingRect() const { return {0, 0, width_, row_height()}; }

void ReadoutTable::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The parts add up to 24: a table 240 wide gets cells of 20, 40, 70, 40 and 70.
    static constexpr int widths[5] = {2, 4, 7, 4, 7};
    p->fillRect(boundingRect(), QColor(55, 155, 198));
    p->setPen(Qt::black);
    qreal x = 0;
    for (int k = 0; k < 5; ++k) {
        const QRectF cell(x, 0, width_ * widths[k] / 24.0, row_height());
        if (k == 0)
            p->fillRect(cell.adjusted(3, 3, -3, -3), QColor(198, 0, 0));
        else
            p->drawText(cell.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, cells_[std::size_t(k)]);
        x += cell.width();
    }
}
