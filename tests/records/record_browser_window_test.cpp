// The record browser as a user meets it: the tree pressed with the mouse,
// nodes opened, the search typed into its box.
#include "browser_fixture.h"
#include "workbook/xlsx_probe.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// What is highlighted when the browser opens is what "详细" opens.
TEST_F(RecordBrowserTest, TheHighlightedNewestRecordIsTheOneDetailOpens)
{
    saved("A1", "2025", "03", "01");
    saved("B2", "2026", "12", "15");
    s->lifecycle.data_new();
    s->params.set_text(1, "ON-SCREEN");
    auto w = open();
    EXPECT_EQ(highlighted(*w), QStringList{"wpB2"});
    EXPECT_EQ(w->Text1->text(), "B2");
    EXPECT_EQ(shown(*w), "B2");
    EXPECT_EQ(s->browser_key, "wpB2");

    dialogs_.push(Answer::Ok);
    w->SmartButton1[0]->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"主界面中当前试验数据未保存，继续吗？"});
    EXPECT_EQ(s->params.text(1), "B2");
}

// Each row: a press with a button on a node, and what it leaves.
TEST_F(RecordBrowserTest, PressesOnTheTreeChooseWhatTheyHighlight)
{
    saved("A1", "2025", "03", "01");
    saved("C3", "2026", "11", "02");
    saved("B2", "2026", "12", "15");
    ASSERT_TRUE(QFile::remove(record_file(home(), "d", "C3")));
    auto w = open();
    struct Row {
        const char* what;
        QString key;  // the node pressed; empty: below the last node
        Qt::MouseButton button;
        std::vector<QString> boxes;
        QString current, text1, preview;
        QStringList lit;
        bool menu;
    };
    const Row rows[] = {
        {"left on a record", "wpA1", Qt::LeftButton, {}, "wpA1", "A1", "A1", {"wpA1"}, false},
        {"left on it again", "wpA1", Qt::LeftButton, {}, "wpA1", "A1", "A1", {"wpA1"}, false},
        {"left on a day", "nian2026yue12ri15", Qt::LeftButton, {}, "wpA1", "A1", "A1", {"nian2026yue12ri15"}, false},
        {"right on a year", "nian2026", Qt::RightButton, {}, "wpA1", "A1", "A1", {"nian2026"}, false},
        {"right on a record", "wpB2", Qt::RightButton, {}, "wpB2", "B2", "B2", {"wpB2"}, true},
        {"below the nodes: the highlighted one", "", Qt::RightButton, {}, "wpB2", "B2", "B2", {"wpB2"}, true},
        {"left on a record without its steady book", "wpC3", Qt::LeftButton, {"未找到数据记录!"}, "wpB2", "B2",
         "B2", {"wpB2"}, false},
        // Not chosen with the right button either; its menu, for it alone
        // and lit while it is up, can only delete it.
        {"right on it", "wpC3", Qt::RightButton, {"未找到数据记录!"}, "wpB2", "B2", "B2", {"wpC3"}, true},
    };
    for (const Row& r : rows) {
        dialogs_.clear();
        if (r.key.isEmpty()) {
            QWidget* vp = w->SSTree1->viewport();
            QTest::mouseClick(vp, r.button, {}, QPoint(5, vp->height() - 5));
            QCoreApplication::processEvents();
        } else {
            press(*w, r.key, r.button);
        }
        EXPECT_EQ(dialogs_.messages(), r.boxes) << r.what;
        EXPECT_EQ(s->browser_key, r.current) << r.what;
        EXPECT_EQ(w->Text1->text(), r.text1) << r.what;
        EXPECT_EQ(shown(*w), r.preview) << r.what;
        EXPECT_EQ(highlighted(*w), r.lit) << r.what;
        EXPECT_EQ(w->mnu->isVisible(), r.menu) << r.what;
        w->mnu->hide();
    }
    EXPECT_EQ(highlighted(*w), QStringList{"wpB2"}) << "the last menu closed, the record shown is lit again";
    // A further press on the record of the commands reads nothing again:
    // no message, although its steady book is now missing.
    ASSERT_TRUE(QFile::remove(record_file(home(), "d", "B2")));
    dialogs_.clear();
    press(*w, "wpB2", Qt::LeftButton);
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(s->browser_key, "wpB2");
    EXPECT_EQ(shown(*w), "B2");
}

