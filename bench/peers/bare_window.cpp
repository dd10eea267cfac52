// The start-up bench's peer: a bare Qt main window with six docks and two
// charts, built from Qt alone (none of the program's code or libraries), so
// that the program's start-up is compared with what Qt itself costs.
// Usage: bench_peer_bare_window WIDTH HEIGHT
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDockWidget>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QValueAxis>
#include <cmath>
#include <cstdlib>

namespace {

QChartView* chart(const QString& title)
{
    auto* c = new QChart;
    c->setTitle(title);
    auto* s = new QLineSeries;
    for (int i = 0; i < 20; ++i) s->append(i, 100 + 50 * std::sin(i / 3.0));
    c->addSeries(s);
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    ay->setRange(0, 500);
    c->addAxis(ax, Qt::AlignBottom);
    c->addAxis(ay, Qt::AlignLeft);
    s->attachAxis(ax);
    s->attachAxis(ay);
    return new QChartView(c);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 1366, height = argc > 2 ? std::atoi(argv[2]) : 768;
    QMainWindow w;
    auto* centre = new QWidget;
    auto* a = chart(QStringLiteral("实时曲线"));
    auto* b = chart(QStringLiteral("波形曲线"));
    a->setParent(centre);
    b->setParent(centre);
    w.setCentralWidget(centre);
    a->setGeometry(0, 0, width / 2, height / 2);
    b->setGeometry(width / 2, 0, width / 2, height / 2);
    static const Qt::DockWidgetArea areas[6] = {Qt::LeftDockWidgetArea,  Qt::LeftDockWidgetArea,
                                                Qt::RightDockWidgetArea, Qt::RightDockWidgetArea,
                                                Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea};
    for (int i = 0; i < 6; ++i) {
        auto* d = new QDockWidget(QStringLiteral("窗格%1").arg(i + 1), &w);
        d->setWidget(new QLabel(QStringLiteral("内容%1").arg(i + 1)));
        w.addDockWidget(areas[i], d);
    }
    w.resize(width, height);
    w.show();
    return QApplication::exec();
}
