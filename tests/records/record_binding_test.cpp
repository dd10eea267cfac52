/*
 * Drives RecordBinding with plain Qt controls and a real RecordSession on a test database. Edits
 * in the boxes go through the binding into the session's params, and the save and new actions
 * reach the lifecycle, whose state comes back as enabled, disabled or read-only controls. The
 * second test follows that path through a save and on to the next new record.
 */
#include "platform/database.h"
#include "records/record_binding.h"
#include "records/record_session.h"
#include "support/fixtures.h"
#include "widgets/typing_limit.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

using namespace records;

// A stand-in for the main window's controls, named as the window names them.
class BindingTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        // A fatal failure here ends SetUp and gtest skips the test body, so the tests can use s
        // and binding unchecked.
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
        s = std::make_unique<RecordSession>(db, home());
        ASSERT_TRUE(s->start_up("t", &error)) << qPrintable(error);

        auto* frame = new QGroupBox(&root);
        frame->setObjectName("Frame3_0");
        for (int i = 0; i < 19; ++i) {
            // Box 18 sits outside the frame, so disabling the frame does not reach it; that is why
            // a saved record makes it read-only.
            box[i] = new QLineEdit(i == 18 ? &root : frame);
            box[i]->setObjectName(QString("Text2_%1").arg(i));
        }
        auto* ok = new QPushButton("确定", frame);
        ok->setObjectName("CurtButton1_1");
        for (const char* n : {"inew", "isave", "iedit", "idel", "icancel"}) {
            auto* a = new QAction(&root);
            a->setObjectName(n);
            root.addAction(a);
        }
        (new QPushButton(&root))->setObjectName("CurtButton2_8");
        (new QComboBox(&root))->setObjectName("Combo5");
        w = RecordWidgets::find(&root);
        binding = std::make_unique<RecordBinding>(w, s->params, s->lifecycle, nullptr);
        root.show();
        s->lifecycle.inew_Click();
    }
    // Members are destroyed in reverse order: the binding goes before the session it refers to,
    // the session before its database, and root, which owns the boxes, last.
    QWidget root;
    std::array<QLineEdit*, 19> box{};
    RecordWidgets w;
    Database db;
    std::unique_ptr<RecordSession> s;
    std::unique_ptr<RecordBinding> binding;
};

TEST_F(BindingTest, BoxesFollowTheRecordAndTheMirror)
{
    ASSERT_TRUE(w.ok && w.inew && w.isave && w.frame && w.meter_button && w.curve_chooser);
    EXPECT_EQ(box[2]->text(), "380");
    EXPECT_EQ(widgets::typing_limit(box[1]), 15);
    EXPECT_EQ(widgets::typing_limit(box[7]), 12);
    // The edit items have no effect.
    const RecordControls before = s->lifecycle.controls();
    for (const char* n : {"iedit", "idel", "icancel"})
        root.findChild<QAction*>(n)->trigger();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(s->lifecycle.controls(), before);
    EXPECT_TRUE(app().new_record);

    // insert adds to what is there, so without the clear the serial would become 0A12.
    box[18]->clear();
    for (const char* k : {"A", "1", "2"})
        box[18]->insert(k);  // typed key by key
    EXPECT_EQ(box[1]->text(), "A12");
    EXPECT_EQ(s->params.serial(), "A12");
    box[2]->setText("415");
    // The default focus reason is not a window switch, so this counts as leaving the box and 415
    // is taken.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(box[2], &leave);
    EXPECT_EQ(app().rated_voltage, 415.0f);

    box[10]->setText("");
    w.ok->click();
    EXPECT_EQ(dialogs_.messages().back(), "请填写主要参数！");
}

TEST_F(BindingTest, SavedStateLocksTheFrameAndTheSerial)
{
    EXPECT_TRUE(w.frame->isEnabled());
    EXPECT_TRUE(w.isave->isEnabled());
    EXPECT_TRUE(w.meter_button->isEnabled());
    EXPECT_FALSE(box[18]->isReadOnly());
    box[1]->setText("B-2");
    // Cancel declines a new test after the save, so the saved record stays and its locked controls
    // can be seen.
    dialogs_.push(Answer::Cancel);
    w.isave->trigger();
    QSqlQuery q = db.query("SELECT bianhao FROM fdj");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "B-2");
    EXPECT_FALSE(w.frame->isEnabled());
    EXPECT_FALSE(w.isave->isEnabled());
    EXPECT_FALSE(w.meter_button->isEnabled());
    EXPECT_FALSE(w.curve_chooser->isEnabled());
    EXPECT_TRUE(box[18]->isReadOnly());

    w.inew->trigger();
    EXPECT_TRUE(w.frame->isEnabled());
    EXPECT_FALSE(box[18]->isReadOnly());
    EXPECT_EQ(box[18]->text(), "0");
}
