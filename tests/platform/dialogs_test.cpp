#include "platform/dialogs.h"

#include <QPrinter>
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
