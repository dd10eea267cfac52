// The record browser's commands and looks: delete, export, the tip of
// "详细", the shadowed title.
#include "browser_fixture.h"
#include "widgets/balloon_tip.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <QTabBar>

TEST_F(RecordBrowserTest, DeleteIsForAdministratorsAndLeavesNothingChosen)
{
    saved("A1", "2025", "03", "01");
    saved("B2", "2026", "12", "15");
    app().user_level = 0;
    {
        auto w = open();
        EXPECT_EQ(w->windowTitle(), "数据查询");
        EXPECT_EQ(w->SSTree1->topLevelItemCount(), 2);
        EXPECT_FALSE(w->mnudel->isEnabled());
        EXPECT_FALSE(w->mnusave->isVisible());
        w->TabStrip1->setCurrentIndex(2);
        EXPECT_EQ(w->mnuprn->text(), "打印 (全部性能报告)");
        EXPECT_EQ(w->SmartButton1[1]->text(), "导出性能报告");

        press(*w, "wpA1", Qt::RightButton);
        EXPECT_EQ(s->browser_key, "wpA1");
        ASSERT_TRUE(w->mnu->isVisible());
        w->mnudel->trigger();  // greyed: nothing happens
        w->mnu->hide();
        EXPECT_TRUE(dialogs_.messages().empty());
        // An operator is refused at the command, whatever the menu shows.
        w->mnudel_Click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"只有管理员可以删除记录！"});
        EXPECT_TRUE(QFile::exists(record_file(home(), "wp", "A1")));
        EXPECT_NE(w->node("wpA1"), nullptr);

    }
    app().user_level = 1;  // the browser loaded for an administrator
    {
        auto w = open();
        EXPECT_TRUE(w->mnudel->isEnabled());
        struct Step {
            Answer answer;
            std::vector<QString> boxes;
            bool gone;
        };
        const Step steps[] = {
            {Answer::Cancel, {"确定删除此记录吗？"}, false},  // Enter keeps the record
            {Answer::Ok, {"确定删除此记录吗？", "删除记录成功！"}, true},
        };
        for (const Step& st : steps) {
            dialogs_.clear();
            press(*w, "wpA1", Qt::RightButton);
            ASSERT_TRUE(w->mnu->isVisible());
            dialogs_.push(st.answer);
            w->mnudel->trigger();
            w->mnu->hide();
            EXPECT_EQ(dialogs_.messages(), st.boxes);
            EXPECT_EQ(dialogs_.shown().front().default_button, Answer::Cancel);
            EXPECT_EQ(QFile::exists(record_file(home(), "wp", "A1")), !st.gone);
        }
        // Its node is gone and nothing is highlighted, so nothing is chosen.
        for (QTreeWidgetItemIterator it(w->SSTree1); *it; ++it)
            EXPECT_NE(key_of(*it), "wpA1");
        EXPECT_EQ(w->node("nian2025yue03ri01")->childCount(), 0);  // its day stays
        EXPECT_TRUE(highlighted(*w).isEmpty());
        dialogs_.clear();
        w->SmartButton1[0]->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"没有选择记录！"});
    }
    QSqlQuery q = db.query("SELECT count(*) FROM fdj WHERE bianhao = ?", {"A1"});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    for (const char* p : kDeleteOrder) {
        EXPECT_FALSE(QFile::exists(record_file(home(), p, "A1"))) << p;
        EXPECT_TRUE(QFile::exists(record_file(home(), p, "B2"))) << p;
    }
}

// Another program holds the database in a transaction of its own: each
// command that needs it says so in Chinese, naming the file, and the record
// stays where it was. Each row: the command and what it shows.
TEST_F(RecordBrowserTest, WithTheDatabaseInUseTheCommandsSaySoInChinese)
{
    app().user_level = 1;
    saved("B1", "2026", "12", "15");
    s->lifecycle.data_new();
    s->params.set_text(1, "ON-SCREEN");
    auto w = open();
    press(*w, "wpB1", Qt::RightButton);
    w->mnu->hide();
    ASSERT_EQ(s->browser_key, "wpB1");

    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName(path("fdj97.mdb"));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        const QString file = QDir::toNativeSeparators(path("fdj97.mdb"));
        struct Row {
            const char* what;
            std::function<void()> act;
            std::vector<QString> boxes;
        };
        const Row rows[] = {
            {"详细", [&] { w->SmartButton1[0]->click(); },
             {"主界面中当前试验数据未保存，继续吗？", "无法读取数据库 " + file + "：数据库正被占用"}},
            {"删除",
             [&] { w->mnudel->trigger(); },  // its menu opened on the record before
             {"确定删除此记录吗？", "无法写入数据库 " + file + "：数据库正被占用,删除记录失败！"}},
        };
        for (const Row& r : rows) {
            dialogs_.clear();
            dialogs_.push(Answer::Ok);
            r.act();
            EXPECT_EQ(dialogs_.messages(), r.boxes) << r.what;
            EXPECT_EQ(s->params.text(1), "ON-SCREEN") << r.what;
            EXPECT_TRUE(QFile::exists(record_file(home(), "d", "B1"))) << r.what;
        }
        ASSERT_TRUE(lock.exec("ROLLBACK"));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
    EXPECT_NE(w->node("wpB1"), nullptr) << "the record stays listed";
}

