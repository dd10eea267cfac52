/*
 * Serves the model on a pseudo-terminal or a given tty from one background thread. serve polls the
 * line and collects bytes, handle_input cuts them into frames, and respond logs each one, picks
 * its fault, asks the model and sends the reply or queues it by due time. The caller's threads
 * share the model, faults and logs with it under mu_, while the partial frame and the reply queue
 * are used by the serving thread. stop wakes that thread from either place it can wait, joins it
 * and then closes the descriptors.
 */
#include "metersim/meter_sim.h"

#include "link/frames.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace metersim {

namespace {

// The monotonic clock is unaffected by changes to the time of day, and sleep_until uses the same
// one, so their values can be compared.
std::int64_t now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The deadline is absolute: an interrupted sleep resumes without growing longer, and a moment
// already past returns at once.
void sleep_until(std::int64_t ns)
{
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

bool make_raw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// A partial frame older than this is line noise and is dropped.
constexpr int frame_gap_ms = 50;

}  // namespace

// "delay:300" gives Delay with 300, and "short" alone gives an argument of 0. An argument that is
// no number clears ok though the kind is returned. Hold has no name here and can only be set from
// code.
Fault parse_fault(const QString& text, bool* ok)
{
    const QString name = text.section(u':', 0, 0).trimmed();
    bool num_ok = true;
    const QString arg_text = text.section(u':', 1);
    const int arg = arg_text.isEmpty() ? 0 : arg_text.toInt(&num_ok);
    static const std::pair<const char*, Fault::Kind> names[] = {
        {"none", Fault::None},       {"no-reply", Fault::NoReply},
        {"short", Fault::ShortReply}, {"bad-crc", Fault::BadCrc},
        {"wrong-station", Fault::WrongStation}, {"delay", Fault::Delay}, {"late", Fault::Late},
        {"repeat", Fault::Repeat},   {"no-echo", Fault::NoEcho},  {"exception", Fault::Exception}};
    for (auto [n, k] : names)
        if (name == QLatin1String(n)) {
            if (ok) *ok = num_ok;
            return Fault{k, arg};
        }
    if (ok) *ok = false;
    return {};
}

MeterSim::MeterSim() = default;

// A std::thread destroyed while still joinable would end the process, so the thread is joined
// here.
MeterSim::~MeterSim() { stop(); }

bool MeterSim::start(QString* error, const QString& device)
{
    auto fail = [&](const QString& what) {
        // The errno text is taken before stop(), whose own calls could change errno.
        if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        stop();
        return false;
    };
    if (device.isEmpty()) {
        char name[128] = {};
        // The slave end stays open here as well; otherwise the master would report a hang-up
        // whenever the program closed its side.
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return fail(QStringLiteral("openpty"));
        // Raw before anyone opens it: no echo, no line editing, 8-bit clean.
        if (!make_raw(slave_)) return fail(QStringLiteral("tcsetattr"));
        device_ = QString::fromLocal8Bit(name);
    } else {
        master_ = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0) return fail(device);
        make_raw(master_);
        device_ = device;
    }
    // Non-blocking, so that a full line shows up as EAGAIN, which send waits out with poll.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (slave_ >= 0) fcntl(slave_, F_SETFD, FD_CLOEXEC);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return fail(QStringLiteral("pipe"));
    // Started last, when the descriptors the thread uses are all in place.
    thread_ = std::thread(&MeterSim::serve, this);
    return true;
}

// Two wake-ups are needed: the condition variable for a thread holding a reply, the pipe for one
// in poll. It does nothing harmful when called twice or without a start, since closed descriptors
// are -1.
void MeterSim::stop()
{
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) {
        const char c = 'q';
        [[maybe_unused]] auto n = ::write(wake_[1], &c, 1);
        // The join comes before the closing, or the thread could go on using a descriptor number
        // that has been given to another file.
        thread_.join();
    }
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    std::lock_guard lock(mu_);
    // Cleared so that a later start() can hold replies again.
    stopping_ = false;
}

