// The plan editor on a screen lower than its content (a 1366 x 768 screen
// with larger fonts, a panel, a window the user made smaller): the rated
// load, 重新核算, 确定 and 取消 stay inside the window, the names and the
// plan above them scroll, and the window can be made that low at all.
#include "support/fixtures.h"
#include "support/settle.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/chart_probe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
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
