#pragma once
// A scroll area for the body of a window that can be taller (or wider) than
// a small screen: it asks for its content's whole size, so that the window
// opens showing everything where the screen has the room, and scrolls the
// content where the window is made smaller than that (the window keeper
// fits a window to the screen's free area, a user may shrink it). What
// stays outside it (a window's buttons) is always in view.
#include <QScrollArea>

class FitScrollArea : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // As narrow as the content can be beside the vertical scroll bar (it
    // scrolls up and down, not sideways), and a few lines high.
    QSize minimumSizeHint() const override;

protected:
    // The content's hints change as it is filled: the window is told.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int bar_room() const;
};
