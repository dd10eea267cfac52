// Questions that would destroy data: Enter (the box's default button) keeps
// the data, and only an explicit OK goes on.
#include "perfreport/install.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "realtime/install.h"
#include "shell/main_window.h"
#include "shell/layouts.h"
#include "app/entry.h"
#include "support/fixtures.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, so a deleted layout counts as not kept.
QByteArray bytes_of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class Confirmations : public HomeTest {
protected:
    // The subsystems are installed before start_up, and quitting is replaced by an empty handler
    // so that it cannot end the test program.
    void SetUp() override
    {
        HomeTest::SetUp();
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        app().user_level = 1;  // the layout and template questions are the administrator's
    }
    void TearDown() override
    {
        // The window goes first, while the state set up by the base fixture still exists.
        w.reset();
        HomeTest::TearDown();
    }
    Workbook& book(const char* name)
    {
        auto* v = w->findChild<SheetView*>(QLatin1String(name));
        EXPECT_NE(v, nullptr) << name;
        return *v->workbook();
    }
    void click(const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    std::unique_ptr<MainWindow> w;
};

TEST_F(Confirmations, EnterKeepsTheDataAndOkGoesOn)
{
    // One question as three steps over the same data. put runs once and ask twice, so kept must be
    // true after the first answer and false after the second.
    struct Row {
        const char* name;
        QString text;
        QString title;
        std::function<void()> put;    // data the question would destroy
        std::function<void()> ask;    // the user's click
        std::function<bool()> kept;   // the data still there
    };
    const QString layout = path(layouts::file_name(layouts::factory_schemes[0]));
    // A time stamp long past marks the templates as unwritten: any save gives the file a current
    // time.
    const QDateTime kOld(QDate(2001, 1, 1), QTime(0, 0));
    const Row rows[] = {
        {"clear of the real-time log", "确定要清空实时数据吗？", "提示",
         [&] { book("F1Book2").set_text(1, 3, 1, "12:00:00"); },
         [&] { click("CurtButton4_2"); },
         [&] { return book("F1Book2").text(1, 3, 1) == "12:00:00"; }},
        {"clear of the alarm log", "确定要清空实时数据吗？", "提示",
         [&] { book("F1Book1_4").set_text(book("F1Book1_4").active_sheet(), 2, 1, "相电压超上限！"); },
         [&] { click("CurtButton4_3"); },
         [&] {
             Workbook& a = book("F1Book1_4");
             return a.text(a.active_sheet(), 2, 1) == "相电压超上限！";
         }},
        {"restore of the factory layouts", "确定要恢复全部显示方案的默认布局？", application_title(),
         [&] {
             // WriteOnly empties the file first, so it holds exactly "mine" until the restore
             // replaces it.
             QFile f(layout);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("mine");
         },
         [&] { w->action("mnurelay")->trigger(); },
         [&] { return bytes_of(layout) == "mine"; }},
        {"save of the report as its template", "更改模板后不可恢复，确认吗？", "提示",
         [&] {
             for (const char* t : {"bg.vts", "bge.vts"}) {
                 QFile f(path(t));
                 // ReadWrite leaves the template's content alone; the file is open only because
                 // setFileTime needs an open file.
                 ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                 ASSERT_TRUE(f.setFileTime(kOld, QFileDevice::FileModificationTime));
             }
             // Opens the report window now, as ask looks up frm_bgxn and its button inside the
             // main window.
             w->action("ixn")->trigger();
         },
         [&] {
             auto* r = w->findChild<QWidget*>("frm_bgxn");
             ASSERT_NE(r, nullptr);
             auto* b = r->findChild<QPushButton*>("xpcmdbutton9");
             ASSERT_NE(b, nullptr);
             b->click();
         },
         [&] {
             // Both templates must keep the old time; one rewritten file is enough to make this
             // false.
             return QFileInfo(path("bg.vts")).lastModified() == kOld
                    && QFileInfo(path("bge.vts")).lastModified() == kOld;
         }},
    };
    for (const Row& r : rows) {
        r.put();
        // Drops the boxes of the previous row, and any that put raised, so that only this question
        // is counted.
        dialogs_.clear();
        // No answer is queued here, so the box is left to its default button.
        r.ask();
        // Exactly one box may appear. A failure stops the test, since front() below needs an
        // entry.
        ASSERT_EQ(dialogs_.messages(), std::vector<QString>{r.text}) << r.name;
        const ScriptedDialogs::Shown& box = dialogs_.shown().front();
        EXPECT_EQ(box.buttons, Buttons::OkCancel) << r.name;
        EXPECT_EQ(box.default_button, Answer::Cancel) << r.name;
        EXPECT_EQ(box.title, r.title) << r.name;
        EXPECT_TRUE(r.kept()) << r.name;

        dialogs_.clear();
        // The same click again on the data the first round kept, this time with OK queued; put is
        // not repeated.
        dialogs_.push(Answer::Ok);
        r.ask();
        // Shows that kept can turn false, without which the check after the default answer would
        // prove nothing.
        EXPECT_FALSE(r.kept()) << r.name << ": OK goes on";
    }
}
