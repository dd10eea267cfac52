/*
 * Runs the meter and its line on a clock that moves only in idle and wait. write settles a request
 * at once: it picks the fault, lets the model answer, books a slot on the line and queues the
 * reply under the time its last byte lands. Once the clock has reached that time, deliver_due
 * moves the reply to the arrived ones, and take hands those to the program.
 */
#include "metersim/virtual_line.h"

#include "link/frames.h"

#include <algorithm>

namespace metersim {

VirtualLine::VirtualLine(MeterModel& model) : model_(model)
{
    model_.clock = [this] { return now_ms(); };
}

std::int64_t VirtualLine::wire_us(qsizetype bytes) const
{
    return baud_ > 0 ? std::int64_t(bytes) * 10 * 1000000 / baud_ : 0;
}

std::optional<QString> VirtualLine::open(const QString&, int)
{
    open_ = true;
    arrived_.clear();
    return std::nullopt;
}

void VirtualLine::close()
{
    open_ = false;
    arrived_.clear();
}

void VirtualLine::idle(std::int64_t ms)
{
    now_us_ += ms * 1000;
    deliver_due();
}

bool VirtualLine::reply_came(int request) const
{
    return std::any_of(delivered_.begin(), delivered_.end(),
                       [request](const Delivery& d) { return d.request == request && !d.copy && !d.garbled; });
}

bool VirtualLine::reply_coming(int request) const
{
    return std::any_of(coming_.begin(), coming_.end(),
                       [request](const Delivery& d) { return d.request == request && !d.copy && !d.garbled; });
}

bool VirtualLine::owes_nothing() const { return coming_.empty() && meter_free_us_ <= now_us_; }

std::int64_t VirtualLine::transmit(std::int64_t at, std::int64_t us)
{
    std::erase_if(busy_, [this](const auto& b) { return b.second <= now_us_; });
    std::int64_t t = at;
    for (bool moved = true; moved;) {
        // busy_ is not in time order, so each move needs another pass: 50 us wanted at 120 with
        // (200, 300) and (100, 200) taken goes to 200, then to 300.
        moved = false;
        for (const auto& [from, to] : busy_)
            if (t < to && t + std::max<std::int64_t>(us, 1) > from) {
                t = to;
                moved = true;
            }
    }
    busy_.emplace_back(t, t + us);
    return t;
}

void VirtualLine::schedule(Delivery d)
{
    // Equal times keep the order they were scheduled in; deliver_due and wait rely on the earliest
    // being first.
    const auto at = std::upper_bound(coming_.begin(), coming_.end(), d.at_us,
                                     [](std::int64_t t, const Delivery& e) { return t < e.at_us; });
    coming_.insert(at, std::move(d));
}

void VirtualLine::write(const QByteArray& bytes)
{
    const int index = ++sent_;
    LineFault f = standing_;
    if (const auto it = faults_.find(index); it != faults_.end()) {
        f = it->second;
        faults_.erase(it);
    }
    Request r{index, bytes, false, now_us_};
    const std::int64_t arrival = now_us_ + wire_us(bytes.size());
    const bool ours = bytes.size() >= 8 && static_cast<std::uint8_t>(bytes[0]) == model_.station
                   && meter::crc_matches(bytes);
    if (f.kind == LineFault::LostRequest || !ours) {
        requests_.push_back(r);
        return;
    }
    r.heard = true;
    const std::int64_t start = std::max(arrival, meter_free_us_);
    // The model acts now, with the clock still at the time of sending, however late its reply is
    // due.
    const QByteArray reply = model_.handle(bytes);
    r.reply = reply;
    requests_.push_back(r);
    std::int64_t ready = start + answer_us_;
    if (f.kind == LineFault::Late) {
        // The delay counts from arrival and replaces the answer time: arrival at 10000 us and 300
        // ms give 310000. Out of turn the meter is free again from start, so a later request can
        // be answered first.
        ready = std::max(start, arrival + std::int64_t(f.ms) * 1000);
        meter_free_us_ = f.in_turn ? ready : start;
    } else {
        meter_free_us_ = ready;
    }
    if (reply.isEmpty()) return;
    const std::int64_t us = wire_us(reply.size());
    // Booked before the LostReply exit, since a lost reply still occupies the line and can delay
    // those after it.
    const std::int64_t end = transmit(ready, us) + us;
    if (f.kind == LineFault::LostReply) return;
    Delivery d{end, reply, index, false, false};
    if (f.kind == LineFault::Garbled) {
        // Keeps clear of the last two bytes: a 5-byte reply is hit at index 2, one of 6 or more at
        // index 3.
        const qsizetype k = std::min<qsizetype>(3, reply.size() - 3);
        d.bytes[k] = static_cast<char>(d.bytes[k] ^ 0x5A);
        d.garbled = true;
    }
    schedule(d);
    if (f.kind == LineFault::Repeat) {
        const std::int64_t copy_end = transmit(end + std::int64_t(f.ms) * 1000, us) + us;
        schedule(Delivery{copy_end, reply, index, true, false});
    }
}

void VirtualLine::deliver_due()
{
    std::size_t n = 0;
    while (n < coming_.size() && coming_[n].at_us <= now_us_) ++n;
    // What falls due while the line is closed is dropped and does not show in delivered_.
    for (std::size_t k = 0; k < n; ++k)
        if (open_) {
            arrived_.push_back(coming_[k]);
            delivered_.push_back(coming_[k]);
        }
    coming_.erase(coming_.begin(), coming_.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<meter::LineInput> VirtualLine::take()
{
    deliver_due();
    std::vector<meter::LineInput> out;
    out.reserve(arrived_.size());
    for (const Delivery& d : arrived_) out.push_back({d.at_us / 1000, d.bytes});
    arrived_.clear();
    return out;
}

void VirtualLine::wait(std::int64_t until)
{
    deliver_due();
    if (!arrived_.empty()) return;
    const std::int64_t target = until * 1000;
    // Stops at the first reply due by the target, so the caller can take it before more time
    // passes.
    if (!coming_.empty() && coming_.front().at_us <= target)
        now_us_ = std::max(now_us_, coming_.front().at_us);
    else
        now_us_ = std::max(now_us_, target);
    deliver_due();
}

}  // namespace metersim
