#pragma once
// The simulated meter on a virtual serial line with a virtual clock: the
// link runs on it as on the serial port, with no pty and no real time, so
// that a run of many jobs through every fault takes microseconds and comes
// out the same on every machine. Bytes take the wire's time at the line's
// baud (10 bits a byte); the meter answers each request after its answer
// time, in turn, and a fault can be played on any request it is sent.
//
// Each piece of a reply that reaches the program is tagged with the request
// it answers and how, so that a check can tell which reply a job took.
#include "link/line.h"
#include "metersim/meter_model.h"

#include <cstdint>
#include <map>
#include <vector>

namespace metersim {

struct LineFault {
    enum Kind {
        None,
        LostRequest,  // the request never reaches the meter
        LostReply,    // the meter acts on it; its reply never reaches the program
        Late,         // the reply comes `ms` after the request; in turn, the
                      // meter takes no other request meanwhile; out of turn,
                      // it answers the ones behind it as ever
        Repeat,       // the reply, and its copy `ms` after its last byte
        Garbled,      // one byte of the reply flipped on the way
    };
    Kind kind = None;
    int ms = 0;
    bool in_turn = true;
};

class VirtualLine : public meter::LinkLine {
public:
    explicit VirtualLine(MeterModel& model);

    void set_baud(int baud) { baud_ = baud; }  // 0: bytes take no time
    void set_answer_ms(int ms) { answer_us_ = std::int64_t(ms) * 1000; }
    // The fault played on the n-th request sent from now on (1 = the next).
    void fault_at(int n, LineFault f) { faults_[sent_ + n] = f; }
    // A fault played on every request from now on (None: no more).
    void set_standing(LineFault f) { standing_ = f; }
    void clear_faults()
    {
        faults_.clear();
        standing_ = {};
    }
    int sent() const { return sent_; }
    // The meter's own reply to the request-th frame: came to the program
    // (whole), or is still on its way.
    bool reply_came(int request) const;
    bool reply_coming(int request) const;
    // Time goes by with nobody waiting (between two jobs).
    void idle(std::int64_t ms);
    // Every reply and copy the meter will send has come, and the meter
    // takes the next request at once.
    bool owes_nothing() const;
    std::int64_t now_us() const { return now_us_; }

    // What went on the wire: every request the program sent (its index
    // from 1, its bytes, whether the meter heard it), and every piece of a
    // reply the program was given.
    struct Request {
        int index = 0;
        QByteArray bytes;
        bool heard = false;
        std::int64_t at_us = 0;
        QByteArray reply;  // what the meter answered (whether it came or not)
    };
    struct Delivery {
        std::int64_t at_us = 0;
        QByteArray bytes;
        int request = 0;    // the request it answers
        bool copy = false;  // a repeat's copy
        bool garbled = false;
    };
    const std::vector<Request>& requests() const { return requests_; }
    const std::vector<Delivery>& delivered() const { return delivered_; }

    // meter::LinkLine
    std::int64_t now_ms() const override { return now_us_ / 1000; }
    std::optional<QString> open(const QString&, int) override;
    void close() override;
    bool is_open() const override { return open_; }
    bool in_error() const override { return false; }
    bool gone() const override { return false; }
    void write(const QByteArray& bytes) override;
    std::vector<meter::LineInput> take() override;
    void wait(std::int64_t until) override;

private:
    std::int64_t wire_us(qsizetype bytes) const;
    // The first time at or after `at` when the meter's line is free for a
    // reply `us` long; the slot is then taken.
    std::int64_t transmit(std::int64_t at, std::int64_t us);
    void schedule(Delivery d);
    void deliver_due();

    MeterModel& model_;
    int baud_ = 9600;
    std::int64_t answer_us_ = 5000;
    std::int64_t now_us_ = 0;
    bool open_ = false;
    int sent_ = 0;
    std::map<int, LineFault> faults_;
    LineFault standing_;
    std::int64_t meter_free_us_ = 0;  // when the meter takes its next request
    std::vector<std::pair<std::int64_t, std::int64_t>> busy_;  // the meter's transmissions
    std::vector<Delivery> coming_;  // by time
    std::vector<Delivery> arrived_;  // not yet taken
    std::vector<Request> requests_;
    std::vector<Delivery> delivered_;
};

}  // namespace metersim
