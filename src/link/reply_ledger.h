#pragma once
// Which request each frame from the meter answers. Read replies carry no
// register number: a reply is tied to its request only by its turn, its
// station, function and length, and a write's echo by the register it
// names. The ledger keeps one entry for every frame sent whose reply has
// not come, splits what comes into frames by their headers, and gives each
// frame to the oldest entry it can answer (a meter answers in turn).
//
// - An entry is waited for until it is due: from when the meter could
//   start on it (its frame sent, and the frame before it in), its
//   exchange's time-out, the grace, and, once this exchange showed the
//   meter answering late, the meter's pace. All entries are given up
//   together, when the newest is due: in turn, an older reply comes before
//   a newer one. One given up stays a ghost: it is taken if it comes.
// - A reply that comes promptly after a retry is no proof of a slow meter:
//   the earlier attempt may have been lost. The other attempts' replies
//   are then waited for only as long as a prompt answer takes; after that
//   they stay ghosts known by their bytes (those of the reply taken), so
//   that a reply that still comes is told from others.
// - A read of which nothing was heard tells nothing of the meter's pace:
//   when the meter was answering just before it, its reply is owed for one
//   more time-out, through the writes that go meanwhile, and a read whose
//   reply could pass for it waits that long. A silent meter (nothing heard
//   before either) is not waited for longer.
// - While ghosts are about that a frame could answer, a frame for the
//   request on the wire is held until the line is quiet for a prompt
//   answer's time: in turn, the ghosts' replies come first, and the last
//   frame of the burst is the request's own.
// - A write's echo names its register, not its value: when the one echo
//   that comes may be that of an earlier write of another value to the same
//   register, given up before, the write on the wire is not taken as done
//   (echo_in_doubt()); sent again, it is answered by its own.
// - Proof of being out of step: a whole frame that nobody is owed (other
//   than the same bytes as the reply taken last, a repeat of it), or a
//   frame complete sooner than the wire could carry request and reply (on
//   a line that has shown the wire's pace in its prompt answers; one that
//   is that fast twice in a row is not held to it any more). It
//   fails the attempt on the wire and is counted (proofs()); the link
//   then doubts every read it took before, and keeps the line quiet.
//
// Times are the link's monotonic milliseconds; tests drive them.
#include <QByteArray>

#include <cstdint>
#include <deque>
#include <vector>

namespace meter {

class ReplyLedger {
public:
    enum class Verdict {
        Waiting,   // nothing yet for the attempt on the wire
        Settling,  // a frame held until the ghosts' turn is over (wake_at())
        Good,      // taken()
        Bad,       // a damaged, foreign or short reply, or proof of being out of step
        None,      // nothing by the time-out
    };

    explicit ReplyLedger(std::int64_t grace_ms = 100) : grace_ms_(grace_ms) {}
    void set_grace(std::int64_t ms) { grace_ms_ = ms; }
    // The baud of the line (0: unknown); a line that has shown it carries
    // bytes at that pace gets the wire-time check.
    void set_baud(int baud) { baud_ = baud; }

    // ---- the exchange on the wire ---------------------------------------
    // A new exchange of request, whose good reply is expected bytes long.
    void begin_exchange(const QByteArray& request, int expected);
    // When its next frame may go out: now, or later while a reply that
    // could be taken for its own is still owed or the line is to be quiet.
    std::int64_t clear_at(std::int64_t now);
    // An attempt went out at `at`; its reply is waited for timeout_ms.
    void attempt_sent(std::int64_t at, int timeout_ms);
    // Bytes that came at `at`, whenever they come.
    void received(std::int64_t at, const QByteArray& bytes);
    // Time passed to `at`: time-ups, settles and give-ups that fell due.
    void tick(std::int64_t at);
    // The attempt's verdict, and when tick() must run for it next.
    Verdict verdict() const { return verdict_; }
    std::int64_t wake_at() const;
    const QByteArray& taken() const { return taken_; }  // Good: the frame
    const QByteArray& judged() const { return judged_; }  // Bad: what came
    // Bad: the one echo that came may be an earlier write's of another value.
    bool echo_in_doubt() const { return echo_in_doubt_; }
    // The exchange is over; its attempts still owed stay owed.
    void end_exchange();

