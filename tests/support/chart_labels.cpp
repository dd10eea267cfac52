/*
 * Reads a chart's lower labels back from its scene by position, keeping visible, non-empty text
 * items below the plot and ordering them by horizontal centre.
 */
#include "support/chart_labels.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <algorithm>
#include <utility>
#include <vector>

namespace testing_support {

QStringList labels_under_plot(QChart* chart)
{
    const QRectF plot = chart->plotArea();
    std::vector<std::pair<double, QString>> at;
    for (QGraphicsItem* i : chart->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(i);
        if (!t || !t->isVisible() || t->toPlainText().isEmpty()) continue;
        const QRectF r = t->sceneBoundingRect();
        // The margin admits labels centred near the plot's ends: for a plot from 100 to 500,
        // centres strictly between 60 and 540 pass.
        if (r.top() >= plot.bottom() && r.center().x() > plot.left() - 40 && r.center().x() < plot.right() + 40)
            at.emplace_back(r.center().x(), t->toPlainText());
    }
    std::sort(at.begin(), at.end());
    QStringList out;
    for (const auto& [x, text] : at) out.append(text);
    return out;
}

}  // namespace testing_support
