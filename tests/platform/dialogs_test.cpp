#include "platform/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ScriptedDialogs, RecordsBoxesAndAnswersFromTheQueue)
{
    ScriptedDialogs d;
    d.push(Answer::Cancel);
    d.push(QStringLiteral("typed"));
    EXPECT_EQ(d.message("通讯失败：1,继续吗？", Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(d.input("请输入", "标题"), std::optional<QString>("typed"));
    // Queue empty: the default button, a cancelled input, no file, no printer.
    EXPECT_EQ(d.message("x", Buttons::YesNo, Icon::Question, "登录"), Answer::Yes);
    EXPECT_EQ(d.message("x", Buttons::AbortRetryIgnore), Answer::Abort);
    EXPECT_EQ(d.input("p"), std::nullopt);
    EXPECT_TRUE(d.save_file("保存", "/tmp", "Excel (*.xlsx)").isEmpty());
    QPrinter printer(QPrinter::ScreenResolution);
    EXPECT_FALSE(d.print_setup(printer));

    ASSERT_EQ(d.shown().size(), 7u);
    EXPECT_EQ(d.shown()[0].title, application_title());  // no title given
    EXPECT_EQ(d.shown()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(d.shown()[1].title, "标题");
    EXPECT_EQ(d.shown()[2].title, "登录");
    EXPECT_EQ(d.shown()[5].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(d.shown()[5].filter, "Excel (*.xlsx)");
    EXPECT_EQ(d.messages().size(), 3u);
}

TEST(ScriptedDialogs, AReplyOfTheWrongKindIsNotUsed)
{
    ScriptedDialogs d;
    d.push(true);  // meant for a print dialog
    EXPECT_EQ(d.message("x", Buttons::RetryCancel), Answer::Retry);
    EXPECT_EQ(d.pending(), 0u);
}

TEST(ScriptedDialogs, AnUnscriptedBoxGetsItsDefaultButtonAndRecordsIt)
{
    struct Row {
        Buttons buttons;
        std::optional<Answer> wish;
        Answer answer;
    };
    const Row rows[] = {
        {Buttons::Ok, std::nullopt, Answer::Ok},
        {Buttons::OkCancel, std::nullopt, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No, Answer::No},
        {Buttons::RetryCancel, std::nullopt, Answer::Retry},
        {Buttons::AbortRetryIgnore, Answer::Ignore, Answer::Ignore},
        {Buttons::OkCancel, Answer::Yes, Answer::Ok},  // not a button of the box: its first
    };
    for (const Row& r : rows) {
        ScriptedDialogs d;
        EXPECT_EQ(d.message("x", r.buttons, Icon::None, {}, r.wish), r.answer);
        ASSERT_NE(d.last(), nullptr);
        EXPECT_EQ(d.last()->default_button, r.answer);
        // A scripted answer still wins over the default.
        d.push(Answer::Ok);
        EXPECT_EQ(d.message("x", Buttons::OkCancel, Icon::None, {}, Answer::Cancel), Answer::Ok);
        EXPECT_EQ(d.last()->default_button, Answer::Cancel);
    }
}

namespace {
bool wait_active(QWidget* w)
{
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != w && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return QApplication::activeWindow() == w;
}
}  // namespace

// Which window a box belongs to: the one that asks; without an asker the
// window the user works in, which a window showing progress only hands to
// its owner; the main window when no window of the program is active.
TEST(ScriptedDialogs, ABoxBelongsToTheWindowThatAsks)
{
    ScriptedDialogs d;
    QWidget main, child(&main, Qt::Window), progress(&main, Qt::Dialog);
    main.setObjectName("frm_main");
    child.setObjectName("frm_rpt");
    progress.setObjectName("frm_press");
    progress.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* button = new QWidget(&child);
    d.set_parent(&main);
    main.show();
    child.show();
    ASSERT_TRUE(wait_active(&child) || (child.activateWindow(), wait_active(&child)));

    d.message("asked by a button of the browser", button);
    d.message("asked by the main window", Buttons::Ok, Icon::None, {}, {}, &main);
    d.message("asked while the browser is active");
    progress.show();  // shown without taking the focus
    QCoreApplication::processEvents();
    d.save_file("导出", "/tmp", "Excel (*.xlsx)");
    child.hide();
    progress.hide();
    main.activateWindow();
    ASSERT_TRUE(wait_active(&main));
    d.message("asked with the main window active");

    std::vector<std::string> owners;
    for (const ScriptedDialogs::Shown& s : d.shown()) owners.push_back(s.asker.toStdString());
    EXPECT_EQ(owners, (std::vector<std::string>{"frm_rpt", "frm_main", "frm_rpt", "frm_rpt", "frm_main"}));
}