// Runs fn with mu_ held, so a request is handled wholly before or wholly after it; a slow fn
// delays replies.
void MeterSim::with_model(const std::function<void(MeterModel&)>& fn)
{
    std::lock_guard lock(mu_);
    fn(model_);
}

void MeterSim::set_fault(Fault f)
{
    std::lock_guard lock(mu_);
    standing_ = f;
}

// Counts requests from this call on, so k = 1 hits the next one. Only frames with a good CRC and
// our station count. k must be at least 1, as the countdown fires on reaching exactly 0.
void MeterSim::fault_at(int k, Fault f)
{
    std::lock_guard lock(mu_);
    scheduled_.emplace_back(k, f);
}

void MeterSim::fault_reads_of(int reg, Fault f)
{
    std::lock_guard lock(mu_);
    by_register_.emplace_back(reg, f);
}

void MeterSim::fault_next_read_of(int reg, Fault f)
{
    std::lock_guard lock(mu_);
    next_of_register_.emplace_back(reg, f);
}

void MeterSim::clear_faults()
{
    {
        std::lock_guard lock(mu_);
        standing_ = {};
        scheduled_.clear();
        by_register_.clear();
        next_of_register_.clear();
        // Counts as a release, so a reply held at this moment goes out; replies already queued are
        // still sent.
        ++releases_;
    }
    released_.notify_all();
}

bool MeterSim::holding() const
{
    std::lock_guard lock(mu_);
    return holding_;
}

// True when no bytes wait unread, the thread is waiting with no partial frame or queued reply, and
// no reply is held.
bool MeterSim::owes_nothing() const
{
    int unread = 0;
    // Bytes the program wrote that the serving thread has not read yet.
    if (master_ >= 0 && ::ioctl(master_, FIONREAD, &unread) == 0 && unread > 0) return false;
    return idle_ && !holding();
}

void MeterSim::release_held()
{
    {
        std::lock_guard lock(mu_);
        // A counter rather than a flag: a hold notes its value on entry, so a release made earlier
        // does not let a later hold through.
        ++releases_;
    }
    released_.notify_all();
}

void MeterSim::set_pacing(int baud)
{
    std::lock_guard lock(mu_);
    baud_ = baud;
}

void MeterSim::set_answer_time(int ms)
{
    std::lock_guard lock(mu_);
    answer_ms_ = std::max(0, ms);
}

void MeterSim::set_log_file(const QString& path)
{
    std::lock_guard lock(mu_);
    log_path_ = path;
}

QStringList MeterSim::log() const
{
    std::lock_guard lock(mu_);
    return log_;
}

std::vector<QByteArray> MeterSim::requests() const
{
    std::lock_guard lock(mu_);
    return requests_;
}

void MeterSim::clear_log()
{
    std::lock_guard lock(mu_);
    log_.clear();
    requests_.clear();
}

// Callers hold mu_, as the list and the path are shared.
void MeterSim::note(const char* dir, const QByteArray& bytes, const QString& remark)
{
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                 + u' ' + QLatin1String(dir) + u' ' + meter::hex(bytes);
    if (!remark.isEmpty()) line += QStringLiteral(" (") + remark + u')';
    log_ << line;
    // A long run keeps the newest entries; the file keeps them all.
    if (log_.size() > 20000) log_.erase(log_.begin(), log_.begin() + 10000);
    if (!log_path_.isEmpty()) {
        // Opened and closed for each line, so the file is up to date after every entry; if it
        // cannot be opened, the line stays in memory only.
        if (FILE* f = std::fopen(QFile::encodeName(log_path_).constData(), "a")) {
            std::fprintf(f, "%s\n", line.toUtf8().constData());
            std::fclose(f);
        }
    }
}

