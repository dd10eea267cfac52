#include "shell/factory_layouts.h"

#include "platform/durable_file.h"
#include "shell/main_window.h"
#include "shell/layouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>

#include <algorithm>

namespace factory_layouts {

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Pane a to the left, the others tabbed behind the front one on the right.
void two_columns(MainWindow& w, std::initializer_list<int> left, std::initializer_list<int> right,
                 int front, int left_px, int right_px)
{
    QDockWidget* first_left = w.pane(*left.begin());
    QDockWidget* first_right = w.pane(*right.begin());
    w.addDockWidget(Qt::RightDockWidgetArea, first_left);
    w.splitDockWidget(first_left, first_right, Qt::Horizontal);
    QDockWidget* prev = first_left;
    for (int id : left) {
        if (w.pane(id) != first_left)
            w.splitDockWidget(prev, w.pane(id), Qt::Vertical);
        prev = w.pane(id);
    }
    for (int id : right)
        if (w.pane(id) != first_right)
            w.tabifyDockWidget(first_right, w.pane(id));
    // Panes of neither column wait behind the right one (callers hide them).
    for (int id = 1; id <= 6; ++id)
        if (std::find(left.begin(), left.end(), id) == left.end()
            && std::find(right.begin(), right.end(), id) == right.end())
            w.tabifyDockWidget(first_right, w.pane(id));
    for (int id = 1; id <= 6; ++id)
        w.pane(id)->show();
    w.pane(front)->raise();
    w.resizeDocks({first_left, first_right}, {left_px, right_px}, Qt::Horizontal);
    if (left.size() == 2)
        w.resizeDocks({w.pane(*left.begin()), w.pane(*(left.begin() + 1))}, {330, 260}, Qt::Vertical);
}

}  // namespace

void arrange(MainWindow& w, int n)
{
    for (int id = 1; id <= 6; ++id) {
        QDockWidget* d = w.pane(id);
        d->setFloating(false);
        w.removeDockWidget(d);
    }
    // The left column is as wide as the parameter boxes and the alarm log's
    // columns need; the right one takes the rest (and any spare width).
    constexpr int left = 412, right = 760;
    switch (n) {
    case 1:  // steady-state values in front
        two_columns(w, {1, 6}, {2, 5, 4, 3}, 2, left, right);
        break;
    case 2:  // the virtual instrument in front
        two_columns(w, {1, 6}, {5, 2, 4, 3}, 5, left, right);
        break;
    case 3:  // the real-time chart in front
        two_columns(w, {1, 6}, {4, 2, 5, 3}, 4, left, right);
        break;
    case 4:  // sudden load application and removal
        two_columns(w, {1, 6}, {3, 2, 4, 5}, 3, left, right);
        break;
    case 5:  // parameters beside steady state and instrument, one over the other
        two_columns(w, {1, 6}, {2, 5, 3, 4}, 2, left, right);
        w.splitDockWidget(w.pane(2), w.pane(5), Qt::Vertical);
        break;
    case 6:  // automatic test: the transient data in front, every pane at hand
        two_columns(w, {1, 6}, {3, 2, 5, 4}, 3, left, right);
        break;
    case 32:  // steady state beside transient data over the instrument and chart
        two_columns(w, {1, 6}, {2}, 2, left, right);
        for (int id : {3, 4, 5})
            w.removeDockWidget(w.pane(id));
        w.splitDockWidget(w.pane(2), w.pane(5), Qt::Vertical);
        w.splitDockWidget(w.pane(2), w.pane(3), Qt::Horizontal);
        w.tabifyDockWidget(w.pane(5), w.pane(4));
        for (int id : {3, 4, 5})
            w.pane(id)->show();
        w.pane(5)->raise();
        break;
    case 33:  // parameters and alarm log only
        two_columns(w, {1}, {6}, 6, left, right);
        for (int id : {2, 3, 4, 5})
            w.pane(id)->hide();
        break;
    default:  // start-up: parameters and alarms left, data tabbed on the right
        two_columns(w, {1, 6}, {2, 3, 4, 5}, 2, left, right);
        break;
    }
    settle();
}

bool write_all(MainWindow& w, const QString& dir, QString* error)
{
    const QDir out(dir);
    if (!out.mkpath(QStringLiteral("mode"))) {
        *error = QStringLiteral("cannot make %1/mode").arg(dir);
        return false;
    }
    auto save = [&](const QString& path) {
        int err = 0;
        if (!durable::replace_file(path, w.layout_bytes(), &err)) {
            *error = durable::cannot_write(path, err);
            return false;
        }
        return true;
    };
    arrange(w, 0);
    if (!save(out.filePath(QStringLiteral("Layout.def"))))
        return false;
    for (int n : layouts::factory_schemes) {
        arrange(w, n);
        // The working copy too, so that a new home shows every scheme as made.
        if (!save(out.filePath(QStringLiteral("mode/") + layouts::file_name(n)))
            || !save(out.filePath(layouts::file_name(n))))
            return false;
    }
    return true;
}

}  // namespace factory_layouts
