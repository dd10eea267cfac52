#pragma once
// The read-out drawn on a chart: one row of five cells in the relative
// widths 2, 4, 7, 4, 7; the first a coloured mark, then "纵坐标：", the
// value under the pointer, "时间：" and the time there, on the table's
// colour. The curve windows fill cells 2 and 4 as the pointer moves.
#include <QGraphicsItem>
#include <array>

class QChart;

class ReadoutTable : public QGraphicsItem {
public:
    // A child of chart, in a strip above its title at the plot's left edge.
    explicit ReadoutTable(QChart* chart);

    void set_cell(int k, const QString& t);
    QString cell(int k) const { return cells_[std::size_t(k)]; }

    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    qreal row_height() const;
    std::array<QString, 5> cells_;
    qreal width_ = 320;
};
