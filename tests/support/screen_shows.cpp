/*
 * Compares a widget's pixels on the screen with a fresh drawing of the same part, and repeats
 * until the two are equal or the limit passes. The visible part is worked out once, before the
 * loop, so the window must stay where it is meanwhile. On failure the last pair of pictures is
 * saved in the temporary folder and named in the message.
 */
#include "support/screen_shows.h"

#include "support/fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace testing_support {

::testing::AssertionResult screen_shows_as_drawn(QWidget* w, int limit_ms)
{
    if (!w || !w->isVisible()) return ::testing::AssertionFailure() << "the widget is not shown";
    QWidget* top = w->window();
    QScreen* screen = top->screen();
    // The widget's rectangle in its window, as far as it lies on the screen.
    const QRect in_window(w->mapTo(top, QPoint(0, 0)), w->size());
    // A widget 100 wide that starts 10 left of the screen keeps the 90 columns that show.
    const QRect on_screen = QRect(top->mapToGlobal(in_window.topLeft()), in_window.size()) & screen->geometry();
    if (on_screen.isEmpty()) return ::testing::AssertionFailure() << "the widget is off the screen";
    const QRect part(top->mapFromGlobal(on_screen.topLeft()), on_screen.size());
    QImage shown, drawn;
    QDeadlineTimer limit(limit_ms);
    for (;;) {
        // Both pictures get the same pixel format, so that the comparison is about colours and not
        // about how each was stored.
        shown = screen->grabWindow(top->winId(), part.x(), part.y(), part.width(), part.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        drawn = w->grab(QRect(w->mapFrom(top, part.topLeft()), part.size()))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        if (shown == drawn) return ::testing::AssertionSuccess();
        // Checked after the comparison, so even a limit of 0 compares once.
        if (limit.hasExpired()) break;
        pump(20);
    }
    const QString base = QDir::temp().filePath(w->objectName().isEmpty() ? QStringLiteral("widget") : w->objectName());
    shown.save(base + QStringLiteral("_shown.png"));
    drawn.save(base + QStringLiteral("_drawn.png"));
    return ::testing::AssertionFailure() << "the screen shows " << qPrintable(base) << "_shown.png, the widget draws "
                                         << qPrintable(base) << "_drawn.png";
}

}  // namespace testing_support