// Each row: a press on a record one of whose books cannot be read. Nothing
// of it is shown and it is not chosen: the books, Text1, the highlight and
// what the commands act on stay on the record shown before. The right
// button opens its menu, lit while the menu is up, in which only 删除 works.
TEST_F(RecordBrowserTest, APreviewThatFailsHalfWayChangesNothing)
{
    app().user_level = 1;
    saved("H-1", "2026", "12", "13");
    saved("H-3", "2026", "12", "14");
    saved("H-2", "2026", "12", "15");
    ASSERT_TRUE(QFile::remove(record_file(home(), "s", "H-1")));
    {
        QFile damaged(record_file(home(), "bg", "H-3"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a workbook");
    }
    auto w = open();
    press(*w, "wpH-2", Qt::LeftButton);  // chosen by a click
    ASSERT_EQ(s->browser_key, "wpH-2");
    const std::array<Workbook, 3> before = w->books;
    struct Row {
        const char* key;
        Qt::MouseButton button;
    };
    const Row rows[] = {
        {"wpH-1", Qt::LeftButton}, {"wpH-1", Qt::RightButton},
        {"wpH-3", Qt::LeftButton}, {"wpH-3", Qt::RightButton},
    };
    for (const Row& r : rows) {
        dialogs_.clear();
        press(*w, r.key, r.button);
        const std::string what = std::string(r.key) + (r.button == Qt::LeftButton ? " left" : " right");
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"未找到数据记录!"}) << what;
        EXPECT_EQ(s->browser_key, "wpH-2") << what;
        EXPECT_EQ(w->Text1->text(), "H-2") << what;
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_TRUE(w->books[b] == before[b]) << what << " book " << b;
        const bool right = r.button == Qt::RightButton;
        EXPECT_EQ(highlighted(*w), QStringList{right ? r.key : "wpH-2"}) << what;
        EXPECT_EQ(w->mnu->isVisible(), right) << what;
        if (right) {
            EXPECT_TRUE(w->mnudel->isEnabled()) << what;
            for (QAction* a : {w->mnuxx, w->mnuexport, w->mnuprn})
                EXPECT_FALSE(a->isEnabled()) << what << " " << qPrintable(a->text());
        }
        w->mnu->hide();
        EXPECT_EQ(highlighted(*w), QStringList{"wpH-2"}) << what;
    }

    // The export proposes the record shown and writes its data.
    dialogs_.clear();
    const QString chosen = temp_path("steady.xlsx");
    dialogs_.push(chosen);
    w->SmartButton1[1]->click();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_TRUE(dialogs_.shown().front().text.endsWith("/稳态数据H-2.xlsx"));
    ASSERT_TRUE(QFile::exists(chosen));
    if (xlsx_probe::have()) {
        const std::vector<xlsx_probe::Sheet> sheets = xlsx_probe::sheets(chosen);
        ASSERT_FALSE(sheets.empty());
        ASSERT_TRUE(sheets[0].cell("B2"));
        EXPECT_EQ(sheets[0].cell("B2")->value, "H-2");
    }

    // 删除 from the menu removes the record shown and chosen, nothing else.
    press(*w, "wpH-2", Qt::RightButton);
    ASSERT_TRUE(w->mnu->isVisible());
    for (QAction* a : {w->mnudel, w->mnuxx, w->mnuexport, w->mnuprn})
        EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    w->mnudel->trigger();
    w->mnu->hide();
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"确定删除此记录吗？", "删除记录成功！"}));
    EXPECT_FALSE(QFile::exists(record_file(home(), "d", "H-2")));
    for (const char* kept : {"H-1", "H-3"})
        EXPECT_TRUE(QFile::exists(record_file(home(), "d", kept))) << kept;
}

// A search that finds a record it cannot show leaves the record shown and
// chosen as they were.
TEST_F(RecordBrowserTest, ASearchThatCannotShowItsRecordChangesNothing)
{
    saved("H-1", "2026", "12", "13");
    saved("H-2", "2026", "12", "15");
    ASSERT_TRUE(QFile::remove(record_file(home(), "bg", "H-1")));
    auto w = open();
    press(*w, "wpH-2", Qt::LeftButton);
    const std::array<Workbook, 3> before = w->books;
    w->Text1->selectAll();
    QTest::keyClicks(w->Text1, "H-1");
    w->SmartButton1[4]->click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages().front().contains("bgH-1.vts")) << qPrintable(dialogs_.messages().front());
    EXPECT_EQ(s->browser_key, "wpH-2");
    EXPECT_EQ(w->Text1->text(), "H-2");
    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_TRUE(w->books[b] == before[b]) << b;
    EXPECT_EQ(highlighted(*w), QStringList{"wpH-2"});
}

