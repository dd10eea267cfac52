/*
 * Opens modal dialogs and answers them from within: a zero-delay timer is queued before the
 * blocking call, the dialog's own event loop runs its callback, and the callback records what is
 * shown and then closes the dialog so the call can return. Assertions on the recorded values
 * therefore come after the call. The first test uses a dialog object with no parent set, while the
 * fixture adds Qt's Chinese translator and a visible owner window to centre on.
 */
#include "app/qt_dialogs.h"
#include "platform/qt_translations.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>

TEST(QtDialogs, EnterGivesTheDefaultButtonOfTheBox)
{
    // Without a wish the box is expected to fall back to Ok or Retry; with one, Enter must return
    // the wished answer even when it is the declining button.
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
            // Sent straight to the box, so the result does not depend on which widget has the
            // keyboard focus.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
        });
        EXPECT_EQ(d.message("x", r.buttons, Icon::None, {}, r.wish), r.enter);
        EXPECT_FALSE(seen_default.isEmpty());
    }
}

// The boxes as a user meets them: Qt's own button texts in Chinese, centred
// on the window they belong to, a long title whole.
class QtDialogsInChinese : public ::testing::Test {
protected:
    void SetUp() override
    {
        translator_ = qt_translations::install();
        ASSERT_NE(translator_, nullptr) << "Qt's Chinese catalogue is not installed";
        owner_.setWindowTitle("发电机测试");
        owner_.setGeometry(120, 60, 560, 460);  // inside the 800 x 600 offscreen screen
        owner_.show();
        dialogs_.set_parent(&owner_);
    }
    void TearDown() override
    {
        // Runs after a failed SetUp too; a null translator passes through both calls without
        // effect.
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    QTranslator* translator_ = nullptr;
    QWidget owner_;
    QtDialogs dialogs_;
};

TEST_F(QtDialogsInChinese, BoxesReadChineseOpenCentredAndKeepTheirTitle)
{
    struct Row {
        Buttons buttons;
        QStringList texts;  // the buttons, as shown
        QString title;
    };
    const Row rows[] = {
        {Buttons::Ok, {"确定"}, {}},
        {Buttons::OkCancel, {"确定", "取消"}, "25%负载,召测稳态数据:召测稳态数据失败，重试吗？"},
        {Buttons::YesNo, {"是", "否"}, "记录管理"},
        {Buttons::RetryCancel, {"重试", "取消"}, {}},
    };
    for (const Row& r : rows) {
        QStringList texts;
        QRect box_frame;
        int title_width = 0, box_width = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                texts << b->text().remove(QStringLiteral("(&Y)")).remove(QStringLiteral("(&N)"));
            box_frame = box->frameGeometry();
            box_width = box->width();
            // Measured in the font Qt holds for its own sub-window title bars, or the application
            // font where none is set.
            title_width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                              .horizontalAdvance(box->windowTitle());
            // Comes last because the click ends the modal loop; the geometry and texts above must
            // be read while the box is still showing.
            box->defaultButton()->click();
        });
        dialogs_.message("一条消息", r.buttons, Icon::Information, r.title);
        // Button order follows the platform's style, so both lists are sorted and only their
        // contents are compared.
        std::sort(texts.begin(), texts.end());
        QStringList want = r.texts;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(texts, want) << want.join(',').toStdString();
        // The few pixels allowed absorb rounding: an offset of (3, -1) has length 4 and passes,
        // (3, 2) has length 5 and fails.
        const QPoint off = box_frame.center() - owner_.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << want.join(',').toStdString();
        // Room beside the title for the title bar's icon and its three buttons.
        EXPECT_GE(box_width, title_width + 100) << r.title.toStdString();
    }
}

TEST_F(QtDialogsInChinese, TheStandardDialogsReadChinese)
{
    QStringList buttons;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        // The search also returns buttons the dialog keeps hidden, which the user would not read.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible())
                buttons << b->text().remove('&');
        if (auto* d = qobject_cast<QDialog*>(dlg))
            d->reject();
    });
    // Rejecting the dialog must come back as an empty path.
    EXPECT_TRUE(dialogs_.save_file("导出数据", QDir::tempPath(), "Excel (*.xlsx)").isEmpty());
    EXPECT_TRUE(buttons.contains("取消")) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains("保存")) << buttons.join(',').toStdString();
}
