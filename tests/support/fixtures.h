#pragma once
// Shared test fixtures: a temporary home made from the factory files, a
// private settings folder, scripted dialogs, the offscreen platform.
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

QString factory_dir();  // the build's factory folder
QString bin_dir();      // the build's program folder
QString source_dir();

// Lets timers, queued signals and the like run for ms milliseconds. A wait
// before a picture or a layout check is settled() (support/settle.h).
void pump(int ms);

}  // namespace testing_support

// Each test gets an empty temporary folder with a fresh home ("home/")
// copied from the factory files, XDG_CONFIG_HOME pointing inside it,
// ScriptedDialogs and SettingsStore installed in AppState, AppState reset.
class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return home_; }
    QString path(const QString& rel) const;  // a file in the home
    QString temp_path(const QString& rel) const;  // a file outside the home

    ScriptedDialogs dialogs_;
    std::unique_ptr<SettingsStore> settings_;

private:
    QTemporaryDir tmp_;
    QString home_;
    QByteArray old_xdg_;
};
