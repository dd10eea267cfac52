#include "link/reply_ledger.h"

#include "link/frames.h"

#include <algorithm>

namespace meter {

namespace {
constexpr int exception_bytes = 5;
// A prompt answer on an unknown line: the wire and a loaded scheduler.
constexpr std::int64_t prompt_floor_ms = 50;
constexpr std::size_t prompt_samples_kept = 8;
// So many prompt answers in a row and a pace learnt from a late one is
// forgotten: one late reply does not slow every later job.
constexpr int prompt_run_forgets_pace = 3;
// A pace never stretches a wait beyond this many of the exchange's time-outs.
constexpr int pace_cap_timeouts = 3;
constexpr std::int64_t ghost_life_ms = 120000;
constexpr std::size_t ghosts_kept = 48;
// A quiet after a proof ends at the latest this long after it began, even
// on a line that never falls silent.
constexpr std::int64_t longest_quiet_ms = 2000;

std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

// The length of the frame at the head of b by its header: 0 while more
// bytes are needed, -1 when the head begins no frame the meter sends.
int head_length(const QByteArray& b)
{
    if (b.size() < 2) return 0;
    const std::uint8_t fn = u8(b[1]);
    if (fn & 0x80) return exception_bytes;
    if (fn == fn_read) return b.size() < 3 ? 0 : 5 + u8(b[2]);
    if (fn == fn_write) return echo_length;
    return -1;
}

// Whether frame has the station, function and length (or, for an echo,
// the register and count) of a reply to request; an exception reply fits
// any request of its function. The CRC is not looked at.
bool shaped_for(const QByteArray& request, int bytes, const QByteArray& frame)
{
    if (frame.size() < 2 || request.size() < 6 || frame[0] != request[0]) return false;
    const std::uint8_t fn = u8(request[1]);
    if (u8(frame[1]) == (fn | 0x80)) return frame.size() == exception_bytes;
    if (u8(frame[1]) != fn) return false;
    if (fn == fn_write) return frame.size() == echo_length && frame.mid(2, 4) == request.mid(2, 4);
    return frame.size() == bytes;
}

// Two requests whose good replies cannot be told apart.
bool same_reply_shape(const QByteArray& a, int a_bytes, const QByteArray& b, int b_bytes)
{
    if (a.size() < 6 || b.size() < 6 || a[0] != b[0] || a[1] != b[1]) return false;
    return u8(a[1]) == fn_write ? a.mid(2, 4) == b.mid(2, 4) : a_bytes == b_bytes;
}
}  // namespace

std::int64_t ReplyLedger::prompt_ms() const
{
    std::int64_t longest = 0;
    for (std::int64_t s : prompt_samples_) longest = std::max(longest, s);
    return 2 * longest + prompt_floor_ms;
}

int ReplyLedger::owed() const
{
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.ghost; }));
}

int ReplyLedger::ghosts() const { return static_cast<int>(entries_.size()) - owed(); }

void ReplyLedger::forget()
{
    entries_.clear();
    pending_.clear();
    open_ = false;
    verdict_ = Verdict::None;
    candidate_.clear();
    last_taken_.clear();
    last_input_at_ = quiet_until_ = 0;
    prompt_samples_.clear();
    prompt_run_ = 0;
    pace_ms_ = 0;
    paced_bytes_ = 0;
    paced_samples_ = 0;
    unpaced_ = false;
    wire_proof_pending_ = false;
    previous_answered_ = true;
}

bool ReplyLedger::fits(const Entry& e, const QByteArray& frame) const
{
    return shaped_for(e.request, e.bytes, frame) && (e.content.isEmpty() || e.content == frame);
}

bool ReplyLedger::fits_current(const QByteArray& frame) const
{
    return shaped_for(request_, expected_, frame);
}

std::size_t ReplyLedger::first_attempt() const
{
    std::size_t i = 0;
    while (i < entries_.size() && (entries_[i].exchange != exchange_ || entries_[i].ghost)) ++i;
    return i;
}

