#pragma once
// What a chart shows of its axes to the user: the label texts it draws.
#include <QStringList>

class QChart;

namespace testing_support {

// The texts the chart draws under its plot (its time or x labels), left to
// right, as they stand in its scene.
QStringList labels_under_plot(QChart* chart);

}  // namespace testing_support
