/*
 * Checks a two-state switch through its signals and the geometry of its child widgets. The state
 * changes only through set_state; a mouse release merely raises Click. The layout part finds the
 * children by object name, so those names must stay as they are in the widget.
 */
#include "widgets/switch_control.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

TEST(SwitchControl, StateChangesRaiseOnceBeforeThePictureSwaps)
{
    SwitchControl s;
    s.show();
    QList<std::pair<bool, int>> seen; // state and picture inside the handler
    QObject::connect(&s, &SwitchControl::statechg, &s, [&] { seen.append({s.state(), s.shown_picture()}); });
    s.set_state(false);
    EXPECT_TRUE(seen.isEmpty());
    s.set_state(true);
    // The handler sees the new state with the old picture, so a slot reading shown_picture() here
    // gets the one being replaced.
    EXPECT_EQ(seen, (QList<std::pair<bool, int>>{{true, 0}}));
    EXPECT_EQ(s.shown_picture(), 1);
    s.set_state(true);
    EXPECT_EQ(seen.size(), 1);

    int clicks = 0;
    QObject::connect(&s, &SwitchControl::Click, &s, [&] { ++clicks; });
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(20, 40), QPointF(20, 40), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &up);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(s.state()) << "a click never moves the lever";
}

TEST(SwitchControl, TextBoxLayout)
{
    SwitchControl s;
    s.resize(61, 136); // 915 x 2040 twips
    s.show();
    auto* pic = s.findChild<QWidget*>("Image1_0");
    auto* box = s.findChild<QLineEdit*>("Label1");
    struct Row { int distxt; int pic_h; bool box; };
    // Mode 1 takes 21 pixels from the picture for the box, which starts at y = 115. Mode 2 keeps
    // the full 135 and puts the box at y = 136, just below the control's last row; isVisibleTo
    // still says true, as it ignores clipping.
    for (const Row& r : {Row{1, 114, true}, Row{0, 135, false}, Row{2, 135, true}}) {
        EXPECT_TRUE(s.set_distxt(r.distxt));
        EXPECT_EQ(pic->height(), r.pic_h) << r.distxt;
        EXPECT_EQ(pic->width(), 60);
        EXPECT_EQ(box->isVisibleTo(&s), r.box);
        if (r.box)
            EXPECT_EQ(box->y(), pic->height() + 1);
    }
    // A value the text-box switch refuses is reported and changes nothing.
    QStringList announced;
    // Connected after the accepted values were set, so the list can hold only what the refused
    // ones announce.
    QObject::connect(&s, &SwitchControl::PropertyChanged, &s, [&](const QString& n) { announced << n; });
    for (int bad : {3, -1}) {
        EXPECT_FALSE(s.set_distxt(bad)) << bad;
        EXPECT_EQ(s.distxt(), 2);
    }
    EXPECT_TRUE(announced.isEmpty());
    s.SetStyle(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(s.findChild<QLabel*>("Label2")->isVisibleTo(&s));
    s.SetStyle(true);
    s.SetTitle("开关");
    EXPECT_TRUE(s.findChild<QLabel*>("Label2")->isVisibleTo(&s));
    EXPECT_EQ(s.Title(), "开关");
}