void ReplyLedger::drop_first_attempt()
{
    if (const std::size_t i = first_attempt(); i < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

ReplyLedger::Entry* ReplyLedger::open_attempt()
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->exchange == exchange_ && !it->ghost) return &*it;
    return nullptr;
}

std::int64_t ReplyLedger::due(const Entry& e) const
{
    if (e.due) return e.due;
    std::int64_t wait = e.timeout_ms;
    if (e.paced && pace_ms_ > 0)
        wait = std::max<std::int64_t>(wait, std::min<std::int64_t>(pace_ms_ + pace_ms_ / 4,
                                                                   pace_cap_timeouts * std::int64_t(e.timeout_ms)));
    return e.start_at + wait + grace_ms_;
}

std::int64_t ReplyLedger::extra_quiet(const Entry& e) const
{
    // A read never heard from while the meter was answering just before
    // it. It is kept through the frames that go meanwhile (a write's echo
    // cannot pass for its reply), and a read whose reply could waits for it.
    const bool read = e.request.size() > 1 && u8(e.request[1]) == fn_read;
    if (!read || e.heard || !e.alive_before || e.due) return 0;
    return e.timeout_ms;
}

std::int64_t ReplyLedger::all_due() const
{
    std::int64_t at = 0;
    for (const Entry& e : entries_)
        if (!e.ghost && e.exchange != exchange_) at = std::max(at, due(e) + extra_quiet(e));
    return at;
}

void ReplyLedger::give_up_live()
{
    bool paced_in_vain = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->ghost || it->exchange == exchange_) {
            ++it;
            continue;
        }
        paced_in_vain = paced_in_vain || (it->paced && pace_ms_ > 0);
        it->ghost = true;
        ++it;
    }
    // Waits at the learnt pace that brought nothing: the pace no longer holds.
    if (paced_in_vain) pace_ms_ = 0;
}

void ReplyLedger::begin_exchange(const QByteArray& request, int expected)
{
    ++exchange_;
    request_ = request;
    expected_ = expected;
    open_ = false;
    new_verdict(Verdict::None);
    answered_ = false;
}

void ReplyLedger::new_verdict(Verdict v)
{
    verdict_ = v;
    taken_.clear();
    judged_.clear();
    candidate_.clear();
    candidate_in_doubt_ = false;
    echo_in_doubt_ = false;
}

std::int64_t ReplyLedger::clear_at(std::int64_t now)
{
    tick(now);
    std::int64_t at = std::max(now, quiet_until_);
    // A frame on its way is let in first.
    if (!pending_.isEmpty()) at = std::max(at, pending_at_ + prompt_ms());
    const bool confusable = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.ghost && e.exchange != exchange_ && same_reply_shape(e.request, e.bytes, request_, expected_);
    });
    if (confusable) at = std::max(at, all_due());
    return at;
}

void ReplyLedger::attempt_sent(std::int64_t at, int timeout_ms)
{
    Entry e;
    e.exchange = exchange_;
    e.request = request_;
    e.bytes = std::max(1, expected_);
    e.sent_at = at;
    e.start_at = at;
    e.timeout_ms = std::max(0, timeout_ms);
    e.alive_before = previous_answered_;
    entries_.push_back(e);
    open_ = true;
    attempt_due_ = at + e.timeout_ms;
    new_verdict(Verdict::Waiting);
    settle_until_ = 0;
}

std::int64_t ReplyLedger::wake_at() const
{
    if (!open_) return 0;
    return verdict_ == Verdict::Settling ? settle_until_ : attempt_due_;
}

void ReplyLedger::end_exchange()
{
    open_ = false;
    previous_answered_ = answered_;
}

