#pragma once
// One drawing surface of the navigation bar. It keeps an image of what was
// drawn on it (shown on every repaint) and an overlay for passing looks (the
// node underline) that a clear or a repaint from the kept image removes.
#include <QImage>
#include <QWidget>

class NavigationMenu;

class MenuSurface : public QWidget {
    Q_OBJECT
public:
    MenuSurface(NavigationMenu* menu, QWidget* parent, const QString& name);

    // Both images follow the surface's size (also while it is hidden).
    QImage& kept();
    QImage& overlay();
    // Fills the kept image white and drops the overlay.
    void clear();
    // Shows the kept image (the overlay goes).
    void show_kept();
    void clear_overlay();
    bool has_overlay() const { return overlay_on_; }
    void set_overlay_on() { overlay_on_ = true; update(); }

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
};
