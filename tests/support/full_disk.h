#pragma once
// A disk that takes no more bytes, without root: while a FullDisk lives, the
// test process may not make any file larger than `room` bytes (RLIMIT_FSIZE,
// with SIGXFSZ ignored so that the write fails with EFBIG instead of ending
// the process). Renames and removals still work, as on a full disk. With
// room 0 no write at all reaches a file; a room between the database's size
// and a large record file lets the database work while the file fails.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

class FullDisk {
public:
    explicit FullDisk(rlim_t room = 0)
    {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
        rlimit full = old_;
        full.rlim_cur = room;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Room again (the soft limit goes back up to where it was).
    void lift()
    {
        if (lifted_)
            return;
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
    bool lifted_ = false;
};
