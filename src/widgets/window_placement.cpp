#include "widgets/window_placement.h"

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
        if (!w || !w->isVisible() || !w->windowHandle())
            return {};
        return w->windowHandle()->frameMargins();
    };
    QMargins m = margins_of(like ? like->window() : nullptr);
    if (m.isNull())
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->windowType() == Qt::Window && !(m = margins_of(w)).isNull())
                break;
    // A title bar and thin borders, until the window manager has said.
    return m.isNull() ? QMargins(4, 30, 4, 4) : m;
}

void Keeper::place(QWidget* w)
{
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins m = frame_margins(owner ? owner : w);
    const QRect area = screen->availableGeometry();
    // Dialogs are centred by Qt itself; a plain window that nobody placed
    // opens centred on its owner.
    const bool centre = !w->testAttribute(Qt::WA_Moved) && w->windowType() == Qt::Window;
    const QRect owner_frame = owner && owner->isVisible() ? owner->frameGeometry() : area;
    const QRect frame = w->geometry().marginsAdded(m);
    const QSize min_frame = w->minimumSize().grownBy(m);
    const QRect r = on_screen(frame, min_frame, centre, owner_frame, area);
    const QSize size = r.marginsRemoved(m).size();
    if (size != w->size())
        w->resize(size);
    // A window's position is that of its frame.
    if (r.topLeft() != frame.topLeft() || centre)
        w->move(r.topLeft());
}

bool Keeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            place(w);
    }
    return false;
}

}  // namespace placement
