#pragma once
// The simulated meter on a serial line: a pseudo-terminal of its own (or a
// tty it is given), served by a thread of its own so that it answers like
// an independent device while the program waits. It can pace its bytes at a
// baud rate as the wire would, inject faults and keeps a timestamped log of
// every request and reply.
#include "metersim/meter_model.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace metersim {

struct Fault {
    enum Kind {
        None,
        NoReply,       // the request is lost on the line: not heard, not answered
        ShortReply,    // only arg bytes of the reply (default: all but one)
        BadCrc,        // the last CRC byte flipped
        WrongStation,  // the reply names station + 1
        Delay,         // the reply comes arg ms late; the meter answers nothing
                       // else meanwhile (what came is answered in turn)
        Late,          // the reply comes arg ms late; the meter goes on
                       // answering the requests that follow meanwhile
        Repeat,        // the reply, and the same bytes again arg ms after it (a
                       // converter that repeats a frame, a second device)
        NoEcho,        // silent to writes only
        Exception,     // an exception reply (code arg, default 4)
        Hold,          // the reply waits for release_held() (tests only: the
                       // meter answers when the test lets it)
    };
    Kind kind = None;
    int arg = 0;
};
// "no-reply", "short:5", "bad-crc", "wrong-station", "delay:300",
// "late:1500", "repeat:60", "no-echo", "exception:4", "none"; *ok false
// for anything else. A request ignored once is "no-reply@K".
Fault parse_fault(const QString& text, bool* ok);

class MeterSim {
public:
    MeterSim();
    ~MeterSim();
    MeterSim(const MeterSim&) = delete;
    MeterSim& operator=(const MeterSim&) = delete;

    // Opens a pseudo-terminal (or the tty `device`) and starts serving.
    bool start(QString* error, const QString& device = {});
    void stop();
    // The path the program opens: the pty's slave (or the given device).
    QString device() const { return device_; }

    // Runs fn on the model with the serving thread held off.
    void with_model(const std::function<void(MeterModel&)>& fn);

    void set_fault(Fault f);             // every request until cleared
    void fault_at(int k, Fault f);       // only the k-th request from now (1 = next)
    // A read of a register starts there, or a few registers before and
    // holds it (the link may ask for registers before the ones it wants).
    void fault_reads_of(int reg, Fault f);  // every read of register reg until cleared
    void fault_next_read_of(int reg, Fault f);  // only the next read of register reg
    void clear_faults();                 // also sends a held reply
    // A reply held by Fault::Hold waits (true from its request until it is
    // on the line); release_held() sends it.
    bool holding() const;
    void release_held();
    // Every request that came has had its replies (late ones and repeats
    // too): the meter waits for the next request.
    bool owes_nothing() const;
    void set_pacing(int baud);           // 0: bytes go out at once
    // The least time the meter takes to answer a request (0: at once).
    void set_answer_time(int ms);
    void set_log_file(const QString& path);

    QStringList log() const;             // "hh:mm:ss.zzz RX 01 03 ..." / "... TX ..."
    std::vector<QByteArray> requests() const;
    void clear_log();

private:
    void serve();
    void handle_input();
    void respond(const QByteArray& request);
    void note(const char* dir, const QByteArray& bytes, const QString& remark = {});
    void send(const QByteArray& bytes, std::int64_t start_ns);
    void send_late_replies_due();

    MeterModel model_;
    mutable std::mutex mu_;
    std::condition_variable released_;  // a held reply may go
    int releases_ = 0;
    bool holding_ = false;
    bool stopping_ = false;
    std::thread thread_;
    int master_ = -1;
    int slave_ = -1;     // held open so the pty never hangs up between exchanges
    int wake_[2] = {-1, -1};
    QString device_;
    QByteArray pending_;
    // Replies of Fault::Late, in the order they fall due (serving thread only).
    struct LateReply {
        std::int64_t due_ns;
        QByteArray bytes;
        QString remark;
        bool noted = false;  // logged when it was made
    };
    std::vector<LateReply> late_;
    std::atomic<bool> idle_{false};  // waiting for input with nothing to send
    std::int64_t pending_since_ = 0;  // when the last byte of pending_ came
    Fault standing_;
    std::vector<std::pair<int, Fault>> scheduled_;  // requests to go, fault
    std::vector<std::pair<int, Fault>> by_register_;  // first register of a read, fault
    std::vector<std::pair<int, Fault>> next_of_register_;  // the same, once
    int baud_ = 0;
    int answer_ms_ = 0;
    QStringList log_;
    std::vector<QByteArray> requests_;
    QString log_path_;
};

}  // namespace metersim
