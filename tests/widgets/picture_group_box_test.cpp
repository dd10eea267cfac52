// A group box drawn from its kept picture looks as a QGroupBox does, over
// what lies behind it, whatever its size, title and state.
#include "widgets/picture_group_box.h"

#include "support/pictures_alike.h"

#include <QGroupBox>
#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using testing_support::pictures_alike;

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

}  // namespace

TEST(PictureGroupBox, LooksAsAGroupBoxDoes)
{
    OnAWindow<QGroupBox> plain;
    OnAWindow<PictureGroupBox> kept;
    const auto both = [&](auto&& change) {
        change(*plain.box);
        change(*kept.box);
    };
    EXPECT_TRUE(pictures_alike(kept.picture(), plain.picture())) << "untitled";
    both([](QGroupBox& b) { b.setTitle(QStringLiteral("测试控制")); });
    EXPECT_TRUE(pictures_alike(kept.picture(), plain.picture())) << "titled";
    both([](QGroupBox& b) { b.resize(120, 140); });
    EXPECT_TRUE(pictures_alike(kept.picture(), plain.picture())) << "resized";
    both([](QGroupBox& b) { b.setEnabled(false); });
    EXPECT_TRUE(pictures_alike(kept.picture(), plain.picture())) << "disabled";
    both([](QGroupBox& b) {
        b.setEnabled(true);
        b.setTitle(QString());
    });
    EXPECT_TRUE(pictures_alike(kept.picture(), plain.picture())) << "untitled again";
    EXPECT_FALSE(pictures_alike(kept.picture(), OnAWindow<QGroupBox>().picture())) << "a box of another size";
}
