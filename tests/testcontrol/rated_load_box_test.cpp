// The plan editor's rated-load box shows the whole of any rated load a set
// can have, typed and saved with 确定 and read back when the editor opens
// again, and is framed as the editor's other boxes are. Run on real screens
// of both common sizes under a window manager, and offscreen.
#include "support/fixtures.h"
#include "support/settle.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/chart_probe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class RatedLoadBoxFit : public HomeTest, public ::testing::WithParamInterface<const char*> {};

// Where a line edit draws its text: the style's contents rect less the
// text margins and the box's own 2 px either side.
QRect text_room(const QLineEdit* box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->contentsRect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    return contents.marginsRemoved(box->textMargins()).adjusted(2, 0, -2, 0);
}

}  // namespace

TEST_P(RatedLoadBoxFit, ShowsTheWholeValueAgainWhenTheEditorOpens)
{
    const QString value = QString::fromUtf8(GetParam());
    {
        TestPlanEditor d(nullptr, {});
        d.show();
        ASSERT_TRUE(testing_support::settled());
        d.Text1[5]->setFocus();
        d.Text1[5]->selectAll();
        QTest::keyClicks(d.Text1[5], value);
        d.NiceButton1[0]->click();
        ASSERT_EQ(d.result(), QDialog::Accepted) << "not saved";
    }
    TestPlanEditor again(nullptr, {});
    again.show();
    ASSERT_TRUE(testing_support::settled());
    QLineEdit* box = again.Text1[5];
    ASSERT_EQ(box->text(), value);
    EXPECT_EQ(box->visibleRegion().boundingRect(), box->rect()) << "the box is cut";

    // The text fits the room the box draws it in, and its start is in view
    // with the cursor at its end, where the opening leaves it.
    const QRect room = text_room(box);
    const int width = box->fontMetrics().horizontalAdvance(value);
    EXPECT_LE(width + 1, room.width()) << qPrintable(value) << " in a box of " << box->width() << " px";
    EXPECT_EQ(box->cursorPosition(), value.size());
    const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GE(cursor.center().x() - width, room.left() - 1) << "the start scrolled out of view";

    // Framed, as the scheme-name boxes are.
    EXPECT_TRUE(box->hasFrame());
    EXPECT_EQ(box->hasFrame(), again.Text1[0]->hasFrame());
    EXPECT_EQ(box->height(), again.Text1[0]->height());
    chart_probe::save_shot(box->grab().toImage(), QStringLiteral("rated_load_%1").arg(value));
}

INSTANTIATE_TEST_SUITE_P(Values, RatedLoadBoxFit, ::testing::Values("312.5", "1234.5", "1234567.125"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return "kW_" + name;
                         });
