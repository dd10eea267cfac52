#pragma once
// The two scroll bars of one window (bar 0 horizontal, bar 1 vertical) with
// the properties of a scroll bar control. Positions live here (range, page,
// position); the window shows them as QScrollBars along its right and bottom
// edges, and their arrow, page, drag and the window's wheel requests come
// back through scroll_request() and wheel(), so code and pointer agree.
#include <QObject>
#include <QPointer>
#include <array>

class QScrollBar;
class QWidget;

class FlatScrollBars : public QObject {
    Q_OBJECT
public:
    explicit FlatScrollBars(QObject* parent = nullptr);
    ~FlatScrollBars() override;

    // Binds the bars to a window (a second call releases the former one).
    void Create(QWidget* window);
    QWidget* window() const { return window_; }

    bool Visible(int bar) const { return at(bar).visible; }
    void SetVisible(int bar, bool state);
    int Orientation() const { return orientation_; } // 0 horizontal, 1 vertical, 2 both
    void SetOrientation(int orientation);
    int Style() const { return style_; } // 0 regular, 2 flat
    void SetStyle(int style);
    int SmallChange(int bar) const { return at(bar).small_change; }
    void SetSmallChange(int bar, int change) { at(bar).small_change = change; }
    bool Enabled(int bar) const { return at(bar).enabled; }
    void SetEnabled(int bar, bool on);
    int Min(int bar) const { return at(bar).n_min; }
    int Max(int bar) const { return at(bar).n_max - at(bar).n_page; }
    int Value(int bar) const { return at(bar).n_pos; }
    int LargeChange(int bar) const { return at(bar).n_page; }
    void SetMin(int bar, int value);
    void SetMax(int bar, int value);
    void SetValue(int bar, int value);
    void SetLargeChange(int bar, int value);
    bool CanBeFlat() const { return true; }

    // Requests of the window: 0 line up, 1 line down, 2 page up, 3 page down,
    // 4 thumb position, 5 thumb track (to track), 6 top, 7 bottom, 8 end.
    void scroll_request(int bar, int request, int track = 0);
    // A wheel turn of delta (120 a notch forward); true when it moved bar 1.
    bool wheel(int delta);

    // The platform's internal values, for checks: the upper end of the range
    // including the page.
    int raw_max(int bar) const { return at(bar).n_max; }

Q_SIGNALS:
    void ScrollClick(int& eBar, int& eButton);
    void Scroll(int& eBar);
    void Change(int& eBar);
    void MouseWheel(int& eBar, int& lAmount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press on a bar (button 1 left, 2 right).
    void press(int bar, int button);
    struct Bar {
        int n_min = 0, n_max = 0, n_page = 0, n_pos = 0;
        int small_change = 1;
        bool visible = false;
        bool enabled = false;
        int last_value = 0;
    };
    Bar& at(int bar) { return bars_[bar == 0 ? 0 : 1]; }
    const Bar& at(int bar) const { return bars_[bar == 0 ? 0 : 1]; }
    void clamp(Bar& b);
    void raise_change(int bar, bool scrolling);
    void show_bars();
    void detach();
    void sync(int bar);
    void place();
    void on_action(int bar, int action);
    void dress(QScrollBar* view) const; // the look of style_
    void show_waiting();                // the window shows: so do its bars

    std::array<Bar, 2> bars_{};
    int orientation_ = 2;
    int style_ = 0;
    int wheel_lines_ = 3;
    QPointer<QWidget> window_;
    std::array<QPointer<QScrollBar>, 2> views_{};
    std::array<bool, 2> shown_later_{};
};
