// fillhome: fills an empty home with N records (the benchmarks' homes of
// years of use). The first record is saved by the program, the others share
// its six files through hard links.
#include "fillhome/fill_home.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fills a gentest home with records."));
    p.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), "The program folder to fill.", "DIR");
    const QCommandLineOption records(QStringLiteral("records"), "Records in the end.", "N", "100");
    const QCommandLineOption per_day(QStringLiteral("per-day"), "Records per day.", "N", "20");
    const QCommandLineOption newest(QStringLiteral("newest"), "Date of the newest records (yyyy-MM-dd).",
                                    "DATE");
    p.addOptions({home, records, per_day, newest});
    p.process(app);
    if (!p.isSet(home)) {
        std::fprintf(stderr, "fillhome: --home is required\n");
        return 2;
    }
    fillhome::Options o;
    o.home = p.value(home);
    o.records = p.value(records).toInt();
    o.per_day = p.value(per_day).toInt();
    if (p.isSet(newest))
        o.newest = QDate::fromString(p.value(newest), Qt::ISODate);
    QString error;
    if (!fillhome::fill(o, &error)) {
        std::fprintf(stderr, "fillhome: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
