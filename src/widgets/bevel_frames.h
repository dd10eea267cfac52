#pragma once
// Bevel rings that stay on the surface that holds a control: the surface
// draws them again, under its children, whenever it paints, so a frame drawn
// once does not vanish at the next repaint.
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

class BevelFrames : public QObject {
    Q_OBJECT
public:
    // The frames kept on container, made on first use.
    static BevelFrames& on(QWidget* container);

    // Draws the rings of draw_3d_frame around ctl (a child of the container)
    // and keeps them; the same frame drawn again is kept once.
    void draw(QWidget* ctl, int width, int style = 0, int many = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BevelFrames(QWidget* container);
    struct Frame {
        QPointer<QWidget> ctl;
        int width, style, many;
    };
    QWidget* container_;
    std::vector<Frame> frames_;
};

// Draws and keeps a bevel frame around ctl on the widget that holds it.
void keep_3d_frame(QWidget* ctl, int width, int style = 0, int many = 0);