void MeterSim::serve()
{
    char buf[1024];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // With nothing pending the wait has no limit; a partial frame limits it to the frame gap,
        // a queued reply to its due time.
        int wait_ms = pending_.isEmpty() ? -1 : frame_gap_ms;
        if (!late_.empty()) {
            // Rounded up to whole milliseconds: 0.2 ms left waits 1 ms, where rounding down would
            // give 0 and spin.
            const int until_late = static_cast<int>(std::max<std::int64_t>(0, (late_.front().due_ns - now_ns() + 999999) / 1000000));
            wait_ms = wait_ms < 0 ? until_late : std::min(wait_ms, until_late);
        }
        idle_ = late_.empty() && pending_.isEmpty();
        const int rc = ::poll(fds, 2, wait_ms);
        idle_ = false;
        if (rc < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        send_late_replies_due();
        // A timeout may have come from a queued reply instead, so the partial frame's real age is
        // checked before it is dropped.
        if (rc == 0 && !pending_.isEmpty() && now_ns() - pending_since_ >= std::int64_t(frame_gap_ms) * 1000000) {
            std::lock_guard lock(mu_);
            note("RX", pending_, QStringLiteral("incomplete frame dropped"));
            pending_.clear();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                pending_since_ = now_ns();  // the last byte's time: a gap drops a partial frame
                pending_.append(buf, n);
                handle_input();
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            usleep(10000);  // a given tty with nobody on it; do not spin
        }
    }
}

// Several requests can arrive in one read, hence the loop; an unfinished one stays in pending_ for
// the next bytes or the gap timeout.
void MeterSim::handle_input()
{
    while (pending_.size() >= 2) {
        const auto fn = static_cast<std::uint8_t>(pending_[1]);
        // A read is always 8 bytes: station, function, address, count and CRC. A write has 7 bytes
        // before its data and 2 after, so 2 data bytes make 11.
        int need = 8;
        if (fn == meter::fn_write || fn == 0x10) {
            if (pending_.size() < 7) return;
            need = 9 + static_cast<std::uint8_t>(pending_[6]);
        }
        if (pending_.size() < need) return;
        const QByteArray frame = pending_.left(need);
        pending_.remove(0, need);
        if (!meter::crc_matches(frame)) {
            std::lock_guard lock(mu_);
            note("RX", frame + pending_, QStringLiteral("bad CRC, ignored"));
            // After a bad CRC it is unknown where the next frame starts, so everything received
            // goes.
            pending_.clear();
            return;
        }
        respond(frame);
    }
}

