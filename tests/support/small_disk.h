#pragma once
// A real file system that fills up, without root: the test runs again in a
// child process of its own, in a user and mount namespace (unshare) where a
// tmpfs of a few pages is mounted on a folder. The child's run of the test
// works on that folder and the disk it fills; the parent's run only checks
// that the child's passed. Where the system allows no such namespace the
// test is skipped.
//
//     TEST_F(Suite, Name)
//     {
//         GENTEST_ON_SMALL_DISK(64);  // KiB; returns in the parent
//         const QString dir = small_disk::folder();
//         ...
//     }
#include <QString>
#include <gtest/gtest.h>

namespace small_disk {

// The folder of the tmpfs in the child; empty in the parent.
QString folder();

struct Run {
    bool available = false;
    QString why;     // when not available
    int exit_code = -1;
    QString output;  // the child's gtest output
};
// Runs the current test in the child on a tmpfs of kib KiB.
Run rerun_on_small_disk(int kib);

// Fills the tmpfs up to the last page but `pages_left` (of 4 KiB), with a
// file of its own at its top; fill(0) leaves no room at all.
void fill(int pages_left);

}  // namespace small_disk

#define GENTEST_ON_SMALL_DISK(kib)                                               \
    do {                                                                         \
        if (small_disk::folder().isEmpty()) {                                    \
            const small_disk::Run run_ = small_disk::rerun_on_small_disk(kib);   \
            if (!run_.available)                                                 \
                GTEST_SKIP() << qPrintable(run_.why);                            \
            EXPECT_EQ(run_.exit_code, 0) << qPrintable(run_.output);             \
            return;                                                              \
        }                                                                        \
    } while (false)
