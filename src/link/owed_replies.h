#pragma once
// The replies the meter still owes the link: one for every frame sent whose
// reply has not come. A meter that missed an attempt's time-out still
// answers that attempt, and it answers its requests in turn, so a reply
// that comes while earlier replies are owed is theirs, whatever request is
// on the wire. Read replies carry no register number: only this count tells
// a late reply from the answer to the request just sent.
//
// How long a reply is waited for: from when the meter could start on it
// (its frame sent, and the reply before it come) for the longer of its
// exchange's time-out and the slowest answer this meter has given (with a
// quarter to spare), plus a grace for the wire and the scheduler. A reply
// to a read of which nothing was heard by its own time-out tells nothing
// of the meter's pace; when the next frame is a read whose reply has its
// length (its value would be taken for the next read's), the line is also
// given one more time-out of quiet. Times are the link's monotonic milliseconds.
#include <QByteArray>

#include <cstdint>
#include <deque>

namespace meter {

class OwedReplies {
public:
    explicit OwedReplies(std::int64_t grace_ms = 100) : grace_ms_(grace_ms) {}
    void set_grace(std::int64_t ms) { grace_ms_ = ms; }

    // A frame whose reply is expected_bytes long went out at `at`.
    void sent(std::int64_t at, int expected_bytes, int timeout_ms);
    // Bytes that came at `at` complete the oldest owed replies first (an
    // exception reply is 5 bytes, whatever was asked). Bytes owed to nobody
    // are noise.
    void received(std::int64_t at, const QByteArray& bytes);
    // The oldest reply stopped short (a damaged reply): what came of it is
    // all of it.
    void cut_short(std::int64_t at);
    // The newest frame, a read, had its time-out pass without a byte.
    void nothing_heard();

    bool empty() const { return owed_.empty(); }
    int count() const { return static_cast<int>(owed_.size()); }
    // When the oldest owed reply is waited for no longer, before a frame
    // whose reply is next_bytes long goes out.
    std::int64_t oldest_due(int next_bytes) const;
    // The oldest reply will not come (its time is up).
    void give_up_oldest();
    // The line changed (another device or settings, the device gone):
    // nothing is owed on the new one, and what was learnt of the old
    // meter's pace no longer holds.
    void forget();

    // The slowest answer seen: from when the meter could start on a
    // request to its reply's last byte.
    std::int64_t slowest_ms() const { return slowest_ms_; }

private:
    struct Owed {
        std::int64_t sent_at;
        int bytes;
        int timeout_ms;
        bool nothing_heard = false;
    };
    void complete(std::int64_t at);

    std::deque<Owed> owed_;
    int part_ = 0;  // bytes of the oldest owed reply that came
    bool part_is_exception_ = false;
    std::int64_t last_reply_at_ = 0;  // while replies are owed
    std::int64_t slowest_ms_ = 0;
    std::int64_t grace_ms_;
};

}  // namespace meter
