// The program's style draws what Fusion draws, pixel for pixel.
#include "widgets/app_style.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QDockWidget>
#include <QPropertyAnimation>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Equal pictures, or where the first difference lies.
::testing::AssertionResult same_pixels(const QImage& a, const QImage& b)
{
    // Checked first, since the loops below read both pictures by the size of one. Two null
    // pictures are equal here, so callers have to rule those out themselves.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    // Both go into one pixel format, so only colour and opacity are compared, not the way a
    // picture happens to be stored.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return ::testing::AssertionFailure() << "first difference at (" << col << ", " << row << ")";
    return ::testing::AssertionSuccess();
}

// A new style at each call, as QApplication::setStyle takes ownership of what it gets and deletes
// the style it replaces. One object must not be installed twice.
QStyle* fusion() { return QStyleFactory::create(QStringLiteral("fusion")); }
QStyle* ours() { return new widgets::AppStyle(fusion()); }

// Each case runs under the application's style as the program has it and as
// Fusion alone; the application keeps Fusion afterwards.
class ProgramStyle : public ::testing::Test {
protected:
    // Runs after each test, whatever style it left installed, so the next one starts from Fusion.
    void TearDown() override { QApplication::setStyle(fusion()); }

    // The widget made under the given application style, shown and grabbed.
    static QImage drawn(const std::function<QWidget*()>& make, QStyle* style, QSize size)
    {
        // The style goes in before the widget is made, so the widget has never known another one.
        // The widget is deleted on return, before the next call replaces the style.
        QApplication::setStyle(style);
        std::unique_ptr<QWidget> w(make());
        w->resize(size);
        w->show();
        // Lets the pending layout and paint events run, so that the picture shows the finished
        // layout.
        QApplication::processEvents();
        return w->grab().toImage();
    }
};

// The box has no parent and belongs to the caller; drawn() puts it into a unique_ptr.
QGroupBox* group(const QString& title, bool checkable, bool flat, bool enabled)
{
    auto* box = new QGroupBox(title);
    box->setCheckable(checkable);
    box->setFlat(flat);
    box->setEnabled(enabled);
    auto* lay = new QVBoxLayout(box);
    lay->addWidget(new QLabel(QStringLiteral("电压")));
    return box;
}

}  // namespace

TEST_F(ProgramStyle, GroupBoxesLookAsUnderFusion)
{
    struct Case {
        const char* name;
        QString title;
        bool checkable, flat, enabled;
        QSize size;
    };
    // Title, check box, flat frame and disabled state each change what a group box paints, and the
    // last case is tried at a size hardly larger than the frame.
    const Case cases[] = {
        {"titled", QStringLiteral("发电机参数"), false, false, true, {200, 90}},
        {"untitled", QString(), false, false, true, {120, 60}},
        {"checkable untitled", QString(), true, false, true, {120, 60}},
        {"checkable titled", QStringLiteral("控制"), true, false, true, {150, 70}},
        {"flat", QStringLiteral("缩印"), false, true, true, {150, 70}},
        {"disabled", QStringLiteral("参数设置"), false, false, false, {150, 70}},
        {"small", QStringLiteral("x"), false, false, true, {12, 12}},
    };
    for (const Case& c : cases) {
        // Called once per style, so the two pictures come from two separate boxes built alike.
        const auto make = [&c] { return group(c.title, c.checkable, c.flat, c.enabled); };
        const QImage plain = drawn(make, fusion(), c.size);
        // Without this, a grab that failed under both styles would count as equal.
        EXPECT_FALSE(plain.isNull()) << c.name;
        EXPECT_TRUE(same_pixels(drawn(make, ours(), c.size), plain)) << c.name;
    }
}

TEST_F(ProgramStyle, ExtensionArrowsAndPaneButtonsAreFusionsIcons)
{
    // These two are never installed in the application, so the unique_ptrs may own them.
    const std::unique_ptr<QStyle> plain(fusion()), mine(ours());
    // Each twice: the second time comes from what the first one made.
    for (auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                      QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton, QStyle::SP_TitleBarNormalButton,
                      QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton}) {
        const QIcon fusion = plain->standardIcon(icon);
        const QIcon ours = mine->standardIcon(icon);
        // Two icons without any sizes would give equal empty pixmaps and prove nothing.
        ASSERT_FALSE(fusion.availableSizes().isEmpty()) << icon;
        EXPECT_EQ(ours.availableSizes(), fusion.availableSizes()) << icon;
        // The many sides make the icons scale as well as hand out the sizes they list. Should one
        // icon return a smaller pixmap than the other, same_pixels reports the sizes.
        for (int side : {5, 8, 10, 12, 16, 20, 24, 32, 48}) {
            for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                EXPECT_TRUE(same_pixels(ours.pixmap(QSize(side, side), mode).toImage(),
                                        fusion.pixmap(QSize(side, side), mode).toImage()))
                    << icon << " " << side << " " << mode;
            }
        }
    }
}

