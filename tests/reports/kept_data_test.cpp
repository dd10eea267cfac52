// What the report windows collected stays theirs: a choice made for another
// window, the station panel during a run and the closing of other windows
// leave the rows, the captured load steps and the recovery file alone.
#include "perfreport/performance_report_window.h"
#include "report_fixture.h"
#include "reports/recovery.h"
#include "reports/report_menu.h"
#include "support/forwarding_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>

using namespace reports;

namespace {

// Lets the window system run until pred holds (or ms have passed).
template <class P>
bool wait_until(P pred, int ms = 10000)
{
    QDeadlineTimer dl(ms);
    while (!pred() && !dl.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// A message box is modal: while it is open the window system hands its
// window the activation that was pending. This stand-in delivers it once,
// then answers from the scripted boxes.
class ActivatingDialogs final : public ForwardingDialogs {
public:
    ActivatingDialogs(ScriptedDialogs& inner, std::function<QWidget*()> target)
        : ForwardingDialogs(inner), target_(std::move(target))
    {
    }

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title,
                      Answer default_button, QWidget* owner) override
    {
        if (!inside_ && target_()) {
            inside_ = true;
            QEvent e(QEvent::WindowActivate);
            QCoreApplication::sendEvent(target_(), &e);
            inside_ = false;
        }
        return ForwardingDialogs::do_message(text, b, i, title, default_button, owner);
    }

private:
    std::function<QWidget*()> target_;
    bool inside_ = false;
};

const QString kRecoveryQuestion = QStringLiteral("程序非法关闭，是否恢复数据？");

}  // namespace

class KeptData : public ReportSimTest {
protected:
    void TearDown() override
    {
        menu_.release();
        ReportSimTest::TearDown();
    }

public:
    // A collection of the continuous-run window with one log row, stopped.
    PatrolReportWindow* collected_inspection()
    {
        menu_.ixjbg_Click();
        PatrolReportWindow* w = menu_.report_window(0);
        w->xpcmdbutton5->click();
        w->xpcmdbutton5->click();
        return w;
    }
    // The factory record with its first load step captured.
    PatrolReportWindow* captured_factory()
    {
        menu_.ichu_Click();
        PatrolReportWindow* w = menu_.report_window(1);
        w->xpcmdbutton4->click();
        return w;
    }
    int asked(const QString& text) const
    {
        int n = 0;
        for (const QString& m : dialogs_.messages())
            n += m == text;
        return n;
    }

    ReportMenu menu_{host_};
};

TEST_F(KeptData, AReportWindowKeepsItsKindWhenAnotherReportIsChosen)
{
    struct Row {
        const char* what;
        std::function<ReportSheetWindow*(KeptData&)> fill;  // the window and its data
        int row, col;                                       // a cell of that data
        void (ReportMenu::*other)();                        // the next choice
        void (ReportMenu::*again)();                        // the first window's entry
    };
    const Row rows[] = {
        {"collected rows, then the factory record",
         [](KeptData& t) -> ReportSheetWindow* { return t.collected_inspection(); }, 12, 3,
         &ReportMenu::ichu_Click, &ReportMenu::ixjbg_Click},
        {"a captured load step, then the inspection report",
         [](KeptData& t) -> ReportSheetWindow* { return t.captured_factory(); }, 12, 3,
         &ReportMenu::ixjbg_Click, &ReportMenu::ichu_Click},
        {"the accuracy sheet, then the factory record",
         [](KeptData& t) -> ReportSheetWindow* {
             t.menu_.ixjbg_Click();  // the last choice: the accuracy sheet
             t.menu_.show_accuracy_report_window();
             EXPECT_EQ(t.menu_.accuracy_window()->book().text(1, 1), "稳压精度测量报告");
             t.menu_.accuracy_window()->book().set_text(10, 3, "230.07");
             return t.menu_.accuracy_window();
         },
         10, 3, &ReportMenu::ichu_Click, &ReportMenu::show_accuracy_report_window},
    };
    for (const Row& r : rows) {
        ReportSheetWindow* w = r.fill(*this);
        const QString title = w->book().text(1, 1), cell = w->book().text(r.row, r.col);
        ASSERT_FALSE(cell.isEmpty()) << r.what;
        const std::size_t boxes = dialogs_.shown().size();
        (menu_.*r.other)();
        activate(*w);  // the user clicks back into the first window
        EXPECT_EQ(w->book().text(1, 1), title) << r.what;
        EXPECT_EQ(w->book().text(r.row, r.col), cell) << r.what;
        (menu_.*r.other)();
        (menu_.*r.again)();  // or opens it again from its own entry
        EXPECT_EQ(w->book().text(1, 1), title) << r.what;
        EXPECT_EQ(w->book().text(r.row, r.col), cell) << r.what;
        EXPECT_EQ(dialogs_.shown().size(), boxes) << r.what;
        menu_.release();
    }
}

TEST_F(KeptData, StationPanelRefusesToRebuildWhileCollecting)
{
    menu_.mnubl_Click();
    ParallelRunWindow* w = menu_.parallel_window();
    ASSERT_NE(w, nullptr);
    w->xpcmdbutton12[0]->click();  // the station panel stays open during the run
    w->xpcmdbutton5->click();
    ASSERT_TRUE(w->running);
    EXPECT_EQ(w->book().text(1, 12, 3), "230.01");
    w->Check4[2]->setChecked(true);
    w->Command1[0]->click();
    EXPECT_EQ(w->book().text(1, 12, 3), "230.01");
    EXPECT_EQ(w->book().sheet_count(), 1);

    // Once the stop has finished, the panel builds the sheets again.
    w->xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([&] { return !w->Timer2.isActive(); }));
    w->Command1[0]->click();
    EXPECT_EQ(w->book().sheet_count(), 3);
    EXPECT_EQ(w->book().text(1, 12, 3), "");
}

