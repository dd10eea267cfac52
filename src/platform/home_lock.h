#pragma once
// The lock that keeps one copy of the program per home: an advisory lock
// (flock) on ".gentest.lock" in the home. The kernel lets go of it when the
// process ends, however it ends, so no stale lock is left to judge; and
// taking it writes nothing, where a lock file with contents is synced to the
// disk first and the start waits for a busy disk.
#include <QString>

class HomeLock {
public:
    explicit HomeLock(const QString& home);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // False when another copy holds the home (or the file cannot be made);
    // the lock is held until this object goes.
    bool try_lock();

private:
    QString path_;
    int fd_ = -1;
};
