// The record store killed at random moments, many times over: the crash
// test's child (recordchurn) saves, updates and deletes six records in one
// home and is killed with SIGKILL after a random time; after every kill the
// start-up recovery runs and every record's row and six files are compared.
// Every other run pauses a little before each step, so that the kills land
// in every step of a save, not mostly in the file writes.
//   bench_record_crash [KILLS (default 200)] [SEED]
// Prints the kills, the operations run, where the kills landed and the
// count of disagreeing records, which must be zero (exit code 1 otherwise).
#include "platform/home.h"
#include "recordchurn/churn.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::atoi(argv[1]) : 200;
    QRandomGenerator rng(argc > 2 ? quint32(std::atoi(argv[2])) : 2024u);
    QTemporaryDir tmp;
    const QString home = QDir(tmp.path()).filePath(QStringLiteral("home"));
    QString error;
    if (!home::prepare(home, testing_support::factory_dir(), &error))
        return std::printf("home: %s\n", qPrintable(error)), 2;
    const QString program = testing_support::bin_dir() + QStringLiteral("/recordchurn");

    int ops = 0, disagreeing = 0, leftovers = 0, failures = 0, records = 0;
    QMap<QString, int> landed;  // the step a kill interrupted (or followed)
    for (int k = 0; k < kills; ++k) {
        QProcess p;
        p.start(program, {"--home", home, "--seed", QString::number(rng.generate()), "--ops",
                          "1000000", "--serials", "6", "--filler-rows", "600", "--pause-us",
                          k % 2 ? "2000" : "0", "--report-steps"});
        if (!p.waitForReadyRead(20000) || !p.readLine().startsWith("ready"))
            return std::printf("the child did not start: %s\n", qPrintable(p.readAllStandardError())), 2;
        QThread::msleep(10 + rng.bounded(400));
        p.kill();
        p.waitForFinished(10000);
        if (p.exitStatus() != QProcess::CrashExit)
            ++failures;  // it ended by itself: an error of the store
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QString last = QStringLiteral("before the first step");
        for (const QString& l : lines) {
            if (l.startsWith(QLatin1String("op ")))
                ++ops;
            else if (l.startsWith(QLatin1String("step ")))
                last = l.mid(5).section(u' ', 0, 0);
        }
        ++landed[last];
        const churn::Check c = churn::check(home, 6);
        disagreeing += c.disagreeing;
        leftovers += c.leftovers;
        records = c.records;
        for (const QString& d : c.details)
            std::printf("kill %d: %s\n", k + 1, qPrintable(d));
    }
    std::printf("kills                 %d\n", kills);
    std::printf("operations started    %d (saves, updates and deletes)\n", ops);
    std::printf("records at the end    %d\n", records);
    std::printf("kills by step         ");
    for (auto it = landed.cbegin(); it != landed.cend(); ++it)
        std::printf("%s %d  ", qPrintable(it.key()), it.value());
    std::printf("\nchildren that failed  %d\n", failures);
    std::printf("leftover files        %d\n", leftovers);
    std::printf("disagreeing records   %d   (target 0)\n", disagreeing);
    return disagreeing == 0 && leftovers == 0 && failures == 0 ? 0 : 1;
}
