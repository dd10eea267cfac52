// The typing limit of a line edit as the user meets it: keys typed, the
// paste shortcut, a stored text longer than the limit.
#include "widgets/typing_limit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Goes through the clipboard and the shortcut, so the text arrives as one insertion and not as
// single keys. It replaces the clipboard's contents.
void paste(QLineEdit& box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
}

// Home is pressed without the modifier, which drops any selection and anchors at 0. With Shift,
// the steps to the right then select the first n characters; without it they only place the
// cursor.
void home_then_right(QLineEdit& box, int n, Qt::KeyboardModifiers mod = {})
{
    QTest::keyClick(&box, Qt::Key_Home);
    for (int i = 0; i < n; ++i) QTest::keyClick(&box, Qt::Key_Right, mod);
}

const QString k_stored = QStringLiteral("abcdefghijklmnopqrstuvw");  // 23, past the limit
const QString k_twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");

}  // namespace

// What fits is 12 less the characters that stay, or as many as the selection gives up if that is
// more. Pasting 20 into "abcde" leaves room for 7, so the cursor goes from 2 to 9. With 3 of 23
// selected, 20 stay and there is no room under 12, yet 3 characters may replace the 3.
TEST(TypingLimit, TypingNeverGrowsATextPastTheLimitAndAPasteInsertsWhatFits)
{
    struct Row {
        const char* what;
        QString stored;                         // put there by the program
        std::function<void(QLineEdit&)> user;   // what the user does
        QString text;
        // Tells a refused key from one that moved the cursor without changing the text.
        int cursor;
    };
    // In the row that retypes a selection, X replaces two characters and leaves 22; Y and Z then
    // have no selection to replace and are refused.
    const Row rows[] = {
        {"typing into an empty box", {}, [](QLineEdit& b) { QTest::keyClicks(&b, "0123456789abcdef"); },
         "0123456789ab", 12},
        {"a stored longer text as it is", k_stored, [](QLineEdit&) {}, k_stored, 23},
        {"typing at the end of a longer stored text", k_stored,
         [](QLineEdit& b) { QTest::keyClicks(&b, "XY"); }, k_stored, 23},
        {"typing into the middle of a longer stored text", k_stored,
         [](QLineEdit& b) { home_then_right(b, 3); QTest::keyClicks(&b, "X"); }, k_stored, 3},
        {"deleting from a longer stored text, then typing", k_stored,
         [](QLineEdit& b) { QTest::keyClick(&b, Qt::Key_Backspace); QTest::keyClicks(&b, "XY"); },
         k_stored.left(22), 22},
        {"retyping a selection of a longer stored text", k_stored,
         [](QLineEdit& b) { home_then_right(b, 2, Qt::ShiftModifier); QTest::keyClicks(&b, "XYZ"); },
         "X" + k_stored.mid(2), 1},
        {"a paste of 20 into an empty box", {}, [](QLineEdit& b) { paste(b, k_twenty); },
         k_twenty.left(12), 12},
        {"a paste into the middle", "abcde", [](QLineEdit& b) { home_then_right(b, 2); paste(b, k_twenty); },
         "abABCDEFGcde", 9},
        {"a paste over the whole text", "abcdefghijkl",
         [](QLineEdit& b) { QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier); paste(b, k_twenty); },
         k_twenty.left(12), 12},
        {"a paste over part of a longer stored text", k_stored,
         [](QLineEdit& b) { home_then_right(b, 3, Qt::ShiftModifier); paste(b, k_twenty); },
         "ABC" + k_stored.mid(3), 3},
        {"a paste into a full box", "abcdefghijkl", [](QLineEdit& b) { paste(b, k_twenty); },
         "abcdefghijkl", 12},
    };
    for (const Row& r : rows) {
        QLineEdit box;
        widgets::limit_typing(&box, 12);
        // The limit is already set here, yet a stored text of 23 must go in whole: it binds the
        // user's input, not the program's.
        box.setText(r.stored);
        box.show();
        r.user(box);
        EXPECT_EQ(box.text().toStdString(), r.text.toStdString()) << r.what;
        EXPECT_EQ(box.cursorPosition(), r.cursor) << r.what;
    }
}
