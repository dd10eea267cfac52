// Display schemes renamed in the plan editor: after its 确定 the navigation
// bar's items show the new names at once, drawn as the bar draws them
// afresh, whichever group was in view and whichever item was highlighted,
// and each name as the next start shows it.
#include "support/settle.h"
#include "testcontrol/wired_main.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    const char* group;  // the group in view when the editor opens
    const char* item;   // the item of "常规测试" highlighted then, or none
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class PlanEditorUser : public WiredMainTest {
protected:
    // The caption of "常规测试"'s second item, as the bar holds it.
    QString caption_of_scheme_two() const
    {
        for (const MenuButton* g : w->menu_left()->buttons())
            if (g->Key == QLatin1String("CheckDnb1")) return g->Nodes.value(1)->Caption;
        return QStringLiteral("(no group)");
    }
    QImage list() const
    {
        return w->menu_left()->findChild<QWidget*>(QStringLiteral("PicCmd2"))->grab().toImage();
    }
    // Opens 管理员功能's editor, types the names of the schemes from
    // `first` on and presses 确定.
    void rename(const QStringList& names, int first = 0)
    {
        QTimer typist;
        typist.setInterval(0);
        bool typed = false;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("frm_optsupper") || typed) return;
            typed = true;
            for (int i = 0; i < names.size(); ++i) {
                auto* box = d->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(first + i));
                // Chinese comes through the input method, committed text.
                box->setFocus();
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                QInputMethodEvent typed_in;
                typed_in.setCommitString(names[i]);
                QCoreApplication::sendEvent(box, &typed_in);
            }
            d->findChild<QPushButton*>(QStringLiteral("NiceButton1_0"))->click();
        });
        typist.start();
        w->action(QStringLiteral("mnusupper"))->trigger();
        ASSERT_TRUE(typed);
    }
};

class PlanNames : public PlanEditorUser, public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(PlanNames, TheBarShowsTheNewNamesAtOnce)
{
    const Row& row = GetParam();
    NavigationMenu* bar = w->menu_left();
    w->resize(1366, 706);
    w->show();
    ASSERT_TRUE(testing_support::settled());
    if (row.item)
        bar->SetClickButton(QStringLiteral("CheckDnb1"), QLatin1String(row.item));
    bar->SetClickButton(QLatin1String(row.group));
    ASSERT_TRUE(testing_support::settled());
    const QImage before = list();

    const QStringList names{QStringLiteral("空载调试"), QStringLiteral("带载 2"), QStringLiteral("出厂检验")};
    ASSERT_NO_FATAL_FAILURE(rename(names));
    ASSERT_TRUE(testing_support::settled());
    EXPECT_EQ(bar->selectedButton()->Key, QStringLiteral("CheckDnb1"));
    QStringList captions;
    for (const MenuNode* n : bar->selectedButton()->Nodes) captions << n->Caption;
    EXPECT_EQ(captions, names);
    const QImage after = list();
    EXPECT_NE(after, before) << "the old names still drawn";

    // What the bar draws when it draws the group afresh (another group and
    // back, the same item highlighted): the same picture.
    bar->SetClickButton(QStringLiteral("CheckDnb2"));
    bar->SetClickButton(QStringLiteral("CheckDnb1"));
    if (row.item && QLatin1String(row.group) == QLatin1String("CheckDnb1"))
        bar->SetClickButton(QStringLiteral("CheckDnb1"), QLatin1String(row.item));
    ASSERT_TRUE(testing_support::settled());
    EXPECT_EQ(after, list()) << "not drawn as the bar draws the new names";
}

// A name left empty, or typed so that the sheet shows it otherwise, shows
// on the bar at once as the next start shows it.
struct Kept {
    const char* name;
    const char* typed;
    const char* shown;  // by the bar at once and after a restart
};

void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class PlanNamesAsRestarted : public PlanEditorUser, public ::testing::WithParamInterface<Kept> {};

TEST_P(PlanNamesAsRestarted, TheBarShowsTheNameTheNextStartShows)
{
    const Kept& k = GetParam();
    w->resize(1366, 706);
    w->show();
    ASSERT_TRUE(testing_support::settled());
    ASSERT_NO_FATAL_FAILURE(rename({QString::fromUtf8(k.typed)}, 1));
    ASSERT_TRUE(testing_support::settled());
    const QString at_once = caption_of_scheme_two();
    EXPECT_EQ(at_once, QString::fromUtf8(k.shown));

    // The program started again on the same home.
    w.reset();
    w = std::make_unique<MainWindow>();
    w->on_quit = [] {};
    install_subsystems(*w);
    QString error;
    ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
    EXPECT_EQ(caption_of_scheme_two(), at_once);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlanNamesAsRestarted,
    ::testing::Values(Kept{"empty", "", "显示方案二"}, Kept{"blanks", "   ", "   "},
                      Kept{"a_number", "2.50", "2.5"}),
    [](const ::testing::TestParamInfo<Kept>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Groups, PlanNames,
    ::testing::Values(Row{"the_schemes_in_view", "CheckDnb1", nullptr},
                      Row{"a_scheme_highlighted", "CheckDnb1", "wp_02"},
                      Row{"another_group_in_view", "CheckDnb2", nullptr}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });
