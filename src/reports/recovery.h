#pragma once
// The crash-recovery workbook "tmp.vts" of the program folder: the
// collections write the whole book there about every half hour, a
// continuous-run reload finding it offers it back, and the collection that
// wrote it removes it when it ends normally. Closing a window removes
// nothing: another window's running collection may rely on the file, and a
// file left by an interrupted run stays until it is offered again.
#include <QString>
#include <functional>

namespace wb { class Workbook; }
using wb::Workbook;

namespace reports {

// Seconds since midnight, with fractions.
using DayClock = std::function<double()>;
double time_of_day();  // the system clock

class RecoverySaver {
public:
    explicit RecoverySaver(DayClock clock = time_of_day) : clock_(std::move(clock)) {}
    void set_clock(DayClock clock) { clock_ = std::move(clock); }
    double now() const { return clock_(); }

    // The collection's start (or a good start) takes the clock.
    void mark() { last_save_ = now(); }
    double last_save() const { return last_save_; }
    // Where the collection's status texts go (the status bar: a box would
    // stall the collection); nowhere until set.
    void set_notice(std::function<void(const QString&)> notice) { notice_ = std::move(notice); }

    // More than 1800 s have passed since the last mark or save (time is
    // measured across midnight: a reading at 00:10 is 20 minutes after one
    // at 23:50), or the last save failed: then every reading tries again.
    bool due() const;
    // Saves book to the recovery file when due; true when saved. A save
    // that fails does not stop the collection. Its first failure is told,
    // and so is the first save that works again.
    bool tick(const Workbook& book, const QString& home);
    // The collection ended normally: the recovery file goes when this saver
    // wrote it since the last end, and what was told of it is taken back.
    // False when the file could not be removed.
    bool collection_ended(const QString& home);

private:
    void say(const QString& text);  // empty: takes the last text back

    DayClock clock_;
    std::function<void(const QString&)> notice_;
    double last_save_ = 0;
    bool wrote_ = false;
    bool failing_ = false;  // the last save failed
    bool told_ = false;     // a text of this collection stands
};

QString recovery_path(const QString& home);
bool recovery_exists(const QString& home);

}  // namespace reports
