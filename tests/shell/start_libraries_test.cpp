// What the program loads on its way to the painted idle window: no more
// than it needs there. Pictures, the SVG library and the USB library load
// when something first uses them.
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The libraries one start opens (the dynamic loader's own account), up to
// the moment the main window has painted and the event loop is idle, when
// the bench's probe ends the process.
QStringList libraries_of_a_start()
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return {};
    QDir().mkpath(tmp.filePath("runtime"));
    QFile::setPermissions(tmp.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    env.insert("XDG_RUNTIME_DIR", tmp.filePath("runtime"));
    env.insert("LD_PRELOAD", testing_support::bin_dir() + "/libbench_ready_probe.so");
    const auto start = [&](bool traced) {
        QProcess p;
        QProcessEnvironment e = env;
        if (traced) {
            e.insert("LD_DEBUG", "files");
            e.insert("LD_DEBUG_OUTPUT", tmp.filePath("ld"));
        }
        p.setProcessEnvironment(e);
        p.start(testing_support::bin_dir() + "/gentest", {"--home", tmp.filePath("home")});
        p.waitForFinished(30000);
        QFile::remove(QDir(tmp.filePath("home")).filePath(".gentest.lock"));
        return p.readAllStandardOutput();
    };
    start(false);  // the first start makes the home
    if (!start(true).startsWith("READY"))
        return {};
    QStringList opened;
    static const QRegularExpression file_line(QStringLiteral("file=(\\S+) \\[0\\];"));
    for (const QString& name : QDir(tmp.path()).entryList({"ld.*"}, QDir::Files)) {
        QFile f(tmp.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(f.readAll());
        for (auto m = file_line.globalMatch(text); m.hasNext();)
            opened << m.next().captured(1);
    }
    opened.removeDuplicates();
    return opened;
}

}  // namespace

TEST(StartLibraries, TheIdleWindowIsReachedWithoutPictureFormatsSvgOrUsb)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime must be the first library of a start, before the probe";
#endif
    const QStringList opened = libraries_of_a_start();
    ASSERT_FALSE(opened.isEmpty());
    ASSERT_FALSE(opened.filter("libQt6Widgets").isEmpty()) << qPrintable(opened.join('\n'));
    for (const char* unwanted : {"/imageformats/", "/iconengines/", "libQt6Svg", "libusb"}) {
        EXPECT_TRUE(opened.filter(QLatin1String(unwanted)).isEmpty())
            << unwanted << " in:\n" << qPrintable(opened.join('\n'));
    }
}