void MeterSim::respond(const QByteArray& request)
{
    // Delays are measured from here, so the time spent handling the request does not add to them.
    const std::int64_t arrived = now_ns();
    QByteArray reply;
    Fault f;
    int baud = 0, answer_ms = 0;
    {
        std::lock_guard lock(mu_);
        note("RX", request);
        requests_.push_back(request);
        if (requests_.size() > 20000) requests_.erase(requests_.begin(), requests_.begin() + 10000);
        if (static_cast<std::uint8_t>(request[0]) != model_.station) {
            note("--", {}, QStringLiteral("station %1 is not ours, no reply").arg(int(std::uint8_t(request[0]))));
            return;
        }
        // Later choices override earlier ones: the standing fault, then faults by register, then
        // the one-time fault, then the numbered ones.
        f = standing_;
        if (request.size() >= 4 && static_cast<std::uint8_t>(request[1]) == meter::fn_read) {
            // A read of a register starts there, or up to four registers
            // before and holds it: the link may ask for registers before
            // the ones it wants.
            const int reg = static_cast<std::uint8_t>(request[2]) << 8 | static_cast<std::uint8_t>(request[3]);
            const int count = request.size() >= 6
                                ? static_cast<std::uint8_t>(request[4]) << 8 | static_cast<std::uint8_t>(request[5])
                                : 1;
            // For register 100, a read of 10 from 96 matches. One from 95 starts too far ahead,
            // and one of 2 from 98 ends at 99.
            const auto holds = [&](int r) { return reg <= r && r - reg <= 4 && r < reg + std::max(1, count); };
            for (const auto& [r, fault] : by_register_)
                if (holds(r)) f = fault;
            const auto once = std::find_if(next_of_register_.begin(), next_of_register_.end(),
                                           [&](const auto& e) { return holds(e.first); });
            if (once != next_of_register_.end()) {
                f = once->second;
                next_of_register_.erase(once);
            }
        }
        // Each entry is counted down on every request, whichever fault is chosen in the end; of
        // two that reach 0 together, the later added wins.
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            if (--it->first == 0) {
                f = it->second;
                it = scheduled_.erase(it);
            } else {
                ++it;
            }
        }
        baud = baud_;
        answer_ms = answer_ms_;
        // A request lost on the line is not heard: nothing is done of it.
        if (f.kind != Fault::NoReply) reply = model_.handle(request);
        QString remark;
        switch (f.kind) {
        case Fault::NoReply: remark = QStringLiteral("fault: request not heard"); break;
        case Fault::NoEcho:
            if (static_cast<std::uint8_t>(request[1]) == meter::fn_write) {
                reply.clear();
                remark = QStringLiteral("fault: no echo");
            }
            break;
        case Fault::ShortReply:
            // At least one byte is cut: "short:3" leaves 3 bytes, and no argument or too large a
            // one drops just the last.
            reply.truncate(f.arg > 0 ? std::min<int>(f.arg, reply.size() - 1) : reply.size() - 1);
            remark = QStringLiteral("fault: short reply");
            break;
        case Fault::BadCrc: reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x5A); remark = QStringLiteral("fault: bad CRC"); break;
        case Fault::WrongStation:
            // The CRC is made anew for the changed address, so the station is the only thing wrong
            // with the reply.
            reply.chop(2);
            reply[0] = static_cast<char>(model_.station + 1);
            meter::append_crc(reply);
            remark = QStringLiteral("fault: wrong station");
            break;
        case Fault::Exception: reply = exception_reply(request, f.arg ? f.arg : 4); remark = QStringLiteral("fault: exception"); break;
        case Fault::Delay: remark = QStringLiteral("fault: %1 ms late").arg(f.arg); break;
        case Fault::Late: remark = QStringLiteral("fault: %1 ms late, others answered meanwhile").arg(f.arg); break;
        case Fault::Repeat: remark = QStringLiteral("fault: sent again %1 ms later").arg(f.arg); break;
        case Fault::Hold: break;  // logged when released
        case Fault::None: break;
        }
        if (reply.isEmpty())
            note("--", {}, remark);
        else if (f.kind == Fault::Late)
            note("--", {}, remark);  // logged when it goes
        else if (f.kind != Fault::Hold)  // a held reply is logged when it goes
            note("TX", reply, remark);
    }
    if (f.kind == Fault::Hold) {
        std::unique_lock lock(mu_);
        const int at = releases_;
        holding_ = true;
        // The wait gives up mu_, so other threads can still call in, but the serving thread stands
        // still and later requests stay unread. stop() ends the wait and the reply is dropped.
        released_.wait(lock, [&] { return releases_ != at || stopping_; });
        if (stopping_) {
            holding_ = false;
            return;
        }
        note("TX", reply, QStringLiteral("fault: held, then released"));
    }
    if (f.kind == Fault::Late && !reply.isEmpty()) {
        const std::int64_t due = arrived + std::int64_t(f.arg) * 1000000;
        // upper_bound keeps the queue sorted by due time and puts equal times in order of
        // insertion; the loop relies on the front being the earliest.
        const auto at = std::upper_bound(late_.begin(), late_.end(), due,
                                         [](std::int64_t t, const LateReply& e) { return t < e.due_ns; });
        const int reg = static_cast<std::uint8_t>(request[2]) << 8 | static_cast<std::uint8_t>(request[3]);
        late_.insert(at, {due, reply, QStringLiteral("fault: late reply to register %1").arg(reg)});
        return;
    }
    if (!reply.isEmpty()) {
        // A held reply starts from its release, since its arrival may be long past.
        std::int64_t start = f.kind == Fault::Hold ? now_ns() : arrived;
        // Adds the time the request itself takes on the wire at 10 bits a byte: 8 bytes at 9600
        // baud take about 8.3 ms.
        if (baud > 0) start += std::int64_t(request.size()) * 10 * 1000000000LL / baud;
        if (f.kind == Fault::Delay) start += std::int64_t(f.arg) * 1000000;
        auto queue = [&](std::int64_t due, const QString& remark, bool noted) {
            const auto at = std::upper_bound(late_.begin(), late_.end(), due,
                                             [](std::int64_t t, const LateReply& e) { return t < e.due_ns; });
            late_.insert(at, {due, reply, remark, noted});
        };
        std::int64_t sent_at = 0;
        if (answer_ms > 0 && f.kind != Fault::Hold && f.kind != Fault::Delay) {
            // The meter's answer time, in turn: every reply takes as long,
            // and the requests that come meanwhile are taken in.
            sent_at = start + std::int64_t(answer_ms) * 1000000;
            // Marked as noted because the TX line was already written above; otherwise it would be
            // logged twice.
            queue(sent_at, {}, true);
            if (baud > 0) sent_at += std::int64_t(reply.size()) * 10 * 1000000000LL / baud;
        } else {
            if (f.kind == Fault::Delay) start += std::int64_t(answer_ms) * 1000000;
            // Sent from here, so a delayed reply keeps the following requests waiting, unlike a
            // late one.
            send(reply, start);
            sent_at = now_ns();
        }
        // The copy goes arg ms after the reply's last byte, among the
        // replies to whatever comes meanwhile.
        if (f.kind == Fault::Repeat) queue(sent_at + std::int64_t(f.arg) * 1000000, QStringLiteral("fault: the reply again"), false);
    }
    if (f.kind == Fault::Hold) {
        std::lock_guard lock(mu_);
        holding_ = false;  // only once the reply is on the line
    }
}

