// The transient pane's curve-kind box after a curve print: each print that
// brings its curve's sheet to the pane (an item of 曲线打印, or 打印 ›
// 全部瞬态数据 with the curves picked), the box names that curve.
#include "started_main.h"
#include "perfreport/curve_print_picker.h"
#include "records/record_session.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class CurveKindBox : public InstalledMainTest {
protected:
    void SetUp() override
    {
        InstalledMainTest::SetUp();
        if (HasFatalFailure()) return;
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
        app().main_loaded = true;
        w->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(testing_support::settled());
        // The pane in front, as the user looking at the box has it.
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->tabText(i) == QStringLiteral("瞬态数据"))
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(testing_support::settled());
        ASSERT_FALSE(w->combo5()->visibleRegion().isEmpty()) << "the box in view";
        dialogs_.clear();
    }
    // An item of the menu 曲线打印, through its print dialog.
    void menu_print(const char* item)
    {
        dialogs_.push(true);
        w->action(QLatin1String(item))->trigger();
    }
    // 打印 › 全部瞬态数据 with the picker's boxes of these curves (0 for
    // 突加电压) ticked alone.
    void picked_print(std::vector<int> ticked)
    {
        QTimer::singleShot(0, w.get(), [ticked] {
            auto* picker = qobject_cast<perfreport::CurvePrintPicker*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            for (QCheckBox* box : picker->Check1) box->setChecked(false);
            for (int i : ticked) picker->Check1[std::size_t(i)]->click();
            picker->Command1->click();
        });
        dialogs_.push(true);  // the print dialog: print
        w->findChild<QAction*>(QStringLiteral("ButtonMenu_4"))->trigger();
    }
    QString last_pdf() const { return pdf_probe::files(app().print_pdf_dir).value(-1 + prints()); }
    int prints() const { return int(pdf_probe::files(app().print_pdf_dir).size()); }
};

}  // namespace

TEST_F(CurveKindBox, NamesTheCurveEachPrintBringsToThePane)
{
    NEED_POPPLER();
    QComboBox* box = w->combo5();
    auto* pane = w->findChild<SheetView*>(QStringLiteral("F1Book1_0"));
    ASSERT_TRUE(box && pane && pane->workbook());
    const struct {
        const char* route;
        std::function<void()> print;
        int sheet;        // brought to the pane
        const char* kind;  // what the box says
    } rows[] = {
        {"曲线打印 › 突卸频率", [&] { menu_print("ijf"); }, 5, "突卸频率曲线"},
        {"曲线打印 › 突卸电流", [&] { menu_print("iji"); }, 6, "突卸电流曲线"},
        {"全部瞬态数据, 突加电流 and 突卸电压", [&] { picked_print({2, 3}); }, 3, "突加电流曲线"},
        {"曲线打印 › 突卸频率 again", [&] { menu_print("ijf"); }, 5, "突卸频率曲线"},
        {"全部瞬态数据, 突加频率", [&] { picked_print({1}); }, 2, "突加频率曲线"},
        {"曲线打印 › 电压谐波", [&] { menu_print("ixbu"); }, 7, "  谐波曲线"},
    };
    int expected_prints = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.route);
        r.print();
        ASSERT_EQ(prints(), ++expected_prints) << "the print";
        ASSERT_TRUE(testing_support::settled());
        const Workbook& tran = *pane->workbook();
        EXPECT_EQ(tran.active_sheet(), r.sheet);
        // The page names the curve by its print name (print_book's).
        EXPECT_TRUE(pdf_probe::text(last_pdf(), 1).contains(
            QStringLiteral("报表类型:") + w->records()->books.print_book.sheet_name(r.sheet)))
            << "the curve printed is the one shown";
        EXPECT_EQ(box->currentText().toStdString(), r.kind);
        EXPECT_EQ(w->records()->books.print_book.active_sheet(), r.sheet);
        chart_probe::save_shot(box->parentWidget()->grab().toImage(),
                               QStringLiteral("curve_kind_box_%1").arg(r.sheet));
    }
}
