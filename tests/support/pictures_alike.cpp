/*
 * Compares two images pixel by pixel and stops at the first one whose red, green or blue differs
 * by more than one step. Alpha is not compared.
 */
#include "support/pictures_alike.h"

#include <cstdlib>

namespace testing_support {

::testing::AssertionResult pictures_alike(const QImage& a, const QImage& b)
{
    // Checked first, because the loops use a's bounds to read b.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
