// Status panels in a main window's status bar: they lie and look as QLabels
// there do, whatever texts come and go, and a new text that fits is
// repainted without laying the window out again.
#include "support/fixtures.h"
#include "support/pictures_alike.h"
#include "support/settle.h"
#include "widgets/status_panel.h"

#include <QDockWidget>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using testing_support::pictures_alike;

// A main window with docks and a status bar of three panels of type Panel,
// the first without stretch (as the program's: its title, then two status
// texts).
template <class Panel>
struct Window {
    QMainWindow w;
    std::array<Panel*, 3> panels{};
    Window()
    {
        for (int i = 0; i < 3; ++i) {
            panels[i] = new Panel(w.statusBar());
            w.statusBar()->addWidget(panels[i], i == 0 ? 0 : 1);
        }
        for (int i = 0; i < 3; ++i) {
            auto* dock = new QDockWidget(QStringLiteral("面板%1").arg(i), &w);
            dock->setWidget(new QLabel(QStringLiteral("内容"), dock));
            w.addDockWidget(i == 0 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, dock);
        }
        w.setCentralWidget(new QLabel(QStringLiteral("中央")));
        w.resize(900, 400);
        w.show();
    }
};

// Counts the layouts the main window is asked for.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

}  // namespace

TEST(StatusPanel, LiesAndLooksAsALabelDoesWhateverItsTexts)
{
    Window<QLabel> labels;
    Window<StatusPanel> panels;
    const std::string long_text(300, 'W');
    const struct {
        int panel;
        QString text;
        int window_width = 900;
    } steps[] = {
        {0, QStringLiteral("发电机组测试")},
        {2, QStringLiteral("召测稳态数据:请等待!")},
        {1, QStringLiteral("通讯口1（/dev/ttyS0）无法打开：设备不存在")},
        {2, QStringLiteral("0%负载,召测稳态数据:成功!")},
        {2, QString::fromStdString(long_text)},  // wider than its share
        {2, QStringLiteral("召测波形曲线:通讯失败!")},
        {1, QStringLiteral("通讯口2（/dev/ttyUSB0）无法打开：没有访问权限")},
        {2, QStringLiteral("召测稳态数据:请等待!"), 520},  // a window too narrow for the texts
        {2, QStringLiteral("0%负载,召测稳态数据:成功!"), 520},
        {0, QStringLiteral("某某发电设备有限公司 发电机组测试"), 900},  // a longer title
        {1, QString()},
        {0, QString()},
        {2, QStringLiteral("召测波形曲线:通讯失败!")},  // a text shown before, at that size
    };
    for (const auto& s : steps) {
        labels.panels[s.panel]->setText(s.text);
        panels.panels[s.panel]->setText(s.text);
        labels.w.resize(s.window_width, 400);
        panels.w.resize(s.window_width, 400);
        ASSERT_TRUE(testing_support::settled());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panels.panels[i]->geometry(), labels.panels[i]->geometry())
                << "panel " << i << " after \"" << s.text.toStdString() << "\"";
        EXPECT_TRUE(pictures_alike(panels.w.statusBar()->grab().toImage(), labels.w.statusBar()->grab().toImage()))
            << "after \"" << s.text.toStdString() << "\"";
    }
}

TEST(StatusPanel, ANewTextThatFitsIsPaintedWithoutALayout)
{
    Window<StatusPanel> win;
    win.panels[0]->setText(QStringLiteral("发电机组测试"));
    ASSERT_TRUE(testing_support::settled());
    LayoutRequests requests;
    win.w.installEventFilter(&requests);
    for (const char* t : {"召测稳态数据:请等待!", "0%负载,召测稳态数据:成功!", "召测波形曲线:通讯失败!", ""}) {
        win.panels[2]->setText(QString::fromUtf8(t));
        ASSERT_TRUE(testing_support::settled());
    }
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(win.panels[2]->text(), "");
    // A title of another width lays the bar out again.
    win.panels[0]->setText(QStringLiteral("某某发电设备有限公司"));
    ASSERT_TRUE(testing_support::settled());
    EXPECT_GT(requests.count, 0);
    EXPECT_EQ(win.panels[0]->width(), win.panels[0]->sizeHint().width());
}