void ReplyLedger::tick(std::int64_t at)
{
    if (open_ && verdict_ == Verdict::Settling && at >= settle_until_) {
        // The ghosts' turn is over: the held frame is the request's own,
        // and the ghosts that did not come will not.
        drop_ghosts_fitting_current();
        const QByteArray frame = candidate_;
        if (candidate_in_doubt_) {
            // Its own echo or the earlier write's: the meter may not hold
            // what this one wrote. Its own echo stays owed, should it come.
            open_ = false;
            verdict_ = Verdict::Bad;
            judged_ = frame;
            answered_ = true;
            echo_in_doubt_ = true;
        } else if (const std::size_t i = first_attempt(); i < entries_.size()) {
            take(at, frame, i);
        } else {
            open_ = false;
            verdict_ = Verdict::Bad;
            judged_ = frame;
        }
    } else if (open_ && verdict_ == Verdict::Waiting && at >= attempt_due_) {
        open_ = false;
        if (pending_.isEmpty()) {
            verdict_ = Verdict::None;
        } else {
            // A reply that stopped short: what came of it is all of it.
            verdict_ = Verdict::Bad;
            judged_ = pending_;
            drop_first_attempt();
            pending_.clear();
        }
    }
    if (!open_ && !pending_.isEmpty() && at >= pending_at_ + prompt_ms()) pending_.clear();  // line noise
    const bool live = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return !e.ghost && e.exchange != exchange_; });
    if (live && at >= all_due()) give_up_live();
    // Ghosts do not haunt the line for ever.
    std::size_t ghosts = 0;
    for (std::size_t k = entries_.size(); k-- > 0;) {
        if (!entries_[k].ghost) continue;
        if (at - entries_[k].sent_at > ghost_life_ms || ghosts >= ghosts_kept)
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++ghosts;
    }
}

void ReplyLedger::received(std::int64_t at, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    last_input_at_ = at;
    if (quiet_until_ > 0 && at < quiet_until_)
        quiet_until_ = std::min(std::max(quiet_until_, at + prompt_ms()), quiet_started_ + longest_quiet_ms);
    if (open_) {
        answered_ = true;
        if (Entry* a = open_attempt()) a->heard = true;
    }
    pending_ += bytes;
    pending_at_ = at;
    just_taken_ = false;
    while (!pending_.isEmpty()) {
        const int n = head_length(pending_);
        if (n == 0 || (n > 0 && pending_.size() < n)) break;  // more to come
        if (n > 0 && crc_matches(pending_.left(n))) {
            const QByteArray frame = pending_.left(n);
            pending_.remove(0, n);
            on_frame(at, frame);
            continue;
        }
        // Bytes that make no frame of the meter's: a damaged reply. It
        // ends the attempt on the wire once it is as long as its reply;
        // it answered the oldest request whose reply it is shaped like.
        if (open_ && verdict_ == Verdict::Waiting && pending_.size() < expected_) break;
        const QByteArray damaged = n > 0 ? pending_.left(n) : pending_;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (fits(entries_[i], damaged) || (entries_[i].exchange == exchange_ && open_)) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        if (open_ && (verdict_ == Verdict::Waiting || verdict_ == Verdict::Settling)) {
            open_ = false;
            verdict_ = Verdict::Bad;
            judged_ = pending_;
        }
        pending_.clear();
    }
    just_taken_ = false;
}