TEST_F(RecordBrowserTest, SerialsSortWithoutCaseAndDetailHasItsTip)
{
    saved("a2", "2026", "12", "15");
    saved("B1", "2026", "12", "15");
    auto w = open();
    // The same day: "B1" sorts above "a2", as the table compares serials.
    EXPECT_EQ(w->Text1->text(), "B1");
    QTreeWidgetItem* day = w->node("wpB1")->parent();
    ASSERT_EQ(day->childCount(), 2);
    EXPECT_EQ(day->child(1)->text(0), "a2");

    // Resting on "详细" brings up its balloon tip; leaving takes it away.
    w->NiceToolTip1->DelayTime = 2;
    QTest::mouseMove(w->SmartButton1[0], w->SmartButton1[0]->rect().center());
    QTest::mouseMove(w->SmartButton1[0], w->SmartButton1[0]->rect().center() + QPoint(1, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->NiceToolTip1->tip_window() != nullptr; }, 3000));
    ASSERT_NE(w->NiceToolTip1->tip_window(), nullptr);
    EXPECT_TRUE(w->NiceToolTip1->tip_window()->isVisible());
    EXPECT_EQ(w->NiceToolTip1->content().title, "提示：");
    EXPECT_EQ(w->NiceToolTip1->content().text, "将此记录的数据恢复到主界面，重现试验时的状态！");
    QTest::mouseMove(w->Text1, w->Text1->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->NiceToolTip1->tip_window() == nullptr; }, 3000));
    QTest::mouseMove(w->SmartButton1[4], w->SmartButton1[4]->rect().center());
    testing_support::pump(200);
    EXPECT_EQ(w->NiceToolTip1->tip_window(), nullptr) << "the other buttons have no tip";
}

// Each row: what the save dialog answers, and what the user is told.
TEST_F(RecordBrowserTest, ExportSaysWhatBecameOfIt)
{
    saved("B1", "2026", "12", "15");
    auto w = open();
    struct Row {
        const char* what;
        QString chosen;  // empty: Cancel
        std::vector<QString> boxes;  // after the save dialog
        QString written;             // the file that must exist afterwards
    };
    const QString missing = temp_path("no-such-folder/稳态数据B1.xlsx");
    const Row rows[] = {
        {"cancelled", "", {"选定了“取消”"}, ""},
        {"into a folder that is not there", missing, {"导出数据失败！文件“稳态数据B1.xlsx”：文件夹不存在。"}, ""},
        {"a name without its suffix", temp_path("steady"), {"导出数据成功!"}, temp_path("steady.xlsx")},
    };
    for (const Row& r : rows) {
        const QString path_before = app().export_path;
        dialogs_.clear();
        dialogs_.push(r.chosen);
        w->SmartButton1[1]->click();
        ASSERT_FALSE(dialogs_.shown().empty()) << r.what;
        EXPECT_EQ(dialogs_.shown().front().kind, ScriptedDialogs::Kind::SaveFile) << r.what;
        // It proposes the tab's caption and the serial of the record chosen.
        EXPECT_TRUE(dialogs_.shown().front().text.endsWith("/稳态数据B1.xlsx")) << r.what;
        EXPECT_EQ(dialogs_.messages(), r.boxes) << r.what;
        if (!r.written.isEmpty())
            EXPECT_TRUE(QFile::exists(r.written)) << r.what;
        EXPECT_EQ(app().export_path, r.chosen.isEmpty() ? path_before : (r.written.isEmpty() ? r.chosen : r.written))
            << r.what;
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// The title is drawn twice: the white copy 60 twips to the right, behind a
// copy in RGB(192, 64, 0) whose four trailing blanks carry its underline on.
TEST_F(RecordBrowserTest, TheTitleIsShadowed)
{
    auto w = open();
    const struct {
        QString text;
        QColor colour;
        int left;
    } want[2] = {{"数据查询    ", QColor(192, 64, 0), 0}, {"数据查询", Qt::white, 4}};
    for (int i = 0; i < 2; ++i) {
        QLabel* l = w->findChild<QLabel*>(QString("Label1_%1").arg(i));
        ASSERT_NE(l, nullptr) << i;
        EXPECT_EQ(l->text(), want[i].text) << i;
        EXPECT_EQ(l->geometry(), QRect(want[i].left, 2, 213, 29)) << i;
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 21.75) << i;
        EXPECT_TRUE(l->font().bold() && l->font().italic() && l->font().underline()) << i;
    }
    // As drawn: both colours, the coloured underline reaching past the white.
    QWidget* area = w->Label1[0]->parentWidget();
    const QImage img = area->grab().toImage();
    int orange_right = -1, white_right = -1, orange_pixels = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == want[0].colour) {
                orange_right = std::max(orange_right, x);
                ++orange_pixels;
            } else if (c == Qt::white) {
                white_right = std::max(white_right, x);
            }
        }
    EXPECT_GT(orange_pixels, 200);
    EXPECT_GT(white_right, 0);
    EXPECT_GT(orange_right, white_right + 20) << "the underline runs on under the blanks";
    img.save(temp_path("title.png"));
}
