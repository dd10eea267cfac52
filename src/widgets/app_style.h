#pragma once
// The program's style: the desktop's Fusion, drawing exactly what Fusion
// draws, with the few pictures Fusion reads from Qt's resources at every
// start (the menu bar's and tool bar's extension arrows, the group box
// frame) read as the PNGs they are. Qt's own reading of those files asks
// every image-format plug-in first whether it reads PNG, which loads them
// all (and the libraries they use) before the window shows; pictures the
// user opens later still go through the plug-ins as before.
#include <QPixmap>
#include <QProxyStyle>

namespace widgets {

class AppStyle final : public QProxyStyle {
public:
    explicit AppStyle(QStyle* fusion);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // No widget animations: the panes take their places at once when the
    // window is laid out again (a start lays it out several times, and
    // Fusion animated each pane each time, if only for zero milliseconds).
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;

private:
    mutable QPixmap group_frame_;
    mutable QIcon extension_[2];  // horizontal, vertical
    // The panes' title-bar buttons: fixed pictures Fusion makes afresh
    // from their text form each time a pane asks (twice per pane at start).
    mutable QIcon pane_button_[3];  // close, restore, minimise
};

// Puts AppStyle over the application's style when that is Fusion (the
// style Qt gives the program where the desktop names none); any other
// style is left as it is. Call once, after the QApplication is made.
void install_app_style();

// A PNG of Qt's or the program's resources, read by Qt's built-in reader
// only.
QImage read_png(const QString& path);

}  // namespace widgets
