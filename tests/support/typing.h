#pragma once
// Typing into a box as the user does: ASCII from the keyboard, everything
// else (full-width digits, Chinese) committed by the input method, which is
// how such text reaches a box.
#include <QAbstractSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest/QTest>
#include <type_traits>

namespace testing_support {

// Replaces the box's text with text, typed. A spin box takes the keys and
// the commits itself, as the focus of its window, and hands them to its
// edit (through its check of each keystroke).
template <class Box>
    requires std::is_base_of_v<QLineEdit, Box> || std::is_base_of_v<QAbstractSpinBox, Box>
void type_into(Box* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(box, &commit);
    }
}

}  // namespace testing_support
