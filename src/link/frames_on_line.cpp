#include "link/frames_on_line.h"

#include "link/frames.h"

#include <algorithm>
#include <limits>

namespace meter {

namespace {
constexpr int exception_bytes = 5;
// Enough replies to see a repeat's original among them, however the
// replies of a job alternate.
constexpr std::size_t recent_kept = 64;

std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

int echo_register(const QByteArray& f) { return u8(f[2]) << 8 | u8(f[3]); }
int echo_count(const QByteArray& f) { return u8(f[4]) << 8 | u8(f[5]); }

bool known_function(std::uint8_t fn)
{
    return fn == fn_read || fn == fn_write || fn == (fn_read | 0x80) || fn == (fn_write | 0x80);
}
}  // namespace

FramesOnLine::Shape FramesOnLine::reply_shape(const QByteArray& request, int reply_length)
{
    Shape s;
    if (request.size() < 6) return s;
    s.station = u8(request[0]);
    s.fn = u8(request[1]);
    if (s.fn == fn_write) {
        s.length = echo_length;
        s.reg = echo_register(request);
        s.count = echo_count(request);
    } else {
        s.length = reply_length;
    }
    return s;
}

void FramesOnLine::begin_exchange()
{
    ++exchange_;
    awaiting_ = true;
    state_ = State::Waiting;
    reply_.clear();
    reply_span_ = {};
    stray_bytes_ = 0;
}

void FramesOnLine::sent(const QByteArray& request, const Shape& shape, std::int64_t at, int timeout_ms,
                        ReadSpan span)
{
    drop_left(at);
    Frame f;
    f.request = request;
    f.shape = shape;
    f.sent_at = at;
    f.timeout = std::max(1, timeout_ms);
    // On the line while its exchange awaits a reply (any attempt's reply
    // answers it); then, given up, for one more time-out, and two in all
    // at least.
    f.leaves_at = std::numeric_limits<std::int64_t>::max();
    f.span = span;
    f.exchange = exchange_;
    f.seq = ++sent_count_;
    frames_.push_back(f);
    if (!request.isEmpty()) station_ = u8(request[0]);
    awaited_ = shape;
    awaited_length_ = shape.length;
    stray_bytes_ = 0;
    if (state_ == State::Damaged) state_ = State::Waiting;
}

bool FramesOnLine::attempt_timed_out()
{
    // A reply cut short stays as it is: should the rest of it come, it is
    // its frame's whole reply, filed by its shape.
    return stray_bytes_ > 0 || !pending_.isEmpty();
}

void FramesOnLine::end_exchange(std::int64_t now)
{
    // A read's frame and a write's alike: a write to the register of one
    // still on the line waits for it, as its echo names no value.
    for (Frame& f : frames_)
        if (f.exchange == exchange_ && f.leaves_at == std::numeric_limits<std::int64_t>::max())
            f.leaves_at = std::max(f.sent_at + 2 * f.timeout, now + f.timeout) + f.timeout / 20;
    awaiting_ = false;
    state_ = State::Waiting;
}

std::optional<std::int64_t> FramesOnLine::occupied_until(const Shape& s, std::int64_t now) const
{
    std::optional<std::int64_t> until;
    for (const Frame& f : frames_)
        if (f.shape == s && now < f.leaves_at) until = std::max(until.value_or(f.leaves_at), f.leaves_at);
    return until;
}

bool FramesOnLine::only_this_request(const Shape& s, const QByteArray& request, std::int64_t now) const
{
    return std::all_of(frames_.begin(), frames_.end(), [&](const Frame& f) {
        return !(f.shape == s && now < f.leaves_at) || (awaiting_ && f.exchange == exchange_ && f.request == request);
    });
}

int FramesOnLine::on_line(std::int64_t now) const
{
    return static_cast<int>(std::count_if(frames_.begin(), frames_.end(),
                                          [now](const Frame& f) { return now < f.leaves_at; }));
}

std::int64_t FramesOnLine::writes_leave_by(std::int64_t now) const
{
    std::int64_t by = now;
    for (const Frame& f : frames_)
        if (f.shape.fn == fn_write && now < f.leaves_at) by = std::max(by, f.leaves_at);
    return by;
}

std::uint64_t FramesOnLine::last_taken(const Shape& s) const
{
    const std::uint64_t first = takes_ - recent_.size();
    for (std::size_t k = recent_.size(); k-- > 0;)
        if (recent_[k].shape == s) return first + k + 1;
    return 0;
}

void FramesOnLine::forget()
{
    frames_.clear();
    pending_.clear();
    recent_.clear();
    awaiting_ = false;
    state_ = State::Waiting;
    last_input_at_ = 0;
}

void FramesOnLine::drop_left(std::int64_t now)
{
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [now](const Frame& f) { return now >= f.leaves_at; }),
                  frames_.end());
}