void MeterSim::send_late_replies_due()
{
    // The clock is read again for each reply, so one that falls due while another is being sent
    // goes out in the same call.
    while (!late_.empty() && late_.front().due_ns <= now_ns()) {
        const LateReply r = late_.front();
        late_.erase(late_.begin());
        if (!r.noted) {
            std::lock_guard lock(mu_);
            note("TX", r.bytes, r.remark);
        }
        send(r.bytes, now_ns());
    }
}

void MeterSim::send(const QByteArray& bytes, std::int64_t start_ns)
{
    int baud;
    {
        std::lock_guard lock(mu_);
        // Copied so that mu_ is free during the sending, which at a low rate can take long.
        baud = baud_;
    }
    // Handles partial writes. When the line is full it waits up to 100 ms for room and tries
    // again; any other error gives up the rest of the reply.
    auto write_all = [&](const char* p, qsizetype n) {
        while (n > 0) {
            const ssize_t w = ::write(master_, p, static_cast<size_t>(n));
            if (w > 0) {
                p += w;
                n -= w;
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                pollfd pf{master_, POLLOUT, 0};
                ::poll(&pf, 1, 100);
            }
        }
    };
    if (baud <= 0) {
        if (start_ns > now_ns()) sleep_until(start_ns);
        write_all(bytes.constData(), bytes.size());
        return;
    }
    // Each byte leaves when the wire would have finished it: 10 bits a byte.
    const std::int64_t byte_ns = 10 * 1000000000LL / baud;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each deadline counts from start_ns, so one late wake-up does not push back the bytes
        // after it. At 9600 baud a byte takes 1041666 ns.
        sleep_until(start_ns + (i + 1) * byte_ns);
        write_all(bytes.constData() + i, 1);
    }
}

}  // namespace metersim
