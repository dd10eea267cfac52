/*
 * Makes a left click through the X server's XTEST extension and waits for the target widget to get
 * the release. real_click looks up Qt's X connection, queues motion, press and release through
 * fake(), then does one round trip so that the server has taken them. After that it pumps events
 * until a Releases filter on the target sees a release, the target is destroyed or the time runs
 * out. Without an X connection, XTEST or a target it returns false before sending anything.
 */
#include "support/real_click.h"

#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testing_support {
namespace {

xcb_connection_t* x_connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands out replies allocated with malloc, so they are released with free, not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

// The XTEST extension's FakeInput request, as its protocol lays it out
// (36 bytes; the extension's opcode and the length are filled in by xcb).
struct FakeInput {
    std::uint8_t major_opcode = 0, minor_opcode = 0;
    std::uint16_t length = 0;
    std::uint8_t type = 0, detail = 0;
    std::uint8_t pad0[2] = {};
    std::uint32_t time = 0;  // 0: at once
    xcb_window_t root = 0;
    std::uint8_t pad1[8] = {};
    std::int16_t root_x = 0, root_y = 0;
    std::uint8_t pad2[7] = {};
    std::uint8_t device = 0;
};
static_assert(sizeof(FakeInput) == 36);

xcb_extension_t k_xtest = {"XTEST", 0};
constexpr std::uint8_t k_fake_input = 2;

bool have_xtest(xcb_connection_t* c)
{
    // xcb keeps this data in the connection's own cache, so it must not be freed. The first call
    // for an extension may wait for the server.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &k_xtest);
    return ext && ext->present;
}

void fake(xcb_connection_t* c, std::uint8_t type, std::uint8_t detail, xcb_window_t root, QPoint at)
{
    // Two parts (the request and its padding), the extension whose opcode xcb looks up, the minor
    // opcode, and 1 for a request without a reply.
    static const xcb_protocol_request_t request = {2, &k_xtest, k_fake_input, 1};
    FakeInput in;
    in.type = type;
    in.detail = detail;
    in.root = root;
    in.root_x = static_cast<std::int16_t>(at.x());
    in.root_y = static_cast<std::int16_t>(at.y());
    // xcb_send_request uses the two entries before the vector it is given, so the real parts start
    // at index 2.
    iovec parts[4];
    parts[2].iov_base = &in;
    parts[2].iov_len = sizeof(in);
    parts[3].iov_base = nullptr;
    // Pads the request to a multiple of four bytes: for 36 bytes, -36 & 3 is 0.
    parts[3].iov_len = (-parts[2].iov_len) & 3;
    xcb_send_request(c, 0, parts + 2, &request);
}

// Notes the target's button releases.
class Releases : public QObject {
public:
    bool released = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) released = true;
        // False lets the release go on to the widget, so the click still does its work.
        return false;
    }
};

}  // namespace

bool real_clicks()
{
    xcb_connection_t* c = x_connection();
    return c && have_xtest(c);
}

bool real_click(QWidget* target, QPoint at, int limit_ms)
{
    xcb_connection_t* c = x_connection();
    if (!c || !have_xtest(c) || !target)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    const QPoint global = target->mapToGlobal(at);
    Releases seen;
    // Handling the click may delete the target, so the loop and the clean-up check this pointer
    // first.
    const QPointer<QWidget> t(target);
    target->installEventFilter(&seen);
    // For a motion, detail 0 means that the coordinates are absolute.
    fake(c, XCB_MOTION_NOTIFY, 0, screen->root, global);
    fake(c, XCB_BUTTON_PRESS, 1, screen->root, global);
    fake(c, XCB_BUTTON_RELEASE, 1, screen->root, global);
    // Once the server has taken the three, what follows is the window
    // manager's and the program's.
    std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QElapsedTimer waited;
    waited.start();
    while (t && !seen.released && waited.elapsed() < limit_ms)
        pump(5);
    if (t)
        t->removeEventFilter(&seen);
    // The flag lives in the filter, not in the target, so a click whose release deletes its widget
    // still counts.
    return seen.released;
}

}  // namespace testing_support
