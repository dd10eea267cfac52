#pragma once
// The frames on the line and the replies that come for them: how the link
// keeps to its rule (link/meter_link.h) and files every frame the meter
// sends.
//
// A frame is on the line from when it is sent until a reply of its shape
// has come; or, while no reply comes, as long as its exchange awaits one
// (the reply of any attempt answers it) and one time-out after the
// exchange ended, two time-outs in all at least, and a twentieth more for
// the reply's own bytes on the wire. A reply's shape is its station,
// function and length; a write's echo is known by the register and count
// it names. No two frames on the line have one shape (the link
// sends none that would; an attempt sent again as the very same request
// excepted, whose replies are alike), so a frame that comes is the reply
// of the frame on the line of its shape, whenever it comes: late, out of
// turn, or while another frame is awaited.
//
// A frame of no shape on the line is one nothing asked for: proof that a
// reply taken before may not have been its frame's. An exception reply
// names no length: it is proof where frames of two exchanges could have
// it, else it answers the oldest frame of its function, and a reply that
// still comes for that frame is proof. A frame is let go only as a
// repeat: the same bytes as the reply taken last, of a shape whose recent
// replies were each unlike the ones before them (where two replies of one
// shape came alike, a repeat cannot be told from a frame's own reply).
//
// Times are the link's milliseconds; a simulation drives them.
#include "link/read_spans.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace meter {

class FramesOnLine {
public:
    struct Shape {
        std::uint8_t station = 0;
        std::uint8_t fn = 0;
        int length = 0;          // of a read's reply
        int reg = -1, count = 0;  // named by a write's echo
        bool operator==(const Shape&) const = default;
    };
    // The shape of the reply to request, a reply_length bytes long.
    static Shape reply_shape(const QByteArray& request, int reply_length);

    // The exchange the link awaits: its attempts share it, and a reply to
    // any of them answers it.
    enum class State {
        Waiting,   // nothing for it yet
        Answered,  // reply(): a good reply of an attempt's shape
        Damaged,   // bytes came that end the attempt awaited (a damaged,
                   // foreign or exception reply): reply_state 2 at once
    };

    // ---- the exchange awaited ---------------------------------------------
    void begin_exchange();
    // An attempt of it goes out at `at`: its request, its reply's shape and
    // length, and the time-out it is awaited for. span: a read's registers.
    void sent(const QByteArray& request, const Shape& shape, std::int64_t at, int timeout_ms,
              ReadSpan span = {});
    State state() const { return state_; }
    const QByteArray& reply() const { return reply_; }  // Answered
    ReadSpan reply_span() const { return reply_span_; }  // the registers the reply holds
    // The awaited attempt's time-out passed; it stays on the line.
    // Whatever came of a reply by then (bytes that make no frame) is judged:
    // true when some came (reply_state 2), false for none (3).
    bool attempt_timed_out();
    // The exchange ends at `now`: its frames still owed a reply leave the
    // line one time-out later (two after they were sent, at least).
    void end_exchange(std::int64_t now);

    // ---- the rule -----------------------------------------------------------
    // nullopt when no frame of this shape is on the line at `now`; else when
    // it leaves the line, should its reply not come before.
    std::optional<std::int64_t> occupied_until(const Shape& s, std::int64_t now) const;
    // Whether every frame of shape s on the line is an attempt of the
    // exchange awaited that sent this very request (sending it again is
    // safe: either reply answers it).
    bool only_this_request(const Shape& s, const QByteArray& request, std::int64_t now) const;
    // Frames on the line at `now` (tests).
    int on_line(std::int64_t now) const;
    // When the last write's frame on the line at `now` leaves it (now
    // when none is on it): a write to its register waits until then.
    std::int64_t writes_leave_by(std::int64_t now) const;

    // ---- what the line brings -------------------------------------------------
    // Bytes that came at `at`: split into frames and filed.
    void received(std::int64_t at, const QByteArray& bytes);
    // Proofs seen (frames nothing asked for).
    std::uint64_t proofs() const { return proofs_; }
    // When bytes last came (0: none on this line yet).
    std::int64_t last_input_at() const { return last_input_at_; }
    // When the shape of a reply was last taken (0: not lately).
    std::uint64_t last_taken(const Shape& s) const;
    std::uint64_t takes() const { return takes_; }
    // The line changed (another device, settings, the USB bridge): nothing
    // on the old one is owed on the new one.
    void forget();
    // Tests: told of every reply that answers the exchange awaited, with
    // the frame it was taken for (its place among the frames sent, from 1).
    std::function<void(std::uint64_t sent, const QByteArray& reply)> on_take;

private:
    struct Frame {
        QByteArray request;
        Shape shape;
        std::int64_t sent_at = 0;
        std::int64_t leaves_at = 0;
        std::int64_t timeout = 1;
        ReadSpan span;
        std::uint64_t exchange = 0;
        bool excepted = false;  // answered by an exception reply
        std::uint64_t seq = 0;  // its place among the frames sent
    };
    struct Taken {
        Shape shape;
        QByteArray bytes;
        bool alike = false;  // the same bytes as an earlier reply of its shape
    };
    void drop_left(std::int64_t now);
    void on_frame(std::int64_t at, const QByteArray& frame);
    void on_damaged(std::int64_t at, const QByteArray& bytes, const Shape* shape);
    bool repeat_of_last(const QByteArray& frame) const;
    void file_taken(const Shape& s, const QByteArray& frame);
    // The length of the frame at the head of pending_: 0 while it may
    // still grow, -1 when the head begins no frame the meter sends.
    int head_length() const;
    int length_at(const QByteArray& head) const;
    int resync_at() const;  // where a whole good frame starts behind the head (-1: none)

    std::deque<Frame> frames_;
    QByteArray pending_;  // bytes that make no whole frame yet
    std::uint64_t exchange_ = 0;
    bool awaiting_ = false;
    Shape awaited_;               // the attempt's reply shape
    int awaited_length_ = 0;
    int stray_bytes_ = 0;        // bytes of no frame since the attempt went out
    State state_ = State::Waiting;
    QByteArray reply_;
    ReadSpan reply_span_;
    std::deque<Taken> recent_;    // the latest replies taken, newest last
    std::uint64_t takes_ = 0;
    std::int64_t last_input_at_ = 0;
    std::uint64_t proofs_ = 0;
    std::uint64_t sent_count_ = 0;
    std::uint8_t station_ = 0;  // of the last request: frames from others are no replies
};

}  // namespace meter
