#include "widgets/window_placement.h"

#include "widgets/window_stacking.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace placement {

QRect on_screen(QRect wanted, QSize minimum, bool centre, QRect centre_on, QRect screen)
{
    QRect r = wanted;
    r.setWidth(qMax(minimum.width(), qMin(r.width(), screen.width())));
    r.setHeight(qMax(minimum.height(), qMin(r.height(), screen.height())));
    if (centre)
        r.moveCenter(centre_on.center());
    // Right and bottom first, so that a window larger than the screen keeps
    // its top left corner (title bar, menus) on it.
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

QSize opening_size(QSize design, QRect screen, QMargins frame)
{
    return {qMin(design.width(), screen.width() - frame.left() - frame.right()),
            qMin(design.height(), screen.height() - frame.top() - frame.bottom())};
}

QMargins frame_margins(const QWidget* like)
{
    auto margins_of = [](const QWidget* w) -> QMargins {
        // A maximised window's frame has no borders and maybe a lower
        // title bar than the frame a window being placed gets.
        if (!w || !w->isVisible() || !w->windowHandle() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return {};
        // Read while the window manager is still building a frame, the
        // margins can come out negative (a frame yet smaller than the
        // window): they are not known then.
        const QMargins m = w->windowHandle()->frameMargins();
        return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ? QMargins() : m;
    };
    QMargins m = margins_of(like ? like->window() : nullptr);
    if (m.isNull())
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->windowType() == Qt::Window && !(m = margins_of(w)).isNull())
                break;
    // A title bar and thin borders, until the window manager has said.
    return m.isNull() ? QMargins(4, 30, 4, 4) : m;
}

namespace {
// Dynamic properties the keeper keeps on the windows it places.
constexpr char k_on_screen[] = "placement_centre_on_screen";
constexpr char k_centred[] = "placement_centred";
}  // namespace

void centre_on_screen(QWidget* w) { w->setProperty(k_on_screen, true); }

void Keeper::place(QWidget* w)
{
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    // The window's layouts settle first, inner ones before outer ones: a
    // part whose size hint changed as the window was filled would grow the
    // window only once it is on the screen, and a window manager may move
    // a window that grows as it is being mapped (to the screen's corner).
    for (int pass = 0; pass < 2; ++pass) {
        const QList<QWidget*> parts = w->findChildren<QWidget*>();
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
    }
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A borderless window has no frame of the window manager's.
    const QMargins m = w->windowFlags() & Qt::FramelessWindowHint ? QMargins()
                                                                 : frame_margins(owner ? owner : w);
    const QRect area = screen->availableGeometry();
    const bool on_screen_asked = w->property(k_on_screen).toBool();
    // Nobody placed it: a dialog is centred on its owner at every showing,
    // a plain window at its first, and the keeper does it rather than Qt,
    // whose centring goes by the frame Qt has of the owner, which can hold
    // margins read while the window manager was still building that frame.
    const bool unplaced = !w->testAttribute(Qt::WA_Moved);
    const bool centre = unplaced && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
    const QRect owner_frame = owner && owner->isVisible() && !on_screen_asked
                                  ? owner->geometry().marginsAdded(frame_margins(owner))
                                  : area;
    const QRect frame = w->geometry().marginsAdded(m);
    const QSize min_frame = w->minimumSize().grownBy(m);
    const QRect r = on_screen(frame, min_frame, centre, owner_frame, area);
    const QSize size = r.marginsRemoved(m).size();
    if (size != w->size())
        w->resize(size);
    // A window of its own that nobody placed is left where the window
    // manager puts it: it knows its frame, which Qt learns only later.
    if (!owner && unplaced && !on_screen_asked)
        return;
    // move() places the frame as far as Qt knows it: on a window that was
    // never on the screen it knows none yet and places the client area, so
    // the frame would lie a title bar higher than meant.
    const QPoint known_frame = w->geometry().topLeft() - w->frameGeometry().topLeft();
    const QPoint client = r.topLeft() + QPoint(m.left(), m.top());
    if (r.topLeft() != frame.topLeft() || centre)
        w->move(client - known_frame);
    // The move marks the dialog as placed, so that Qt does not centre it
    // again as it shows; it is unmarked once hidden (forget_place).
    if (centre && w->windowType() == Qt::Dialog)
        w->setProperty(k_centred, true);
}

void Keeper::forget_place(QWidget* dialog)
{
    if (!dialog->property(k_centred).toBool())
        return;
    dialog->setProperty(k_centred, QVariant());
    dialog->setAttribute(Qt::WA_Moved, false);
}

void Keeper::give_back(QWidget* dialog)
{
    // The window system may hand the focus to any window when a dialog
    // closes; the one that opened it is where the user goes on.
    // Activated, not raised: the window manager brings it to the front with
    // the windows it owns above it, where a raise would put an owner over
    // them.
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || owner->isMinimized())
        return;
    owner->activateWindow();
}

bool Keeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->windowModality() != Qt::NonModal)
            give_back(w);
        if (w->isWindow() && !event->spontaneous())
            forget_place(w);
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            place(w);
        // A window of the program's own stays in front of its owner, as a
        // dialog does, and does not go behind it at the owner's next click.
        // Told once it is mapped: the show itself clears what Qt does not
        // set for such a window.
        if (w->isWindow() && type == Qt::Window && w->parentWidget())
            QMetaObject::invokeMethod(
                w, [w] { window_stacking::keep_above_owner(w); }, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace placement
