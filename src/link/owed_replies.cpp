#include "link/owed_replies.h"

#include <algorithm>

namespace meter {

namespace {
// An answer slower than this is not waited for again: a meter that paused
// once (a stalled simulator, a device being reset) would otherwise slow
// every exchange after a missed reply.
constexpr std::int64_t slowest_heeded_ms = 30000;
constexpr int exception_reply_bytes = 5;
}  // namespace

void OwedReplies::sent(std::int64_t at, int expected_bytes, int timeout_ms)
{
    owed_.push_back({at, std::max(1, expected_bytes), std::max(0, timeout_ms)});
}

void OwedReplies::received(std::int64_t at, const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (owed_.empty()) return;
        ++part_;
        if (part_ == 2) part_is_exception_ = (static_cast<std::uint8_t>(c) & 0x80) != 0;
        const int need = part_ >= 2 && part_is_exception_ ? exception_reply_bytes : owed_.front().bytes;
        if (part_ >= need) complete(at);
    }
}

void OwedReplies::cut_short(std::int64_t at)
{
    if (!owed_.empty()) complete(at);
}

void OwedReplies::complete(std::int64_t at)
{
    const Owed& o = owed_.front();
    const std::int64_t start = std::max(o.sent_at, last_reply_at_);
    slowest_ms_ = std::max(slowest_ms_, std::min(at - start, slowest_heeded_ms));
    owed_.pop_front();
    part_ = 0;
    last_reply_at_ = owed_.empty() ? 0 : at;
}

void OwedReplies::nothing_heard()
{
    if (!owed_.empty()) owed_.back().nothing_heard = true;
}

std::int64_t OwedReplies::oldest_due(int next_bytes) const
{
    if (owed_.empty()) return 0;
    const Owed& o = owed_.front();
    // A meter seen answering late is given a quarter more than its slowest
    // answer: its pace varies with what it is doing.
    std::int64_t wait = std::max<std::int64_t>(o.timeout_ms, slowest_ms_ + slowest_ms_ / 4);
    if (o.nothing_heard && o.bytes == next_bytes) wait += o.timeout_ms;
    return std::max(o.sent_at, last_reply_at_) + wait + grace_ms_;
}

void OwedReplies::give_up_oldest()
{
    if (owed_.empty()) return;
    owed_.pop_front();
    part_ = 0;
    if (owed_.empty()) last_reply_at_ = 0;
}

void OwedReplies::forget()
{
    owed_.clear();
    part_ = 0;
    last_reply_at_ = 0;
    slowest_ms_ = 0;
}

}  // namespace meter