int FramesOnLine::head_length() const { return length_at(pending_); }

int FramesOnLine::length_at(const QByteArray& head) const
{
    if (head.size() < 2) return 0;
    const std::uint8_t fn = u8(head[1]);
    if (!known_function(fn)) return -1;
    if (fn & 0x80) return exception_bytes;
    if (fn == fn_write) return echo_length;
    if (head.size() < 3) return 0;
    // The byte count is one byte: a reply of more than 255 data bytes is
    // known by the length its frame on the line awaits, unless a whole
    // good frame of a shorter shape on the line is there.
    const int data = u8(head[2]);
    const int short_length = 5 + data;
    const bool short_whole = head.size() >= short_length && crc_matches(head.left(short_length))
        && std::any_of(frames_.begin(), frames_.end(), [&](const Frame& f) {
               return f.shape.fn == fn_read && f.shape.length == short_length;
           });
    if (!short_whole)
        for (const Frame& f : frames_)
            if (f.shape.fn == fn_read && f.shape.length > 260 && ((f.shape.length - 5) & 0xFF) == data)
                return f.shape.length;
    return short_length;
}

int FramesOnLine::resync_at() const
{
    for (qsizetype i = 1; i + exception_bytes <= pending_.size(); ++i) {
        if (u8(pending_[i]) != station_ || !known_function(u8(pending_[i + 1]))) continue;
        const QByteArray rest = pending_.mid(i);
        const int n = length_at(rest);
        if (n > 0 && rest.size() >= n && crc_matches(rest.left(n))) return static_cast<int>(i);
    }
    return -1;
}

void FramesOnLine::received(std::int64_t at, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    last_input_at_ = at;
    drop_left(at);
    pending_ += bytes;
    while (!pending_.isEmpty()) {
        const int n = head_length();
        if (n == 0 || (n > 0 && pending_.size() < n)) {
            // Perhaps the head of a frame still coming; but a whole frame
            // behind it shows the head was noise.
            const int r = resync_at();
            if (r < 0) break;
            on_damaged(at, pending_.left(r), nullptr);
            pending_.remove(0, r);
            continue;
        }
        if (n > 0 && crc_matches(pending_.left(n))) {
            const QByteArray frame = pending_.left(n);
            pending_.remove(0, n);
            if (u8(frame[0]) == station_ && !(u8(frame[1]) & 0x80))
                on_frame(at, frame);
            else
                on_damaged(at, frame, nullptr);  // another station's, or an exception reply
            continue;
        }
        // Bytes that make no good frame: noise, or a damaged reply. A good
        // frame behind them starts afresh there.
        const int r = resync_at();
        const int cut = n > 0 ? (r > 0 && r < n ? r : n) : (r > 0 ? r : static_cast<int>(pending_.size()));
        Shape damaged;
        const bool shaped = n > 0 && cut == n && pending_.size() >= 6;
        if (shaped) damaged = reply_shape(pending_.left(n), n);
        if (shaped && damaged.fn == fn_write) damaged.length = echo_length;
        on_damaged(at, pending_.left(cut), shaped ? &damaged : nullptr);
        pending_.remove(0, cut);
    }
}

void FramesOnLine::on_frame(std::int64_t at, const QByteArray& frame)
{
    Shape s;
    s.station = u8(frame[0]);
    s.fn = u8(frame[1]);
    s.length = static_cast<int>(frame.size());
    if (s.fn == fn_write) {
        s.reg = echo_register(frame);
        s.count = echo_count(frame);
    }
    // An attempt with no exception reply yet before one with it: the
    // exception may have been its sibling's, whose reply is alike.
    const auto owed = [&](const Frame& f) { return f.shape == s && f.sent_at <= at && at < f.leaves_at; };
    auto it = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return owed(f) && !f.excepted; });
    if (it == frames_.end()) it = std::find_if(frames_.begin(), frames_.end(), owed);
    if (it != frames_.end()) {
        const Frame f = *it;
        frames_.erase(it);
        if (f.excepted) {
            // Its frame had an exception reply already: that one was
            // another request's.
            ++proofs_;
            return;
        }
        file_taken(s, frame);
        if (awaiting_ && f.exchange == exchange_ && state_ != State::Answered) {
            if (on_take) on_take(f.seq, frame);
            state_ = State::Answered;
            reply_ = frame;
            reply_span_ = f.span;
        }
        return;
    }
    if (repeat_of_last(frame)) return;
    ++proofs_;
}

