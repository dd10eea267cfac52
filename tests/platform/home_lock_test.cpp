/*
 * Checks that a home folder has one holder at a time, that the claim ends with its holder, and
 * that a folder unable to take the lock file is not reported as locked. The last test lets another
 * process hold the lock file and polls, because the moments when that process takes and loses the
 * lock are not known.
 */
#include "platform/home_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(HomeLock, OneHolderPerHomeUntilItGoes)
{
    QTemporaryDir a, b;
    {
        HomeLock first(a.path());
        ASSERT_TRUE(first.try_lock());
        EXPECT_TRUE(first.try_lock()) << "a holder asking again still holds it";
        EXPECT_TRUE(QFile::exists(QDir(a.path()).filePath(".gentest.lock")));
        HomeLock second(a.path());
        EXPECT_FALSE(second.try_lock()) << "the same home is taken";
        HomeLock other(b.path());
        EXPECT_TRUE(other.try_lock()) << "another home is free";
    }
    HomeLock again(a.path());
    EXPECT_TRUE(again.try_lock()) << "the lock goes with its holder";
}

TEST(HomeLock, AHomeThatCannotHoldTheFileIsNotLocked)
{
    HomeLock lock(QStringLiteral("/nonexistent/gentest-home"));
    EXPECT_FALSE(lock.try_lock());
}

TEST(HomeLock, AKilledHolderLeavesTheHomeFree)
{
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(".gentest.lock");
    // flock(1) itself holds the lock while its command runs (-o: the
    // command gets no copy of it).
    QProcess holder;
    holder.start("flock", {"-o", file, "sleep", "5"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    bool taken = false;
    for (int i = 0; i < 200 && !taken; ++i) {
        // The probe is made anew each round, so a lock it wins is released before the pause. Kept
        // alive, it would shut out the very holder the loop waits for.
        HomeLock probe(home.path());
        taken = !probe.try_lock();
        if (!taken)
            QThread::msleep(10);
    }
    ASSERT_TRUE(taken) << "the holder took the lock";
    holder.kill();
    holder.waitForFinished(5000);
    // flock's command may not have let go of its inherited copy yet.
    HomeLock after(home.path());
    bool free = after.try_lock();
    for (int i = 0; i < 200 && !free; ++i) {
        QThread::msleep(10);
        free = after.try_lock();
    }
    EXPECT_TRUE(free);
}

}  // namespace
