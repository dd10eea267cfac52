// The program, started on a fresh home and closed, writes nothing on stderr.
#include "perfreport/install.h"
#include "realtime/install.h"
#include "shell/main_window.h"
#include "app/entry.h"
#include "support/fixtures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Everything written to file descriptor 2 while it lives goes to a file.
class StderrCapture {
public:
    explicit StderrCapture(const QString& file) : file_(file)
    {
        // Text still buffered belongs to the old target, so it is flushed before the switch.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        FILE* f = std::fopen(QFile::encodeName(file).constData(), "w");
        if (f) {
            // Descriptor 2 becomes a second handle on the file, so closing f does not end the
            // capture. Redirecting the descriptor also catches writes that bypass the stdio
            // stream.
            dup2(fileno(f), STDERR_FILENO);
            std::fclose(f);
        }
    }
    ~StderrCapture() { restore(); }
    QByteArray restore()
    {
        // The destructor calls this again after an explicit restore; saved_ at -1 makes the second
        // call skip the switch back.
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString file_;
    int saved_ = -1;
};

}  // namespace

TEST(ProgramOutput, AStartOnAFreshHomeWritesNothingOnStderr)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Only the path is made here; the program starts with no such directory.
    const QString home = tmp.filePath("home");
    QDir().mkpath(tmp.filePath("runtime"));
    // Qt warns on stderr when the runtime directory is unset or open to other users, which would
    // spoil the check.
    QFile::setPermissions(tmp.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    env.insert("XDG_RUNTIME_DIR", tmp.filePath("runtime"));
    p.setProcessEnvironment(env);
    p.start(testing_support::bin_dir() + "/gentest", {"--home", home});
    ASSERT_TRUE(p.waitForStarted(5000));
    // The lock is taken before the main window is built; give the window
    // time to come up and show itself.
    const QString lock = QDir(home).filePath(".gentest.lock");
    // Polls every 50 ms for up to 20 s, so a slow start does not fail the test.
    for (int waited = 0; waited < 20000 && !QFile::exists(lock); waited += 50)
        testing_support::pump(50);
    ASSERT_TRUE(QFile::exists(lock));
    testing_support::pump(1500);
    // An early exit could also leave stderr empty, so the program must still be running.
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    p.waitForFinished(5000);
    // Read after the wait, so that messages written while closing count too.
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
}

class ProgramClose : public HomeTest {};

TEST_F(ProgramClose, StartAndExitThroughTheMenuWriteNothingOnStderr)
{
    // Declared outside the inner block, so the window is destroyed while capture still runs and
    // its destructor's output is included. If an assertion returns early, the destructor puts
    // stderr back.
    StderrCapture capture(temp_path("stderr.txt"));
    bool quit = false;
    {
        MainWindow w;
        // Stands in for quitting, so the menu's exit only sets a flag and the test goes on.
        w.on_quit = [&] { quit = true; };
        install_subsystems(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        w.show();
        testing_support::pump(100);
        w.action("mnuexit")->trigger();
        testing_support::pump(50);
    }
    const QByteArray written = capture.restore();
    EXPECT_TRUE(quit);
    EXPECT_EQ(written.toStdString(), "");
    EXPECT_TRUE(dialogs_.shown().empty());
}
