// The pointer over the top strip of the steady-state and transient books
// hands the book the keyboard focus, while the main window is the active one.
#include "perfreport/install.h"
#include "workbook/sheet_view.h"
#include "realtime/install.h"
#include "shell/main_window.h"
#include "app/entry.h"
#include "support/fixtures.h"
#include "support/settle.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

class BookFocus : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        w->show();
        for (int id : {2, 3})
            w->pane(id)->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(testing_support::settled());
    }
    void TearDown() override
    {
        w.reset();
        HomeTest::TearDown();
    }
    // A mouse move with no button over the book's sheet, at y pixels from
    // the top of the book.
    static void move_over(SheetView* book, int y)
    {
        auto* canvas = book->findChild<QWidget*>("sheet_canvas");
        ASSERT_NE(canvas, nullptr);
        const QPoint local(40, y - canvas->pos().y());
        QMouseEvent e(QEvent::MouseMove, local, canvas->mapToGlobal(local), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &e);
    }
    std::unique_ptr<MainWindow> w;
};

TEST_F(BookFocus, TopStripOfTheSteadyAndTransientBooks)
{
    auto* steady = w->findChild<SheetView*>("F1Book1_3");
    auto* tran = w->findChild<SheetView*>("F1Book1_0");
    ASSERT_NE(steady, nullptr);
    ASSERT_NE(tran, nullptr);
    QWidget report;  // a test or report window in front of the main window
    report.setWindowTitle("测试报告");

    struct Row {
        const char* name;
        SheetView* book;
        int y;                // pixels from the book's top
        bool report_in_front;
        bool focus;           // the book takes the focus
    };
    // The strip is 220 twips high: 14 pixels at 96 dpi.
    const Row rows[] = {
        {"steady, strip", steady, 3, false, true},
        {"steady, below the strip", steady, 40, false, false},
        {"steady, strip, report in front", steady, 3, true, false},
        {"transient, strip", tran, 3, false, true},
        {"transient, below the strip", tran, 40, false, false},
        {"transient, strip, report in front", tran, 3, true, false},
    };
    for (const Row& r : rows) {
        w->combo5()->setFocus();
        steady->select({3, 2, 3, 2});
        if (r.report_in_front) {
            report.show();
            QApplication::setActiveWindow(&report);
        } else {
            report.hide();
            QApplication::setActiveWindow(w.get());
        }
        ASSERT_TRUE(testing_support::settled());
        move_over(r.book, r.y);
        EXPECT_EQ(r.book->hasFocus(), r.focus) << r.name;
        const wb::CellRange steady_cell = r.focus && r.book == steady ? wb::CellRange{1, 7, 1, 7}
                                                                      : wb::CellRange{3, 2, 3, 2};
        EXPECT_EQ(steady->selection(), steady_cell) << r.name;
    }
}
