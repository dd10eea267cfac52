#pragma once
// Two pictures that show the same thing: equal sizes, and every pixel's
// colour within one step of the other's, the rounding by which blended
// text and frame edges differ between two ways of drawing them.
#include <QImage>
#include <gtest/gtest.h>

namespace testing_support {

::testing::AssertionResult pictures_alike(const QImage& a, const QImage& b);

}  // namespace testing_support