// The tree holds the years and their months at once; opening a node builds
// what it shows the next level of. What was stored after the tree was
// loaded does not appear in it.
TEST_F(RecordBrowserTest, NodesAreBuiltAsTheyAreOpened)
{
    saved("A1", "2024", "05", "07");
    saved("A2", "2024", "06", "01");
    saved("B2", "2026", "12", "15");
    auto w = open();
    ASSERT_EQ(w->SSTree1->topLevelItemCount(), 2);
    QTreeWidgetItem* y2024 = w->SSTree1->topLevelItem(1);
    EXPECT_EQ(y2024->text(0), "2024年");
    EXPECT_FALSE(y2024->isExpanded());
    ASSERT_EQ(y2024->childCount(), 2);
    EXPECT_EQ(y2024->child(0)->text(0), "06月");
    QTreeWidgetItem* may = y2024->child(1);
    EXPECT_EQ(key_of(may), "nian2024yue05");
    EXPECT_EQ(may->childCount(), 0);
    // Stored afterwards on a day that is not open yet.
    ASSERT_TRUE(db.exec("INSERT INTO fdj (bianhao, nian, yue, ri) VALUES ('A3', '2024', '05', '07')"));

    // Opened with the mouse, as the user opens a node: a double click is a
    // click and a second press soon after.
    QWidget* vp = w->SSTree1->viewport();
    auto double_click = [&](QTreeWidgetItem* it) {
        const QPoint at = w->SSTree1->visualItemRect(it).center();
        QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    double_click(y2024);
    ASSERT_TRUE(y2024->isExpanded());
    ASSERT_EQ(may->childCount(), 1);
    QTreeWidgetItem* day = may->child(0);
    EXPECT_EQ(day->text(0), "07日");
    EXPECT_EQ(day->childCount(), 0);
    double_click(may);
    ASSERT_TRUE(may->isExpanded());
    ASSERT_EQ(day->childCount(), 1);
    EXPECT_EQ(key_of(day->child(0)), "wpA1");
    double_click(day);
    EXPECT_TRUE(day->isExpanded());
}

// The search finds the serial exactly as typed, highlights what it found
// and shows it; what it does not find changes nothing.
TEST_F(RecordBrowserTest, SearchFindsTheSerialExactlyAsTyped)
{
    saved("A1", "2024", "05", "07");
    saved("B2", "2026", "12", "15");
    struct Row {
        const char* typed;
        std::vector<QString> boxes;
        QString current, preview;
        QStringList lit;
    };
    const Row rows[] = {
        {"a1", {"未搜到所选纪录！"}, "wpB2", "B2", {"wpB2"}},
        {" A1", {"未搜到所选纪录！"}, "wpB2", "B2", {"wpB2"}},
        {"A1 ", {"未搜到所选纪录！"}, "wpB2", "B2", {"wpB2"}},
        {"", {"未搜到所选纪录！"}, "wpB2", "B2", {"wpB2"}},
        {"A1", {}, "wpA1", "A1", {"wpA1"}},  // on a day not opened yet
    };
    for (const Row& r : rows) {
        auto w = open();
        // A click in the box selects its text, so typing replaces it.
        QTest::mouseClick(w->Text1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->Text1->selectedText(), "B2") << r.typed;
        if (QString(r.typed).isEmpty())
            QTest::keyClick(w->Text1, Qt::Key_Delete);
        else
            QTest::keyClicks(w->Text1, r.typed);
        ASSERT_EQ(w->Text1->text(), r.typed);
        w->SmartButton1[4]->click();
        EXPECT_EQ(dialogs_.messages(), r.boxes) << r.typed;
        EXPECT_EQ(s->browser_key, r.current) << r.typed;
        EXPECT_EQ(shown(*w), r.preview) << r.typed;
        EXPECT_EQ(highlighted(*w), r.lit) << r.typed;
        EXPECT_EQ(w->Text1->text(), r.typed) << r.typed;
    }
}
