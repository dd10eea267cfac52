// The navigation items open the windows of the other subsystems.
#include "realtime/install.h"
#include "shell/main_window.h"
#include "app/entry.h"
#include "support/fixtures.h"
#include "widgets/navigation_menu.h"

#include <gtest/gtest.h>

class WaveformItems : public HomeTest {};

TEST_F(WaveformItems, NavigationItemsOpenTheirWindows)
{
    {
        MainWindow w;
        w.on_quit = [] {};
        // The subsystems are installed before start_up, so their windows can be opened once the
        // main window runs.
        install_subsystems(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        const std::pair<const char*, const char*> items[] = {
            {"wp_09", "frm_chartbx"}, {"wp_10", "frm_charttz"}};
        for (auto [key, window] : items) {
            w.menu_left()->SetClickButton("CheckDnb2", key);
            // The window is looked up by object name among the main window's children. The ASSERT
            // below guards the pointer that is used after it.
            QWidget* opened = w.findChild<QWidget*>(window);
            ASSERT_NE(opened, nullptr) << key;
            EXPECT_TRUE(opened->isVisible()) << key;
            // The desk stays hidden when the second item follows the first.
            EXPECT_TRUE(w.picdesk()->isHidden()) << key;
        }
    }
}