void ReplyLedger::on_frame(std::int64_t at, const QByteArray& frame)
{
    std::size_t i = 0;
    while (i < entries_.size() && !fits(entries_[i], frame)) ++i;
    if (i == entries_.size()) {
        on_foreign(at, frame);
        return;
    }
    const Entry& e = entries_[i];
    const bool waiting = open_ && (verdict_ == Verdict::Waiting || verdict_ == Verdict::Settling);
    // A ghost known by its bytes that brings exactly them is that ghost's
    // reply: another request's is not made of them.
    const bool known_ghost = e.ghost && !e.content.isEmpty() && e.content == frame;
    if (e.exchange == exchange_ && !e.ghost) {
        if (waiting)
            take(at, frame, i);
        else
            consumed_late(at, i);  // another attempt's reply to the same request
    } else if (known_ghost && waiting && e.request == request_) {
        // The same request again, and the bytes its straggler was known by:
        // whoever's reply it is, it holds the values the request on the wire
        // asks for. It is taken at once; a second copy is a repeat.
        resolve(i, at);
        if (const std::size_t k = first_attempt(); k < entries_.size()) take(at, frame, k);
    } else if (e.ghost && waiting && fits_current(frame) && !known_ghost) {
        // In turn, the ghosts' replies come before the request's own: the
        // frame is held until the line is quiet, the last one taken.
        const Entry ghost = resolve(i, at);
        candidate_ = frame;
        candidate_in_doubt_ = u8(request_[1]) == fn_write && ghost.request != request_;
        settle_until_ = at + prompt_ms();
        verdict_ = Verdict::Settling;
    } else if (e.ghost) {
        resolve(i, at);
    } else {
        consumed_late(at, i);
    }
}

void ReplyLedger::on_foreign(std::int64_t at, const QByteArray& frame)
{
    const bool other_sender = request_.size() > 1 && frame.size() > 1
                           && (frame[0] != request_[0] || (u8(frame[1]) & 0x7F) != u8(request_[1]));
    if (open_ && verdict_ == Verdict::Waiting && frame.size() == expected_ && other_sender) {
        // Shaped like the reply on the wire, but naming another station or
        // function: the attempt's reply, and a bad one. (An echo naming
        // another register is another write's.)
        open_ = false;
        verdict_ = Verdict::Bad;
        judged_ = frame;
        answered_ = true;
        drop_first_attempt();
        return;
    }
    // A second copy of the reply taken last (a line that repeats a frame)
    // leaves every value as it was taken: it is let go.
    if (!last_taken_.isEmpty() && frame == last_taken_) return;
    proof(at);
}

ReplyLedger::Entry ReplyLedger::resolve(std::size_t entry, std::int64_t at)
{
    const Entry e = entries_[entry];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(entry));
    for (Entry& o : entries_)
        if (o.sent_at >= e.sent_at) o.start_at = std::max(o.start_at, at);
    return e;
}

