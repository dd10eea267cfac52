#pragma once
// A desktop panel along the bottom of the screen, as a desktop has one: an
// X window of the dock kind that reserves its height (a strut), so that the
// window manager leaves that room out of the screen's free area
// (QScreen::availableGeometry) and the program's windows must keep off it.
// Only under a window manager on X11; elsewhere it does nothing.
#include <gtest/gtest.h>

#include <cstdint>

namespace testing_support {

class TaskBar {
public:
    explicit TaskBar(int height = 32);
    ~TaskBar();
    TaskBar(const TaskBar&) = delete;
    TaskBar& operator=(const TaskBar&) = delete;
    // Waits until the primary screen's free area leaves the panel out.
    ::testing::AssertionResult reserved(int limit_ms = 30000) const;
    int height() const { return height_; }

private:
    int height_;
    std::uint32_t window_ = 0;
};

}  // namespace testing_support
