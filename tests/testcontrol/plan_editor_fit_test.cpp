// The plan editor on a screen lower than its content (a 1366 x 768 screen
// with larger fonts, a panel, a window the user made smaller): the rated
// load, 重新核算, 确定 and 取消 stay inside the window, the names and the
// plan above them scroll, and the window can be made that low at all.
#include "support/fixtures.h"
#include "support/placed.h"
#include "support/settle.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/chart_probe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class PlanEditorFit : public HomeTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(PlanEditorFit, ButtonsStayInViewAndThePlanScrolls)
{
    const int lower_by = GetParam();  // pixels less than the content needs at the least
    TestPlanEditor d(nullptr, {});
    d.show();
    ASSERT_TRUE(testing_support::settled());
    const QSize natural = d.sizeHint();
    const QWidget* body = d.findChild<QWidget*>(QStringLiteral("plan_body"));
    ASSERT_NE(body, nullptr);
    const int squeeze = body->sizeHint().height() - body->minimumSizeHint().height();
    const QSize wanted(natural.width(), natural.height() - squeeze - lower_by);
    EXPECT_LE(d.minimumSizeHint().height(), wanted.height()) << "the window cannot be made that low";
    d.resize(wanted);
    ASSERT_TRUE(testing_support::settled());
    ASSERT_EQ(d.size(), wanted);
    QList<QWidget*> kept{d.Text1[5]};
    for (QPushButton* b : d.NiceButton1) kept << b;
    for (QWidget* c : kept) {
        const QRect r(c->mapTo(&d, QPoint(0, 0)), c->size());
        EXPECT_TRUE(d.rect().contains(r)) << c->objectName().toStdString() << " at " << r.y() << " in a window "
                                          << d.height() << " high";
        EXPECT_EQ(c->visibleRegion().boundingRect(), c->rect()) << c->objectName().toStdString();
    }
    // The rest is reached by scrolling: the test tree at the bottom of the
    // plan comes into view.
    auto* scroll = d.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the plan cut at the right";
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testing_support::settled());
    const QRect tree(d.Tree1->mapTo(scroll->viewport(), QPoint(0, 0)), d.Tree1->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(tree));
    EXPECT_GE(tree.bottom(), scroll->viewport()->rect().bottom() - 40) << "the plan's end in view";
    chart_probe::save_shot(d.grab().toImage(), QStringLiteral("plan_editor_lower_by_%1").arg(lower_by));
}

INSTANTIATE_TEST_SUITE_P(Heights, PlanEditorFit, ::testing::Values(40, 250));

// 重新核算 with the largest rated load a set has (seven digits and three
// decimals): the set and actual values show whole in the room their
// captions had when the editor opened, and the window keeps its place and
// size and its buttons theirs (on real screens of both common sizes under
// a window manager, as offscreen).
namespace {

class PlanEditorFitWhenRecalculated : public HomeTest {};

}  // namespace

TEST_F(PlanEditorFitWhenRecalculated, TheWindowAndItsButtonsStayWhereTheyWere)
{
    TestPlanEditor d(nullptr, {});
    d.show();
    ASSERT_TRUE(testing_support::placed(&d));
    const QRect opened = testing_support::frame_on_screen(&d);
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    // Where the rated load, 确定, 重新核算 and 取消 lie on the screen.
    const auto places = [&d, &where] {
        std::vector<std::string> r;
        for (QWidget* c : {static_cast<QWidget*>(d.Text1[5]), static_cast<QWidget*>(d.NiceButton1[0]),
                           static_cast<QWidget*>(d.NiceButton1[1]), static_cast<QWidget*>(d.NiceButton1[2])})
            r.push_back(c->objectName().toStdString() + " " + where(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())));
        return r;
    };
    const std::vector<std::string> buttons = places();
    d.Text1[5]->setFocus();
    d.Text1[5]->selectAll();
    QTest::keyClicks(d.Text1[5], QStringLiteral("9999999.999"));
    QTest::mouseClick(d.NiceButton1[1], Qt::LeftButton);  // 重新核算
    ASSERT_TRUE(testing_support::settled());
    ASSERT_TRUE(testing_support::placed(&d));
    ASSERT_EQ(d.Label4[8]->text(), QStringLiteral("定值为:10999999.9989"));
    EXPECT_EQ(where(testing_support::frame_on_screen(&d)), where(opened)) << "the window";
    EXPECT_EQ(places(), buttons);
    // Whole, and not cut at the right of the plan (whose rows may scroll).
    auto* scroll = d.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the plan cut at the right";
    for (QLabel* l : d.Label4) {
        const int need = l->fontMetrics().horizontalAdvance(l->text());
        EXPECT_LE(need, l->contentsRect().width()) << l->objectName().toStdString() << " \""
                                                   << l->text().toStdString() << "\"";
        const QRect in_view(l->mapTo(scroll->viewport(), QPoint(0, 0)), l->size());
        EXPECT_LE(in_view.right(), scroll->viewport()->width() - 1) << l->objectName().toStdString() << " cut";
    }
    chart_probe::save_shot(d.grab().toImage(), QStringLiteral("plan_editor_recalculated"));
}