TEST_F(KeptData, RecoveryFileStaysUntilItsCollectionEndsNormally)
{
    menu_.ixjbg_Click();
    PatrolReportWindow* w = menu_.report_window(0);
    double clock = 1000;
    w->recovery().set_clock([&] { return clock; });
    w->Combo2->setEditText("1");
    w->xpcmdbutton5->click();
    clock += 1801;
    ASSERT_TRUE(wait_until([&] { return w->row_no > 13; }));
    ASSERT_TRUE(recovery_exists(home()));

    // Every other report window opens and closes while the run goes on.
    const std::pair<const char*, std::function<QWidget*()>> others[] = {
        {"factory record", [&]() -> QWidget* { menu_.ichu_Click(); return menu_.report_window(1); }},
        {"accuracy report", [&]() -> QWidget* { menu_.show_accuracy_report_window(); return menu_.accuracy_window(); }},
        {"parallel run", [&]() -> QWidget* { menu_.mnubl_Click(); return menu_.parallel_window(); }},
        {"performance report", [&]() -> QWidget* {
             auto* r = new perfreport::PerformanceReportWindow({});
             r->setAttribute(Qt::WA_DeleteOnClose);
             r->Form_Load();
             r->show();
             return r;
         }},
    };
    for (const auto& [name, open] : others) {
        open()->close();
        EXPECT_TRUE(recovery_exists(home())) << name;
    }
    EXPECT_TRUE(w->running);
    w->xpcmdbutton5->click();  // the owner's normal end
    EXPECT_FALSE(recovery_exists(home()));
}

TEST_F(KeptData, RecoveryQuestionComesOncePerOpening)
{
    Workbook rec;
    rec.set_text(12, 2, "recovered");
    ASSERT_TRUE(rec.save(recovery_path(home())));
    ActivatingDialogs boxes(dialogs_, [&] { return menu_.report_window(0); });
    app().dialogs = &boxes;
    for (int opening = 1; opening <= 2; ++opening) {
        dialogs_.push(Answer::Ok);
        dialogs_.push(Answer::Ok);  // a second question would take it too
        menu_.ixjbg_Click();
        EXPECT_EQ(asked(kRecoveryQuestion), 1) << "opening " << opening;
        EXPECT_EQ(menu_.report_window(0)->book().text(12, 2), "recovered");
        dialogs_.clear();
        menu_.report_window(0)->close();
        ASSERT_TRUE(wait_until([&] { return menu_.report_window(0) == nullptr; }));
        EXPECT_TRUE(recovery_exists(home()));  // taken back, not yet collected into
    }
    app().dialogs = &dialogs_;
}