void FramesOnLine::on_damaged(std::int64_t at, const QByteArray& bytes, const Shape* shape)
{
    // A damaged reply whose head is whole and of the shape of a frame on
    // the line is that frame's reply: it leaves the line, and when it is the
    // attempt awaited, the attempt has failed. A head of no frame's shape
    // may be damaged itself: it is noise.
    if (shape) {
        const auto on_line_now = [&](const Frame& f) { return f.sent_at <= at && at < f.leaves_at; };
        auto it = std::find_if(frames_.begin(), frames_.end(),
                               [&](const Frame& f) { return f.shape == *shape && on_line_now(f); });
        // An echo damaged where it names the register is the echo of the
        // one write on the line, when there is only one.
        const auto is_write_frame = [&](const Frame& f) { return f.shape.fn == fn_write && on_line_now(f); };
        if (it == frames_.end() && shape->fn == fn_write
            && std::count_if(frames_.begin(), frames_.end(), is_write_frame) == 1)
            it = std::find_if(frames_.begin(), frames_.end(), is_write_frame);
        if (it != frames_.end()) {
            if (it->excepted) ++proofs_;
            const bool awaited = it->shape == awaited_;
            frames_.erase(it);
            if (awaiting_ && state_ == State::Waiting && awaited) state_ = State::Damaged;
            return;
        }
    }
    // An exception reply names no length: it may answer any request of its
    // function. Where every frame of that function on the line is an
    // attempt of one exchange, it is that exchange's answer, in turn its
    // oldest attempt's: the attempt fails, and its frame stays on the line
    // as answered. Should a reply of its shape still come, the exception was
    // another request's (one whose reply was taken from a copy): proof.
    // Where frames of two exchanges could have it, it is proof at once.
    if (bytes.size() == exception_bytes && u8(bytes[0]) == station_ && (u8(bytes[1]) & 0x80) && crc_matches(bytes)) {
        const std::uint8_t fn = u8(bytes[1]) & 0x7F;
        const auto of_fn = [&](const Frame& f) { return f.shape.fn == fn && f.sent_at <= at && at < f.leaves_at; };
        const auto oldest = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return of_fn(f) && !f.excepted; });
        const bool one_exchange =
            oldest != frames_.end() && std::all_of(frames_.begin(), frames_.end(), [&](const Frame& f) {
                return !of_fn(f) || f.exchange == oldest->exchange;
            });
        const bool awaited_fails = awaiting_ && state_ == State::Waiting && awaited_.fn == fn;
        if (!one_exchange) {
            ++proofs_;
            if (awaited_fails) state_ = State::Damaged;
            return;
        }
        oldest->excepted = true;
        if (awaited_fails && oldest->exchange == exchange_) state_ = State::Damaged;
        return;
    }
    // Noise or another station's frame as long as the reply awaited fails
    // the attempt, but its frame stays on the line: its own reply may
    // still come.
    if (!awaiting_ || state_ != State::Waiting) return;
    stray_bytes_ += static_cast<int>(bytes.size());
    if (stray_bytes_ >= awaited_length_) state_ = State::Damaged;
}

bool FramesOnLine::repeat_of_last(const QByteArray& frame) const
{
    if (recent_.empty() || recent_.back().bytes != frame) return false;
    const Shape& s = recent_.back().shape;
    return std::none_of(recent_.begin(), recent_.end(), [&](const Taken& t) { return t.shape == s && t.alike; });
}

void FramesOnLine::file_taken(const Shape& s, const QByteArray& frame)
{
    Taken t{s, frame, false};
    t.alike = std::any_of(recent_.begin(), recent_.end(), [&](const Taken& o) { return o.shape == s && o.bytes == frame; });
    recent_.push_back(std::move(t));
    if (recent_.size() > recent_kept) recent_.pop_front();
    ++takes_;
}

}  // namespace meter
