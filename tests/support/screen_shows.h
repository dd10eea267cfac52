#pragma once
// What the window system shows of a widget against what the widget draws
// afresh: the test of a repaint that a change forgot, which a fresh render
// alone hides. On X the picture is what the X server holds of the window;
// on the offscreen platform, the window's backing store. The part of the
// widget off the screen is left out. The window system may lag behind the
// program (the area a closed dialog leaves is shown once its expose comes
// back): the pictures are taken again, the events run between, until they
// agree or limit_ms has passed.
#include <QWidget>
#include <gtest/gtest.h>

namespace testing_support {

::testing::AssertionResult screen_shows_as_drawn(QWidget* w, int limit_ms = 10000);

}  // namespace testing_support
