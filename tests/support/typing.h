#pragma once
// Typing into a box as the user does: ASCII from the keyboard, everything
// else (full-width digits, Chinese) committed by the input method, which is
// how such text reaches a box.
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest/QTest>

namespace testing_support {

// Replaces the box's text with text, typed.
inline void type_into(QLineEdit* box, const QString& text)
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
