// recordchurn: saves, updates and deletes records in a home until it is
// killed (the crash test's child), or checks a home after such a run.
#include "recordchurn/churn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Returns 2 without --home; with --check 0 for a sound home and 1 for any fault; otherwise the
// code of churn::run, which is 0 at a normal end, 3 when opening or recovery fails and 4 when an
// operation fails.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Record store crash-test child."));
    p.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), "The program folder to work in.", "DIR");
    // The defaults here and below repeat those of churn::Options as text, so a change there has to
    // be made here too.
    const QCommandLineOption seed(QStringLiteral("seed"), "Random seed.", "N", "1");
    const QCommandLineOption ops(QStringLiteral("ops"), "Operations to run.", "N", "1000");
    const QCommandLineOption serials(QStringLiteral("serials"), "Records in play.", "N", "6");
    const QCommandLineOption filler(QStringLiteral("filler-rows"), "Curve rows in the data book.", "N", "400");
    const QCommandLineOption pause(QStringLiteral("pause-us"), "Random pause before each step.", "US", "0");
    const QCommandLineOption die(QStringLiteral("die-at"), "Kill itself at this step (1-based).", "N", "0");
    const QCommandLineOption steps(QStringLiteral("report-steps"), "Print each step as it is taken.");
    const QCommandLineOption check(QStringLiteral("check"), "Recover and check the home, then exit.");
    p.addOptions({home, seed, ops, serials, filler, pause, die, steps, check});
    // Ends the process itself for --help and for unknown options.
    p.process(app);
    if (!p.isSet(home)) {
        std::fprintf(stderr, "recordchurn: --home is required\n");
        return 2;
    }
    // Only --home and --serials matter in this mode, and --serials has to equal the run's, since
    // it decides which files count as records.
    if (p.isSet(check)) {
        const churn::Check c = churn::check(p.value(home), p.value(serials).toInt());
        std::printf("records %d agreeing %d disagreeing %d leftovers %d\n", c.records, c.agreeing,
                    c.disagreeing, c.leftovers);
        for (const QString& d : c.details)
            std::printf("%s\n", qPrintable(d));
        return c.ok() ? 0 : 1;
    }
    churn::Options o;
    o.home = p.value(home);
    // Text that is no number converts to 0 here and below, which for --pause-us and --die-at means
    // off.
    o.seed = p.value(seed).toUInt();
    o.ops = p.value(ops).toInt();
    o.serials = p.value(serials).toInt();
    o.filler_rows = p.value(filler).toInt();
    o.pause_us = p.value(pause).toInt();
    o.die_at = p.value(die).toInt();
    o.report_steps = p.isSet(steps);
    return churn::run(o);
}
