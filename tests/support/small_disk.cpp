/*
 * Reruns the current test in a child process that has a tmpfs of its own, and fills that tmpfs on
 * request. The parent first tries the mount with a harmless command, then starts this same program
 * filtered to the one test. An environment variable carries the folder to the child, and folder()
 * being non-empty there is what keeps the child from starting another rerun.
 */
#include "support/small_disk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace small_disk {

namespace {

const char* const k_folder_variable = "GENTEST_SMALL_DISK";

// Runs command in a user and mount namespace of its own with a tmpfs of kib
// KiB mounted on dir; 77 when the tmpfs could not be mounted.
int in_namespace(const QString& dir, int kib, const QStringList& command, QString* output, int ms)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(k_folder_variable), dir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // sh -c takes the argument after the script as $0, here the folder, and the rest as $@.
    // Through exec the command replaces the shell, so its exit code is the one read below.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=%1k gentest-small \"$0\" || exit 77; exec \"$@\"").arg(kib);
    p.start(QStringLiteral("unshare"),
            QStringList{"--user", "--map-root-user", "--mount", "sh", "-c", script, dir} + command);
    if (!p.waitForStarted())
        return -1;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        *output = QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\n(timed out)");
        return -1;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    // A crashed child has no exit code of its own and counts as -1, like one that did not start or
    // ran out of time.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

QString folder() { return qEnvironmentVariable(k_folder_variable); }

Run rerun_on_small_disk(int kib)
{
    Run run;
    QTemporaryDir dir;  // the mount point, mounted on in the child only
    QString out;
    // Tried with "true" first, so that a system without such namespaces gives a skip and not a
    // failed test.
    if (in_namespace(dir.path(), kib, {QStringLiteral("true")}, &out, 10000) != 0) {
        run.why = QStringLiteral("no tmpfs in a namespace of its own here (unshare -rm): ") + out.trimmed();
        return run;
    }
    run.available = true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.')
                           + QString::fromUtf8(test->name());
    run.exit_code = in_namespace(dir.path(), kib,
                                 {QCoreApplication::applicationFilePath(), "--gtest_filter=" + filter},
                                 &run.output, 240000);
    return run;
}

void fill(int pages_left)
{
    constexpr off_t page = 4096;
    const QByteArray path = QFile::encodeName(QDir(folder()).filePath(QStringLiteral(".fill")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    static const char zeros[page] = {};
    // A write may be cut short when little room is left; the loop goes on until one fails.
    while (::write(fd, zeros, sizeof zeros) > 0) {
    }
    // Kept at once, since the calls below may overwrite errno.
    const int why = errno;
    struct stat st {};
    ::fstat(fd, &st);
    // Cutting the file's end frees the pages asked for: 65536 bytes with pages_left 2 become
    // 57344. A file shorter than that is emptied.
    const int cut = ::ftruncate(fd, std::max<off_t>(0, st.st_size - pages_left * page));
    ::close(fd);
    // Checked after the close, because a failed ASSERT returns from here.
    ASSERT_EQ(why, ENOSPC) << std::strerror(why);
    ASSERT_EQ(cut, 0);
}

}  // namespace small_disk
