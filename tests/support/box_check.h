#pragma once
// One message box as a user meets it: its text byte for byte, its buttons,
// its title and the answer a test gives it.
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

struct ExpectedBox {
    const char* text;
    Buttons buttons = Buttons::Ok;
    const char* title = nullptr;         // nullptr: the application's title
    std::optional<Answer> answer = {};   // scripted before the box comes up
};

// The box the dialogs showed, compared with the one expected.
inline void expect_box(const ScriptedDialogs::Shown& s, const ExpectedBox& b, const char* row)
{
    EXPECT_EQ(s.kind, ScriptedDialogs::Kind::Message) << row;
    EXPECT_EQ(s.text.toStdString(), std::string(b.text)) << row;
    EXPECT_EQ(s.buttons, b.buttons) << row;
    EXPECT_EQ(s.title.toStdString(),
              b.title ? std::string(b.title) : application_title().toStdString())
        << row;
}
