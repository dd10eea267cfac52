// The main window's title bar: only "退出" ends the program, so the title bar
// offers no close box. Also run under a real window manager
// (WindowManager.TitleBar in CTest), where the window's Motif hints are read
// back as the manager reads them.
#include "records/install.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

class MainWindowFrame : public HomeTest {};

namespace {
// The functions the Motif hints of an X11 window allow, as its window
// manager reads them; none off X11 or without the hints.
std::optional<std::uint32_t> x11_motif_functions(WId id)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    testing_support::pump(50);
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(id), atom->atom, atom->atom, 0, 5), nullptr);
    std::free(atom);
    std::optional<std::uint32_t> out;
    constexpr std::uint32_t hints_functions = 1u << 0;
    if (prop && prop->format == 32 && xcb_get_property_value_length(prop) >= 8) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(prop));
        out = v[0] & hints_functions ? v[1] : 0xffffffffu;
    }
    std::free(prop);
    return out;
}
}  // namespace

// Only "退出" ends the program: the title bar offers no close box (window
// managers that follow the window's hints leave it out), and a close from
// the window system is ignored.
TEST_F(MainWindowFrame, TheTitleBarOffersNoCloseBox)
{
    MainWindow w;
    records::install(w);
    bool quit = false;
    w.on_quit = [&] { quit = true; };
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    w.show();
    ASSERT_NE(w.windowHandle(), nullptr);
    for (const Qt::WindowFlags flags : {w.windowFlags(), w.windowHandle()->flags()}) {
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_EQ(flags & Qt::WindowMinMaxButtonsHint, Qt::WindowMinMaxButtonsHint);
    }
    // On X11 the window manager is told so: the Motif hints of the window
    // allow moving, sizing, minimising and maximising, not closing.
    if (const std::optional<std::uint32_t> functions = x11_motif_functions(w.winId())) {
        constexpr std::uint32_t move = 1u << 2, resize = 1u << 1, minimise = 1u << 3,
                                maximise = 1u << 4, close = 1u << 5;
        EXPECT_EQ(*functions, move | resize | minimise | maximise) << "close " << bool(*functions & close);
    }
    QCloseEvent close;
    QCoreApplication::sendEvent(&w, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(quit);
}
