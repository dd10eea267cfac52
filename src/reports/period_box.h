#pragma once
// The period box of a collection (Combo2, the seconds from one reading to
// the next, a list of periods the user may type over), read as every
// number box reads its text (fmt::typed_float): "３０" is 30, and "30s",
// "1,5" or "" are no period.
// - The start takes the box's text, or is refused naming the box and the
//   text, before anything goes to the meter or to the sheet.
// - Each tick reads the box again, so that a period typed during a run
//   counts from the next tick; a text that is no number keeps the period
//   last taken, and the user who leaves the box with it is told so, the
//   box showing that period again. 0 or less reads at every tick.
// - A number the box is left with shows in ASCII.
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;

namespace reports {

class PeriodBox : public QObject {
public:
    // Watches box (and lives as its child); running says whether a
    // collection runs, which alone makes a left typo worth a word.
    PeriodBox(QComboBox* box, std::function<bool()> running);

    // At the start: why the box's text is no period, "" when it is taken.
    QString start_refusal();
    // At a tick: the period in seconds.
    double at_tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool take(const QString& text);  // the text is a number: it is the period
    void left();  // the user left the box, or pressed Enter in it

    QComboBox* box_;
    std::function<bool()> running_;
    double period_ = 0;
    QString period_text_;  // the period taken, as its ASCII text
};

}  // namespace reports
