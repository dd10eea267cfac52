#pragma once
// Whether handlers wait: a handler that runs a nested event loop (a pause,
// a wait for the meter, a modal box) or pumps events (processEvents) holds
// up every wait it fired inside until it returns. This delivers the timer
// events of the timers it watches itself, and counts, while one of their
// handlers runs, every event loop that goes to sleep and every posted
// event that is delivered. It counts what the handlers do, not how long
// they take, so the counts are the same on any machine.
#include <QObject>
#include <functional>
#include <initializer_list>
#include <vector>

class QTimer;

namespace testing_support {

class HandlerWaits final : public QObject {
public:
    explicit HandlerWaits(std::initializer_list<QTimer*> timers);
    ~HandlerWaits() override;
    HandlerWaits(const HandlerWaits&) = delete;
    HandlerWaits& operator=(const HandlerWaits&) = delete;

    // Runs fn as one more watched handler (a direct call such as the alarm
    // stage's).
    void during(const std::function<void()>& fn);

    int handled = 0;  // watched handlers run (timer events delivered, during() calls)
    int slept = 0;    // event loops that went to sleep inside one of them
    int pumped = 0;   // posted events delivered inside one of them
    int waits() const { return slept + pumped; }
    // Optional: called as each watched handler starts (to note the state
    // around it, such as whether an exchange is on the wire).
    std::function<void()> on_handler;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void run(const std::function<void()>& fn);
    std::vector<QTimer*> timers_;
    int depth_ = 0;
};

}  // namespace testing_support