void ReplyLedger::take(std::int64_t at, const QByteArray& frame, std::size_t entry)
{
    const Entry e = resolve(entry, at);
    const Entry* newest = nullptr;
    int later_attempts = 0;
    for (const Entry& o : entries_)
        if (o.exchange == exchange_ && !o.ghost && o.sent_at > e.sent_at) {
            newest = &o;
            ++later_attempts;
        }
    bool unambiguous = false;
    if (newest) {
        // Two attempts lost in a row are rarer than a meter late by two
        // time-outs: after a third attempt, only an answer as prompt as
        // the longest seen lately counts as its own.
        const std::int64_t prompt = later_attempts >= 2 ? (prompt_ms() + prompt_floor_ms) / 2 : prompt_ms();
        if (at - newest->sent_at <= prompt) {
            // As prompt as an answer to the newest attempt: the attempts
            // before it may have been lost. The others' replies are waited
            // for only as long as a prompt answer takes.
            for (Entry& o : entries_)
                if (o.exchange == exchange_ && !o.ghost) {
                    o.due = at + prompt_ms();
                    o.content = frame;
                }
        } else {
            // Too late for the newest attempt: the meter answered an
            // earlier one late, and answers at that pace.
            const std::int64_t sample = at - e.start_at;
            pace_ms_ = std::min<std::int64_t>(std::max(pace_ms_, sample), pace_cap_timeouts * std::int64_t(e.timeout_ms));
            prompt_run_ = 0;
            for (Entry& o : entries_)
                if (o.exchange == exchange_ && !o.ghost) o.paced = true;
        }
    } else if (at - e.sent_at <= e.timeout_ms) {
        unambiguous = true;
    }
    // A reply held up behind others tells the wire's pace no more than the
    // meter's.
    if (unambiguous && baud_ > 0 && e.start_at == e.sent_at) {
        // The wire's own time for request and reply, 10 bits a byte.
        const int bytes = static_cast<int>(e.request.size() + frame.size());
        const double ratio = (at - e.sent_at) / (bytes * 10 * 1000.0 / baud_);
        // Only a line that has carried several exchanges, as long as this
        // one, at the wire's pace, and none faster, is held to it: on a line
        // that takes no wire time (a pseudo-terminal, a fast bridge) a
        // meter's own delay would pass for the pace of short exchanges.
        if (!unpaced_ && paced_samples_ >= 4 && paced_bytes_ >= bytes && ratio < 0.5) {
            if (!wire_proof_pending_) {
                // Complete before the wire could have carried request and
                // reply: not this request's answer.
                wire_proof_pending_ = true;
                open_ = true;  // proof() fails the attempt
                verdict_ = Verdict::Waiting;
                proof(at);
                return;
            }
            // As fast again after the quiet that the first one brought: the
            // line carries frames faster than its baud (a loaded machine
            // made its prompt answers look paced), and the check is off.
        }
        if (ratio < 0.5) {
            unpaced_ = true;
        } else if (ratio >= 0.7 && ratio <= 4) {
            // About the wire's time: a prompt answer on a paced line. An
            // answer that took longer tells the meter's delay, not the wire's.
            paced_bytes_ = std::max(paced_bytes_, bytes);
            ++paced_samples_;
        }
        if (ratio >= 0.7) wire_proof_pending_ = false;
    }
    if (unambiguous) prompt_answer(at - e.start_at);
    open_ = false;
    answered_ = true;
    const bool good = reply_good(frame, request_, expected_) && fits_current(frame);
    verdict_ = good ? Verdict::Good : Verdict::Bad;
    (good ? taken_ : judged_) = frame;
    if (good) {
        last_taken_ = frame;
        just_taken_ = true;
    }
}

void ReplyLedger::consumed_late(std::int64_t at, std::size_t entry)
{
    const Entry e = resolve(entry, at);
    if (e.due || at <= e.sent_at + e.timeout_ms) return;
    // A reply that came after its time-out: the meter answers at this pace.
    const std::int64_t sample = at - e.start_at;
    pace_ms_ = std::min<std::int64_t>(std::max(pace_ms_, sample), pace_cap_timeouts * std::int64_t(e.timeout_ms));
    prompt_run_ = 0;
    for (Entry& o : entries_)
        if (o.exchange == e.exchange && !o.ghost) o.paced = true;
}

void ReplyLedger::prompt_answer(std::int64_t ms)
{
    prompt_samples_.push_back(ms);
    if (prompt_samples_.size() > prompt_samples_kept) prompt_samples_.erase(prompt_samples_.begin());
    if (++prompt_run_ >= prompt_run_forgets_pace) pace_ms_ = 0;
}

void ReplyLedger::proof(std::int64_t at)
{
    ++proofs_;
    if (quiet_until_ <= at) quiet_started_ = at;
    quiet_until_ = std::max(quiet_until_, at + prompt_ms());
    if ((open_ && verdict_ != Verdict::None) || just_taken_) {
        // The attempt on the wire may hold another request's reply.
        open_ = false;
        verdict_ = Verdict::Bad;
        judged_ = taken_.isEmpty() ? candidate_ : taken_;
        taken_.clear();
        just_taken_ = false;
    }
    // The turn is lost: what is still owed is no longer waited for, and is
    // let in if it comes.
    for (Entry& e : entries_)
        if (e.exchange != exchange_ && !e.due) e.ghost = true;
}

void ReplyLedger::drop_ghosts_fitting_current()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->ghost && same_reply_shape(it->request, it->bytes, request_, expected_))
            it = entries_.erase(it);
        else
            ++it;
    }
}

}  // namespace meter
