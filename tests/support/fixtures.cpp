/*
 * Gives each test its own home and settings under a temporary folder and points the shared
 * AppState at them. SetUp redirects the environment, prepares the home, then installs the
 * fixture's objects; TearDown detaches them again.
 */
#include "support/fixtures.h"

#include "platform/home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>

namespace testing_support {

QString factory_dir() { return QStringLiteral(GENTEST_FACTORY_DIR); }
QString bin_dir() { return QStringLiteral(GENTEST_BIN_DIR); }
QString source_dir() { return QStringLiteral(GENTEST_SOURCE_DIR); }

void pump(int ms)
{
    // At least one pass: a test descheduled for longer than ms would
    // otherwise run none.
    QDeadlineTimer dl(ms);
    // Each pass handles events for at most about 5 ms before the deadline is checked again, so
    // pump(0) still makes one pass.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!dl.hasExpired());
}

}  // namespace testing_support

void HomeTest::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    old_xdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QDir(tmp_.path()).filePath(QStringLiteral("config")).toUtf8());
    home_ = QDir(tmp_.path()).filePath(QStringLiteral("home"));
    QString error;
    ASSERT_TRUE(home::prepare(home_, testing_support::factory_dir(), &error)) << qPrintable(error);
    settings_ = std::make_unique<SettingsStore>(
        QDir(tmp_.path()).filePath(QStringLiteral("config/gentest/settings.ini")));
    AppState& st = app();
    // Reset comes before the assignments so that it can't undo them.
    st.reset();
    st.home = home_;
    st.dialogs = &dialogs_;
    st.settings = settings_.get();
}

void HomeTest::TearDown()
{
    // AppState holds raw pointers to this fixture's members, so they are cleared before those
    // members are destroyed.
    AppState& st = app();
    st.dialogs = nullptr;
    st.settings = nullptr;
    st.reset();
    qputenv("XDG_CONFIG_HOME", old_xdg_);
}

QString HomeTest::path(const QString& rel) const { return QDir(home_).filePath(rel); }
QString HomeTest::temp_path(const QString& rel) const { return QDir(tmp_.path()).filePath(rel); }
