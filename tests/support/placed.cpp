/*
 * Decides whether a window has come to rest by asking the X server over Qt's own connection and
 * comparing its answer with Qt's. server_place() collects the server's view in device pixels, and
 * missing() turns it into the first obstacle found, as text, or an empty string. placed_now() asks
 * once, while placed() asks again between turns of the event loop until its limit.
 * frame_on_screen() uses the same view but converts it back to Qt's units.
 */
#include "support/placed.h"

#include "support/settle.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {
namespace {

// xcb hands out replies allocated with malloc that the caller must free, so this deleter covers
// the early returns too.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null when there is no application or Qt does not run on X11; callers then rely on Qt alone.
xcb_connection_t* x11_connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Where the X server has a window and the window manager's frame around it,
// in the server's pixels.
struct ServerPlace {
    bool viewable = false;
    bool managed = false;  // not a window that bypasses the manager
    QRect client;
    std::optional<QRect> frame;  // the top window below the root holding it
};

// Each reply is waited for in turn, and the window may vanish between two of them. Any null reply
// therefore gives nullopt rather than a half-filled place.
std::optional<ServerPlace> server_place(xcb_connection_t* c, xcb_window_t id)
{
    const Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    const Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    if (!attrs || !geo || !tree)
        return std::nullopt;
    // The geometry's own x and y are relative to the parent, which is the frame once the window is
    // framed, so the window's corner is translated to root coordinates.
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, tree->root, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    ServerPlace p;
    p.viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    p.managed = !attrs->override_redirect;
    p.client = QRect(at->dst_x, at->dst_y, geo->width, geo->height);
    // Climbs until the parent is the root. For a window in a frame in the root, top ends as the
    // frame; for a window directly under the root, top stays id and no frame is recorded.
    xcb_window_t top = id;
    for (xcb_window_t parent = tree->parent; parent != tree->root && parent != XCB_WINDOW_NONE;) {
        top = parent;
        const Reply<xcb_query_tree_reply_t> up(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        if (!up)
            return std::nullopt;
        parent = up->parent;
    }
    if (top != id) {
        const Reply<xcb_get_geometry_reply_t> fg(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (!fg)
            return std::nullopt;
        // X11 sizes leave out the border, so it is added on both sides: a width of 800 with a
        // border of 1 gives 802.
        const int border = fg->border_width;
        p.frame = QRect(fg->x, fg->y, fg->width + 2 * border, fg->height + 2 * border);
    }
    return p;
}

QRect scaled(QRect r, qreal by)
{
    const auto px = [by](int v) { return int(std::lround(v * by)); };
    return {px(r.x()), px(r.y()), px(r.width()), px(r.height())};
}

std::string text(QRect r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

// What still keeps w from standing where the window manager put it; empty
// once nothing does.
std::string missing(const QWidget* w)
{
    if (!w || !w->isVisible() || !w->windowHandle())
        return "the window is not shown";
    xcb_connection_t* c = x11_connection();
    // With no X server to ask, being shown is enough.
    if (!c)
        return {};
    QWindow* win = w->windowHandle();
    if (!win->isExposed())
        return "the window is not exposed yet";
    const std::optional<ServerPlace> p = server_place(c, static_cast<xcb_window_t>(win->winId()));
    if (!p)
        return "the window is gone";
    if (!p->viewable)
        return "the window is not mapped";
    // A window that bypasses the manager never gets a frame, so waiting for one would run into the
    // limit.
    if (p->managed) {
        if (!p->frame)
            return "the window manager has not framed the window";
        // The manager makes its frame small and grows it round the window.
        if (!p->frame->contains(p->client))
            return "the window manager's frame " + text(*p->frame) + " does not hold the window yet";
    }
    // Qt's geometry leaves out the frame and is in logical pixels: at a ratio of 2, a width of 400
    // must match 800 on the server.
    const QRect qt = scaled(w->geometry(), win->devicePixelRatio());
    if (qt != p->client)
        return "Qt has the window at " + text(qt) + ", the X server at " + text(p->client);
    return {};
}

}  // namespace

bool placed_now(const QWidget* w) { return missing(w).empty(); }

::testing::AssertionResult placed(const QWidget* w, int limit_ms)
{
    const QDeadlineTimer deadline(limit_ms);
    std::string why;
    for (;;) {
        // At least 1 ms is passed even when the time is up, and a failure to settle is returned as
        // it stands.
        if (auto s = settled(int(std::max<qint64>(1, deadline.remainingTime()))); !s)
            return s;
        why = missing(w);
        if (why.empty())
            return ::testing::AssertionSuccess();
        // Tested after the look at the window, so one that got into place just as the time ran out
        // still passes.
        if (deadline.hasExpired())
            break;
        // The window manager's doings reach Qt as X events: wait for them.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ::testing::AssertionFailure() << "not placed after " << limit_ms << " ms: " << why;
}

// w must not be null. Qt's own frame is the fallback whenever the server cannot be asked, the
// window is gone or it has no frame around it.
QRect frame_on_screen(const QWidget* w)
{
    xcb_connection_t* c = x11_connection();
    if (!c || !w->windowHandle())
        return w->frameGeometry();
    const std::optional<ServerPlace> p = server_place(c, static_cast<xcb_window_t>(w->windowHandle()->winId()));
    if (!p || !p->frame)
        return w->frameGeometry();
    return scaled(*p->frame, 1.0 / w->windowHandle()->devicePixelRatio());
}

}  // namespace testing_support
