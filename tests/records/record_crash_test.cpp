// A save, update or delete killed at any instant: the crash test's child
// (tools/recordchurn) works on the home and is killed, first at every step
// of a short run in turn, then at random moments; each restart's recovery
// must leave every record's row and six files telling one version, and no
// staging file behind.
#include "recordchurn/churn.h"
#include "records/record_files.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

QString churn_program() { return testing_support::bin_dir() + QStringLiteral("/recordchurn"); }

}  // namespace

class RecordCrashTest : public HomeTest {
protected:
    // Runs the child to its end (or its chosen death); its stdout lines.
    QStringList run_child(const QStringList& args)
    {
        QProcess p;
        p.start(churn_program(), QStringList{"--home", home()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The database and the record folder as they were before a run.
    void snapshot() { ASSERT_TRUE(QFile::copy(path("fdj97.mdb"), temp_path("pristine.mdb"))); }
    void restore()
    {
        ASSERT_TRUE(QFile::remove(path("fdj97.mdb")));
        ASSERT_TRUE(QFile::copy(temp_path("pristine.mdb"), path("fdj97.mdb")));
        QDir qx(records::record_folder(home()));
        for (const QString& n : qx.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (n != QLatin1String(".keep"))
                ASSERT_TRUE(qx.remove(n));
    }
};

TEST_F(RecordCrashTest, KilledAtEveryStepOfInsertUpdateAndDeleteTheRecordStaysWhole)
{
    snapshot();
    const QStringList common = {"--seed", "5", "--ops", "3", "--serials", "1",
                                "--filler-rows", "20", "--report-steps"};
    // The whole run once, to learn its steps; it must hold all three kinds.
    const QStringList lines = run_child(common);
    const QStringList ops = lines.filter(QRegularExpression("^op "));
    ASSERT_FALSE(ops.filter("insert").isEmpty()) << qPrintable(ops.join(';'));
    ASSERT_FALSE(ops.filter("update").isEmpty()) << qPrintable(ops.join(';'));
    ASSERT_FALSE(ops.filter("delete").isEmpty()) << qPrintable(ops.join(';'));
    const int steps = int(lines.filter(QRegularExpression("^step ")).size());
    ASSERT_GT(steps, 50);
    const churn::Check whole = churn::check(home(), 1);
    EXPECT_TRUE(whole.ok()) << qPrintable(whole.details.join('\n'));

    for (int k = 1; k <= steps; ++k) {
        restore();
        const QStringList got = run_child(common + QStringList{"--die-at", QString::number(k)});
        const QString last = got.filter(QRegularExpression("^step ")).value(k - 1);
        const churn::Check c = churn::check(home(), 1);
        EXPECT_TRUE(c.ok()) << "killed at " << qPrintable(last) << ": "
                            << qPrintable(c.details.join('\n'));
    }
}

TEST_F(RecordCrashTest, KilledAtRandomMomentsEveryRecordAgrees)
{
    QRandomGenerator rng(20240611);
    int disagreeing = 0, leftovers = 0;
    for (int kill = 0; kill < 15; ++kill) {
        QProcess p;
        p.start(churn_program(), {"--home", home(), "--seed", QString::number(kill + 1),
                                  "--ops", "100000", "--serials", "4", "--pause-us", "1500"});
        ASSERT_TRUE(p.waitForReadyRead(20000));
        ASSERT_TRUE(p.readLine().startsWith("ready"));
        QThread::msleep(20 + rng.bounded(180));
        p.kill();  // SIGKILL
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "the child ended by itself";
        const churn::Check c = churn::check(home(), 4);
        disagreeing += c.disagreeing;
        leftovers += c.leftovers;
        EXPECT_TRUE(c.ok()) << "kill " << kill << ": " << qPrintable(c.details.join('\n'));
    }
    EXPECT_EQ(disagreeing, 0);
    EXPECT_EQ(leftovers, 0);
    EXPECT_GT(churn::check(home(), 4).records, 0);  // the runs did save records
}
