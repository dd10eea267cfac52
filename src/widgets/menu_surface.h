#pragma once
// One drawing surface of the navigation bar. It keeps an image of what was
// drawn on it (shown on every repaint) and an overlay for passing looks (the
// node underline) that a clear or a repaint from the kept image removes.
// A surface marked stale has the bar draw its kept image afresh just before
// it is next painted or drawn on, so that the several layouts of one setting
// up draw its rows once.
#include <QImage>
#include <QWidget>

class NavigationMenu;

class MenuSurface : public QWidget {
    Q_OBJECT
public:
    MenuSurface(NavigationMenu* menu, QWidget* parent, const QString& name);

    // Both images follow the surface's size (also while it is hidden).
    // The kept image of a stale surface is drawn afresh first.
    QImage& kept();
    QImage& overlay();
    // Fills the kept image white and drops the overlay.
    void clear();
    // Shows the kept image (the overlay goes).
    void show_kept();
    void clear_overlay();
    bool has_overlay() const { return overlay_on_; }
    void set_overlay_on() { overlay_on_ = true; update(); }
    void set_stale();
    bool stale() const { return stale_; }
    // A surface drawn on before the window takes its size keeps room for
    // this width from the start (see kept()).
    void keep_room_for(int width) { room_w_ = width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    NavigationMenu* menu_;
    QImage kept_;
    QImage overlay_;
    bool overlay_on_ = false;
    bool stale_ = false;
    bool redrawing_ = false; // drawing afresh, maybe inside a paint: no update()
    int room_w_ = 1;
};
