// A group box drawn from its kept picture looks as a QGroupBox does, over
// what lies behind it, whatever its size, title and state.
#include "widgets/picture_group_box.h"

#include <QGroupBox>
#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One box of type Box on a window with a background of its own.
template <class Box>
struct OnAWindow {
    QWidget window;
    Box* box = new Box(&window);
    OnAWindow()
    {
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(200, 220, 240));
        window.setPalette(pal);
        box->setGeometry(10, 10, 160, 90);
    }
    QImage picture() { return window.grab().toImage(); }
};

// The same picture, but for a step of rounding where the frame is blended.
bool alike(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1)
                return false;
        }
    return true;
}

}  // namespace

TEST(PictureGroupBox, LooksAsAGroupBoxDoes)
{
    OnAWindow<QGroupBox> plain;
    OnAWindow<PictureGroupBox> kept;
    const auto both = [&](auto&& change) {
        change(*plain.box);
        change(*kept.box);
    };
    EXPECT_TRUE(alike(kept.picture(), plain.picture())) << "untitled";
    both([](QGroupBox& b) { b.setTitle(QStringLiteral("测试控制")); });
    EXPECT_TRUE(alike(kept.picture(), plain.picture())) << "titled";
    both([](QGroupBox& b) { b.resize(120, 140); });
    EXPECT_TRUE(alike(kept.picture(), plain.picture())) << "resized";
    both([](QGroupBox& b) { b.setEnabled(false); });
    EXPECT_TRUE(alike(kept.picture(), plain.picture())) << "disabled";
    both([](QGroupBox& b) {
        b.setEnabled(true);
        b.setTitle(QString());
    });
    EXPECT_TRUE(alike(kept.picture(), plain.picture())) << "untitled again";
    EXPECT_FALSE(alike(kept.picture(), OnAWindow<QGroupBox>().picture())) << "a box of another size";
}