    // ---- what the link and the tests ask --------------------------------
    // Proofs seen of being out of step with the meter.
    std::uint64_t proofs() const { return proofs_; }
    // When the last byte came (0: none yet on this line).
    std::int64_t last_input_at() const { return last_input_at_; }
    // How long a prompt answer may take on this line: the longest seen
    // lately, doubled, plus a floor for the wire and the scheduler.
    std::int64_t prompt_ms() const;
    // The meter's pace learnt from late answers (0: none; bounded, and
    // forgotten after a run of prompt answers).
    std::int64_t pace_ms() const { return pace_ms_; }
    int owed() const;   // replies waited for
    int ghosts() const; // replies given up that may still come
    // The line changed: nothing is owed on the new one, nothing learnt holds.
    void forget();

private:
    struct Entry {
        std::uint64_t exchange = 0;
        QByteArray request;
        int bytes = 0;
        std::int64_t sent_at = 0;
        std::int64_t start_at = 0;  // when the meter could start on it: sent, and the reply before it in
        int timeout_ms = 0;
        std::int64_t due = 0;       // set: waited for until then, then dropped
        bool heard = false;         // bytes came in its attempt's time
        bool alive_before = false;  // the exchange before it was answered
        bool paced = false;         // its exchange showed the meter late
        bool ghost = false;
        // The reply another attempt of its request brought: a second reply
        // to the request is expected to carry the same bytes.
        QByteArray content;
    };
    bool fits(const Entry& e, const QByteArray& frame) const;
    bool fits_current(const QByteArray& frame) const;
    std::int64_t due(const Entry& e) const;
    std::int64_t extra_quiet(const Entry& e) const;
    std::int64_t all_due() const;  // when the newest live entry is due
    void give_up_live();
    // The attempt's verdict is v, with nothing taken, judged or held yet.
    void new_verdict(Verdict v);
    void on_frame(std::int64_t at, const QByteArray& frame);
    void on_foreign(std::int64_t at, const QByteArray& frame);
    void take(std::int64_t at, const QByteArray& frame, std::size_t entry);
    void consumed_late(std::int64_t at, std::size_t entry);
    // Entry `entry` is answered at `at`: the meter could start on the ones after it.
    Entry resolve(std::size_t entry, std::int64_t at);
    void prompt_answer(std::int64_t ms);
    void proof(std::int64_t at);
    void drop_ghosts_fitting_current();
    Entry* open_attempt();        // the newest attempt of the exchange on the wire
    std::size_t first_attempt() const;  // the oldest one's index (size(): none)
    void drop_first_attempt();          // it was answered, badly

    std::deque<Entry> entries_;
    QByteArray pending_;  // bytes that do not yet make a frame
    std::int64_t pending_at_ = 0;

    // The exchange on the wire.
    std::uint64_t exchange_ = 0;
    QByteArray request_;
    int expected_ = 0;
    bool open_ = false;  // an attempt waits for its reply
    std::int64_t attempt_due_ = 0;
    std::int64_t settle_until_ = 0;
    QByteArray candidate_;
    // The frame held is as like a reply to an earlier, different write of
    // the same register as to the write on the wire (an echo names no value).
    bool candidate_in_doubt_ = false;
    bool echo_in_doubt_ = false;
    Verdict verdict_ = Verdict::None;
    QByteArray taken_, judged_;
    bool answered_ = false;        // this exchange got any frame
    bool previous_answered_ = true;  // the one before did (a fresh line: assume so)

    QByteArray last_taken_;
    std::int64_t last_input_at_ = 0;
    std::int64_t quiet_until_ = 0;  // after a proof: no frame before
    std::int64_t quiet_started_ = 0;
    bool just_taken_ = false;  // a frame was taken in the bytes being read
    std::vector<std::int64_t> prompt_samples_;  // the latest prompt answers
    int prompt_run_ = 0;
    std::int64_t pace_ms_ = 0;
    int paced_bytes_ = 0;  // the longest exchange seen taking the wire's time
    int paced_samples_ = 0;
    bool unpaced_ = false; // an exchange took far less than the wire's time
    bool wire_proof_pending_ = false;  // the last check of the wire's time was a proof
    int baud_ = 0;
    std::uint64_t proofs_ = 0;
    std::int64_t grace_ms_;
};

}  // namespace meter
