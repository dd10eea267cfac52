// The link's failure prompt ("通讯失败：n次,继续吗？") in a window's exchange:
// the busy dialog is in view after it, even in a program where no job has
// made one yet.
#include "wired_main.h"

#include <gtest/gtest.h>

class FailurePrompt : public WiredMainTest {};

TEST_F(FailurePrompt, TheBusyDialogIsInViewAfterItEvenBeforeAnyJobMadeOne)
{
    w->show();
    w->toolbar_button(1)->trigger();  // the meter parameter window
    QWidget* params = w->meter_params_window();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(press_if_loaded(), nullptr) << "no job has shown the busy dialog yet";
    link_->set_failure_count(5);
    in("frm_qt", "CurtButton1")->click();  // 召测参数
    // Each of its two reads asks, the count standing at 5 (a good read
    // leaves it as it was).
    EXPECT_EQ(dialogs_.messages(),
              (std::vector<QString>{"通讯失败：5次,继续吗？", "通讯失败：5次,继续吗？", "召测参数:成功!"}));
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_TRUE(press_if_loaded()->isVisible());
}
