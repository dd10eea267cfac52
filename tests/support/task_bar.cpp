/*
 * Puts a dock window along the bottom of the X screen and waits until the window manager takes its
 * height out of the free area. The constructor creates the window, sets its type and struts and
 * maps it; reserved() then polls Qt's available geometry, and the destructor removes the window. A
 * window_ of 0 means that no panel was made, which the other two take as nothing to do.
 */
#include "support/task_bar.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace testing_support {
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create the atom if it does not exist yet. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : XCB_ATOM_NONE;
}

}  // namespace

TaskBar::TaskBar(int height) : height_(height)
{
    xcb_connection_t* c = connection();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!c || !screen)
        return;
    const xcb_screen_t* xs = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = xs->width_in_pixels, h = xs->height_in_pixels;
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {xs->white_pixel};
    // The origin is the top left, so on a screen 1080 high a panel of 32 starts at y 1048.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, xs->root, 0, std::int16_t(h - height_),
                      std::uint16_t(w), std::uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      xs->root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    // left, right, top, bottom, then the start and end of each edge's span.
    const std::uint32_t strut[12] = {0, 0, 0, std::uint32_t(height_), 0, 0, 0, 0, 0, 0, 0,
                                     std::uint32_t(w - 1)};
    // The last two values are the bottom edge's span, both ends included: 0 to 1919 on a screen
    // 1920 wide.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // The older property has just the four widths, which are the first four values of the same
    // array.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut);
    // Mapped after the properties are set, so that the window manager finds them when it first
    // handles the window.
    xcb_map_window(c, window_);
    // xcb buffers requests; without the flush the panel might not appear while the test waits for
    // it.
    xcb_flush(c);
}

TaskBar::~TaskBar()
{
    // The connection is asked for again, since the application may have gone before the panel.
    if (xcb_connection_t* c = connection(); c && window_) {
        xcb_destroy_window(c, window_);
        xcb_flush(c);
    }
}

::testing::AssertionResult TaskBar::reserved(int limit_ms) const
{
    if (!window_)
        return ::testing::AssertionSuccess();  // no X11: no panel
    QScreen* screen = QGuiApplication::primaryScreen();
    const QDeadlineTimer deadline(limit_ms);
    for (;;) {
        const QRect area = screen->availableGeometry();
        // With a screen 1080 high and a panel of 32, a free height of 1048 or less passes.
        if (area.height() <= screen->geometry().height() - height_)
            return ::testing::AssertionSuccess();
        if (deadline.hasExpired())
            return ::testing::AssertionFailure()
                   << "the window manager left the panel in the free area: " << area.height() << " of "
                   << screen->geometry().height() << " high";
        // The manager's new work area reaches Qt as a property change.
        QEventLoop loop;
        // A loop that runs for 10 ms lets Qt take in the change; sleeping instead would leave the
        // geometry as it was.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace testing_support
