#pragma once
// One panel of a status bar: a line of text, drawn as a QLabel draws it,
// that a new text repaints without laying the window out again. A QLabel
// asks for a new layout at every new text, and in a status bar that layout
// runs up through the main window and all its docks; status texts change
// several times a second while the meter is polled. A panel asks at once
// only when the new text changes where the panels lie: when its width
// follows its text (a panel without stretch, or a bar too narrow for the
// texts) or when the text is, or was, too wide for the share its stretch
// gives it. Otherwise its new size is told when the bar is next laid out
// for any other reason, so that the layout always reckons with the texts
// shown.
#include "widgets/picture_cache.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <array>

class StatusPanel : public QWidget {
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize hint_for(const QString& text) const;
    void watch_parent();
    QString text_;
    // The last texts shown, and their sizes: a poll comes back to the same
    // few every second.
    PictureCache looks_{4};
    struct Measured {
        QString text;
        QSize hint;
    };
    mutable std::array<Measured, 4> measured_;
    mutable std::size_t next_measured_ = 0;
    mutable int laid_out_width_ = -1;  // the width of the hint the layout last read
    bool untold_ = false;              // the text changed and the layout was not told
};
