#include "app/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

TEST(QtDialogs, EnterGivesTheDefaultButtonOfTheBox)
{
    struct Row {
        Buttons buttons;
        std::optional<Answer> wish;
        Answer enter;
    };
    const Row rows[] = {
        {Buttons::OkCancel, Answer::Cancel, Answer::Cancel},
        {Buttons::OkCancel, std::nullopt, Answer::Ok},
        {Buttons::YesNo, Answer::No, Answer::No},
        {Buttons::RetryCancel, std::nullopt, Answer::Retry},
    };
    for (const Row& r : rows) {
        QtDialogs d;
        QString seen_default;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (box->defaultButton())
                seen_default = box->defaultButton()->text();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
        });
        EXPECT_EQ(d.message("x", r.buttons, Icon::None, {}, r.wish), r.enter);
        EXPECT_FALSE(seen_default.isEmpty());
    }
}