TEST_F(ProgramStyle, CrowdedMenuBarAndToolBarShowFusionsExtensionButtons)
{
    // At 160 x 120 neither the six menus nor the twelve buttons fit into one row, and that is what
    // brings up the extension buttons.
    const auto make = [] {
        auto* w = new QMainWindow;
        for (const char* name : {"文件", "编辑", "查看", "测试", "报表", "帮助"})
            w->menuBar()->addMenu(QString::fromUtf8(name));
        QToolBar* bar = w->addToolBar(QStringLiteral("tools"));
        for (int i = 0; i < 12; ++i)
            bar->addAction(QStringLiteral("按钮%1").arg(i));
        w->setCentralWidget(new QLabel(QStringLiteral("x")));
        return w;
    };
    const QImage plain = drawn(make, fusion(), {160, 120});
    EXPECT_TRUE(same_pixels(drawn(make, ours(), {160, 120}), plain));
}

TEST_F(ProgramStyle, RightToLeftArrowsAreLeftToFusion)
{
    const std::unique_ptr<QStyle> plain(fusion()), mine(ours());
    QStyleOption rtl;
    // The direction reaches the style through the option alone; the application's own layout
    // direction stays as it is.
    rtl.direction = Qt::RightToLeft;
    const QIcon fusion = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl);
    const QIcon ours = mine->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl);
    // Asked for at 16 x 10, so that a size that is not square is covered too.
    EXPECT_TRUE(same_pixels(ours.pixmap(16, 10).toImage(), fusion.pixmap(16, 10).toImage()));
}

TEST_F(ProgramStyle, GoesOverFusionOnly)
{
    // install_app_style() looks at the style in use: over Fusion it puts AppStyle with Fusion as
    // its base, any other style it is given here stays.
    QApplication::setStyle(fusion());
    widgets::install_app_style();
    auto* style = dynamic_cast<widgets::AppStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));

    // This deletes the AppStyle from above, so the pointer named style must not be used from here
    // on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    widgets::install_app_style();
    EXPECT_EQ(dynamic_cast<widgets::AppStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windows"));
}

// A window laid out again puts its panes in their places at once, without
// an animation per pane, and where Fusion's animation would have put them.
TEST_F(ProgramStyle, PanesTakeTheirPlacesAtOnceWhenTheWindowIsLaidOutAgain)
{
    // The first two panes share the left area and the third goes to the bottom, so a change of
    // size moves panes in both directions.
    const auto window = [] {
        auto* w = new QMainWindow;
        w->setCentralWidget(new QLabel(QStringLiteral("稳态数据")));
        for (int i = 0; i < 3; ++i) {
            auto* d = new QDockWidget(QStringLiteral("窗格%1").arg(i + 1), w);
            d->setWidget(new QLabel(QStringLiteral("内容%1").arg(i + 1)));
            w->addDockWidget(i == 2 ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea, d);
        }
        return w;
    };
    std::vector<QRect> placed[2];
    int animations[2] = {};
    // Both styles are handed to the application in turn and belong to it from then on. Each window
    // is gone before the next style replaces its own.
    QStyle* styles[2] = {fusion(), ours()};
    for (int k = 0; k < 2; ++k) {
        QApplication::setStyle(styles[k]);
        std::unique_ptr<QMainWindow> w(window());
        w->resize(600, 400);
        w->show();
        QApplication::processEvents();
        // The panes already have places from the first layout; growing from 600 x 400 to 800 x 500
        // is what makes them move.
        w->resize(800, 500);
        // Only the layout requests are delivered here. The animations a new layout starts are
        // still children of the window when the next line counts them; a full round of events
        // could have finished some.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        animations[k] = int(w->findChildren<QPropertyAnimation*>().size());
        QApplication::processEvents();
        // Both windows are built in the same order, so findChildren lists the panes alike and the
        // two lists can be compared place by place.
        for (QDockWidget* d : w->findChildren<QDockWidget*>()) placed[k].push_back(d->geometry());
    }
    // Shows that the resize does start animations under Fusion; otherwise the 0 for the program's
    // style would mean nothing.
    EXPECT_GT(animations[0], 0);  // what Fusion alone does
    EXPECT_EQ(animations[1], 0);
    EXPECT_EQ(placed[1], placed[0]);
}
