#pragma once
// Keeps the program's windows on the screen. A window larger than the
// screen's free area is made to fit (as far as its minimum size allows), one
// that would lie partly off the screen is moved onto it, a window shown for
// the first time without a place of its own opens centred on the window
// that owns it (or on the screen), and a dialog without a place of its own
// opens so every time it is shown. The window manager's frame is counted,
// with margins read while it is still being built left out.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace placement {

// The frame rectangle (window plus frame margins) a window is to take:
// `wanted` is its frame as it stands, `minimum` its smallest frame size,
// `centre_on` the frame to centre on when `centre` is set, `screen` the free
// area of its screen.
QRect on_screen(QRect wanted, QSize minimum, bool centre, QRect centre_on, QRect screen);

// The size a main window opens with: its design size, shrunk to the free
// area of the screen less the frame.
QSize opening_size(QSize design, QRect screen, QMargins frame);

// The frame margins the window manager gives (those of a shown window of the
// program; an estimate until one is shown).
QMargins frame_margins(const QWidget* like);

// Asks the keeper to centre w on its screen's free area, rather than on the
// window that owns it, when w is first shown.
void centre_on_screen(QWidget* w);

// Installed on the application: applies on_screen to every normal or dialog
// window as it is shown, and when a modal dialog closes makes the window it
// belongs to the active one again (so that this window, not the main window,
// is in front and takes the next click).
class Keeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
    static void place(QWidget* w);
    static void give_back(QWidget* dialog);
    // A dialog the keeper centred goes back to having no place of its own
    // once hidden, so that it is centred again at its next showing.
    static void forget_place(QWidget* dialog);
};

}  // namespace placement
