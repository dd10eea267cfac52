/*
 * Reads and sets the stacking of top-level windows on X11, through the xcb connection that Qt
 * holds. One part fetches the window manager's list of windows and sorts widgets by it; the other
 * writes the transient-for property, which asks the manager to keep one window above another.
 * Nothing is remembered between calls: the connection is looked up afresh, and without one the
 * list comes back empty and the property writes do nothing.
 */
#include "widgets/window_stacking.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace window_stacking {
namespace {

// How many owning windows stand above w.
int owner_depth(const QWidget* w)
{
    // w itself is not counted and plain widgets on the way up are skipped: a main window gives 0,
    // its dialog 1, a box opened from that dialog 2.
    int depth = 0;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow())
            ++depth;
    return depth;
}

// xcb hands out replies allocated with malloc and leaves them to the caller, so they need free
// rather than delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

std::vector<WId> system_order()
{
    std::vector<WId> out;
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return out;
    static const char name[] = "_NET_CLIENT_LIST_STACKING";
    // The 1 asks for the atom only if it already exists; where no client has ever named it the
    // reply holds XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || !screen)
        return out;
    // The length counts 32-bit units, so up to 65536 ids are read. A property that is not set
    // comes back with format 0, which the check below turns into an empty result.
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> list(xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (!list || list->format != 32)
        return out;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // The value length is in bytes: 12 bytes are 3 ids. The ids lie inside the reply, so they are
    // copied out before it is freed.
    const int n = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
    out.assign(ids, ids + n);
#endif
    return out;
}

void keep_above_owner(QWidget* w)
{
#if QT_CONFIG(xcb)
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // Both handles are checked before winId() is called, since winId() would create a native
    // window for a widget that has none.
    if (!owner || !c || !w->windowHandle() || !owner->windowHandle())
        return;
    const auto id = static_cast<xcb_window_t>(w->winId());
    const auto owner_id = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &owner_id);
    // xcb only queues the request; without the flush it could sit in the buffer until something
    // else is sent.
    xcb_flush(c);
#else
    Q_UNUSED(w);
#endif
}

void keep_above_program(QWidget* w)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !w->windowHandle())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    const auto id = static_cast<xcb_window_t>(w->winId());
    const xcb_window_t group = screen->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &group);
    xcb_flush(c);
#else
    Q_UNUSED(w);
#endif
}

QList<QWidget*> arrange(QList<QWidget*> windows, const std::vector<WId>& system, const QWidget* active)
{
    // Without the manager's word: owned windows above their owner, pop-ups
    // above everything.
    std::stable_sort(windows.begin(), windows.end(), [active](const QWidget* a, const QWidget* b) {
        // When just one of the two is a pop-up, a sorts below b exactly if b is the pop-up.
        const bool pa = a->windowType() == Qt::Popup, pb = b->windowType() == Qt::Popup;
        if (pa != pb)
            return pb;
        const int da = owner_depth(a), db = owner_depth(b);
        if (da != db)
            return da < db;
        // Windows equal in all this keep the order they came in, as the sort is stable.
        return a != active && b == active;
    });
    if (system.empty())
        return windows;
    // The managed windows as the manager stacks them; those it does not
    // manage (pop-up menus) lie above them all.
    const auto place = [&system](const QWidget* w) {
        // A window not found gets the list's size, one past the last place: 5 in a list of 5.
        // Several such windows tie, and the stable sort leaves them as the first sort ordered
        // them.
        return std::find(system.begin(), system.end(), w->winId()) - system.begin();
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const QWidget* a, const QWidget* b) { return place(a) < place(b); });
    return windows;
}

}  // namespace window_stacking
