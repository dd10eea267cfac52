/*
 * Keeps five pages of 16-bit registers and turns one request frame into one reply. handle first
 * moves the live values on, unless a page is locked, then passes the frame to read_reply or
 * write_reply. Writes to register 0 become commands, and a lock command copies a page into the
 * snapshot that later reads are served from. A scenario overlays the live pages and may add a load
 * ladder, which repeated steady reads climb. There is no locking here, so callers must take turns.
 */
#include "metersim/meter_model.h"

#include "link/frames.h"
#include "link/register_map.h"
#include "metersim/scenario_shapes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace metersim {

namespace {

// Copies the bytes, because reading a float through an integer pointer is undefined in C++.
std::uint32_t float_bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

}  // namespace

// Builds the five-byte refusal: station, function with its top bit set (0x03 becomes 0x83), code
// and CRC. The request must hold at least its first two bytes.
QByteArray exception_reply(const QByteArray& request, int code)
{
    QByteArray r;
    r.append(request[0]);
    r.append(static_cast<char>(static_cast<std::uint8_t>(request[1]) | 0x80));
    r.append(static_cast<char>(code));
    meter::append_crc(r);
    return r;
}

MeterModel::MeterModel()
{
    uptime_.start();
    for (auto& p : live_) p.assign(65536, 0);
    for (const meter::RegisterBlock& b : meter::register_map) {
        // A block listed for page 2 is filled on pages 2, 3 and 4, each with values naming its own
        // page.
        const int last_page = b.page == 2 ? 4 : b.page;  // wave pages share a layout
        for (int page = b.page; page <= last_page; ++page) {
            for (int m = 0; m < b.members; ++m) {
                const int end = std::min(65536, b.address(m, b.size));
                for (int r = b.address(m); r < end; r += (b.tp == 2 ? 1 : 2)) {
                    // The remainder keeps the value positive when read as signed 16 bits: register
                    // 40000 holds 7232.
                    if (b.tp == 2) set_reg(page, r, static_cast<std::uint16_t>(r % 32768));
                    else if (b.tp == 3) set_long(page, r, page * 100000 + r);
                    else if (r + 1 < 65536) set_float(page, r, static_cast<float>(page * 100000 + r));
                }
            }
        }
    }
    // Settings a fresh meter holds: 3P4W, 25600P, no accumulated time, unit
    // ratios, 400 V / 50 Hz ratings, 0.5 % bands.
    set_reg(0, 1, 2);
    set_reg(0, 3, 1);
    set_reg(0, 5, 0);
    const float settings[] = {1, 1, 400, 50, 50, 0.005f, 0.005f};
    // Each float takes two registers, so the list lands on 6, 8, 10 and so on up to 18; the 400 is
    // at register 10.
    for (int i = 0; i < 7; ++i) set_float(0, 6 + 2 * i, settings[i]);
    set_reg(0, 4844, 72);            // modulation points
    set_reg(1, 1, 0);                // transient record complete
    set_reg(1, 42, 800);
    set_reg(1, 43, 1);
    for (int p = 2; p <= 4; ++p) {
        set_reg(p, 1, 1);            // recording mode
        set_reg(p, 2, 25600);        // valid points
    }
}

// Stores the low word first: 1.0 is 0x3F800000, so r gets 0x0000 and r + 1 gets 0x3F80. r + 1 must
// be below 65536. Only the live page changes, not a snapshot already taken.
void MeterModel::set_float(int page, int r, float v)
{
    const std::uint32_t b = float_bits(v);
    live_[page][r] = static_cast<std::uint16_t>(b & 0xFFFF);
    live_[page][r + 1] = static_cast<std::uint16_t>(b >> 16);
}

// Same word order as set_float: 100042 is 0x000186CA, stored as 0x86CA and then 0x0001.
void MeterModel::set_long(int page, int r, std::int32_t v)
{
    const auto b = static_cast<std::uint32_t>(v);
    live_[page][r] = static_cast<std::uint16_t>(b & 0xFFFF);
    live_[page][r + 1] = static_cast<std::uint16_t>(b >> 16);
}

// Reverses set_float, and reads the live page even while a lock is in force.
float MeterModel::get_float(int page, int r) const
{
    const std::uint32_t b = live_[page][r] | (std::uint32_t(live_[page][r + 1]) << 16);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

std::uint16_t MeterModel::served(int r) const
{
    // No lock and a lock on page 0 both read as 0 here.
    if (r == 0) return static_cast<std::uint16_t>(locked_ < 0 ? 0 : locked_);
    return locked_ < 0 ? live_[0][r] : snapshot_[r];
}

// Every code is recorded, including ones with no effect. Only the lock codes reach the last line:
// 130 and 135 both lock page 2, or the stuck page when one is set. Locking again takes a fresh
// snapshot, and 0 to 4 return reads to live page 0.
void MeterModel::command(int code)
{
    codes_.push_back(code);
    if (code >= 128 && code <= 132) {
        locked_ = stuck_page >= 0 && stuck_page < pages ? stuck_page : code - 128;
    } else if (code >= 133 && code <= 137) {
        // The parameter window's "锁定0页".."锁定4页".
        locked_ = stuck_page >= 0 && stuck_page < pages ? stuck_page : code - 133;
    } else if (code >= 0 && code <= 4) {
        locked_ = -1;
        return;
    } else if (code >= 16 && code <= 18) {
        energy_ = code;
        return;
    } else if (code == 32) {
        test_state_ = 0;
        return;
    } else if ((code >= 33 && code <= 37) || code == 49) {
        test_state_ = code;
        return;
    } else {
        return;
    }
    snapshot_ = live_[locked_];
}

// Address and count arrive high byte first, but register values go out low byte first. The count
// is checked before the range, so a count of 0 gives code 3 at any address.
QByteArray MeterModel::read_reply(const QByteArray& q)
{
    const int first = static_cast<std::uint8_t>(q[2]) * 256 + static_cast<std::uint8_t>(q[3]);
    const int count = static_cast<std::uint8_t>(q[4]) * 256 + static_cast<std::uint8_t>(q[5]);
    if (count < 1 || count > 255) return exception_reply(q, 3);
    if (first + count > 65536) return exception_reply(q, 2);
    QByteArray r;
    r.reserve(5 + 2 * count);
    // The byte count has one byte and keeps only the low eight bits: 200 registers send 400 data
    // bytes and a count byte of 144.
    r.append(q[0]).append(q[1]).append(static_cast<char>((2 * count) & 0xFF));
    for (int i = 0; i < count; ++i) {
        const std::uint16_t v = served(first + i);
        r.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
    }
    meter::append_crc(r);
    return r;
}

// The payload length in byte 6 chooses the meaning. Values change the live page 0 even during a
// lock, so a locked reader does not see them until a release or a new lock. The reply repeats the
// first six bytes with a new CRC.
QByteArray MeterModel::write_reply(const QByteArray& q)
{
    const int first = static_cast<std::uint8_t>(q[2]) * 256 + static_cast<std::uint8_t>(q[3]);
    const int n = static_cast<std::uint8_t>(q[6]);
    const auto d = [&](int i) { return static_cast<std::uint8_t>(q[7 + i]); };
    if (first == meter::reg::clock && n == 6) {
        clock_ = q.mid(7, 6);
    } else if (n == 1) {
        if (first == 0) command(d(0));
        else live_[0][first] = d(0);
    } else if (n == 2) {
        // Two-byte values come high byte first, 01 90 being 400, whereas the four-byte form below
        // has the low byte first in each register.
        const int v = d(0) << 8 | d(1);
        if (first == 0) command(v);
        else live_[0][first] = static_cast<std::uint16_t>(v);
    } else if (n == 4 && first + 1 < 65536) {
        live_[0][first] = static_cast<std::uint16_t>(d(0) | d(1) << 8);
        live_[0][first + 1] = static_cast<std::uint16_t>(d(2) | d(3) << 8);
    } else {
        return exception_reply(q, 3);
    }
    QByteArray r = q.left(6);
    meter::append_crc(r);
    return r;
}

// Writes a load-dependent float wherever it can be read from. The drift base must follow, or the
// next wobble would bring back the previous load's value; register 34 is entry (34 - 30) / 2 = 2.
// A snapshot of page 0 is updated too, so the read that changed the step already shows it under a
// lock.
void MeterModel::put_live(int r, float v)
{
    set_float(0, r, v);
    if (r >= drift_first && r < drift_end && !drift_base_.empty())
        drift_base_[static_cast<std::size_t>((r - drift_first) / 2)] = v;
    if (locked_ == 0 && r + 1 < static_cast<int>(snapshot_.size())) {
        snapshot_[static_cast<std::size_t>(r)] = live_[0][r];
        snapshot_[static_cast<std::size_t>(r + 1)] = live_[0][r + 1];
    }
}

// Scaled values are the full-load figure times the step: 90 at step 0.5 gives 45. Idle values
// switch to their no-load figure only when the step is exactly 0.
void MeterModel::apply_load()
{
    if (ladder_.empty()) return;
    const double x = ladder_[static_cast<std::size_t>(load_step_)];
    for (const LoadValue& v : scaled_) put_live(v.reg, static_cast<float>(v.full * x));
    for (const LoadValue& v : idle_) put_live(v.reg, x == 0 ? v.none : v.full);
}

// Measures the gap between consecutive reads, not the time since the last step. With a 5 s limit,
// reads at 0, 2 and 8 s advance once, at 8 s. The first read only records its time, and after the
// last step the ladder starts over.
void MeterModel::steady_read()
{
    if (ladder_.empty()) return;
    const std::int64_t t = now();
    if (last_steady_read_ >= 0 && t - last_steady_read_ >= next_after_ms_) {
        load_step_ = (load_step_ + 1) % static_cast<int>(ladder_.size());
        apply_load();
    }
    last_steady_read_ = t;
}

// Needs a whole frame, since the address bytes are read without a length check. While a page is
// locked, neither counters nor drift move.
QByteArray MeterModel::handle(const QByteArray& q)
{
    if (locked_ < 0) {
        ++generation_;
        if (counters) {
            set_long(0, meter::reg::run_time, static_cast<std::int32_t>(3600 + generation_));
            set_long(0, meter::reg::time, static_cast<std::int32_t>(43200 + generation_));
        }
        // A small wobble around the scenario's own values, in proportion to
        // each: a zero stays zero and a power factor stays below one, however
        // long the demonstration runs.
        if (drift) {
            if (drift_base_.empty())
                for (int r = drift_first; r < drift_end; r += 2) drift_base_.push_back(get_float(0, r));
            const int k = static_cast<int>(generation_ % 8);
            // k climbs from 0 to 4 and falls back over eight requests, so the factor runs between
            // 1.0 and 1.0004. It multiplies the stored base, not the last result, so nothing
            // accumulates.
            const float wobble = 1.0f + 0.0001f * static_cast<float>(k < 4 ? k : 8 - k);
            for (int r = drift_first, i = 0; r < drift_end; r += 2, ++i)
                set_float(0, r, drift_base_[static_cast<std::size_t>(i)] * wobble);
        }
    }
    // Runs before read_reply, so the read that moves the load on already carries the new step's
    // values. Only a read starting exactly at this register counts.
    if (static_cast<std::uint8_t>(q[1]) == meter::fn_read
        && static_cast<std::uint8_t>(q[2]) * 256 + static_cast<std::uint8_t>(q[3]) == meter::reg::steady_block_a)
        steady_read();
    switch (static_cast<std::uint8_t>(q[1])) {
    case meter::fn_read: return read_reply(q);
    case meter::fn_write: return write_reply(q);
    default: return exception_reply(q, 1);
    }
}

bool MeterModel::load_scenario(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    return load_scenario_json(f.readAll(), error);
}

// Lays the JSON over what the model already holds: absent keys keep their present values. Pages
// are applied in order, so those before a bad page number stay changed when this returns false.
bool MeterModel::load_scenario_json(const QByteArray& json, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("scenario: %1").arg(pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    station = root.value(QLatin1String("station")).toInt(station);
    drift = root.value(QLatin1String("drift")).toBool(drift);
    counters = root.value(QLatin1String("counters")).toBool(counters);
    for (const QJsonValue pv : root.value(QLatin1String("pages")).toArray()) {
        const QJsonObject po = pv.toObject();
        const int page = po.value(QLatin1String("page")).toInt(-1);
        if (page < 0 || page >= pages) {
            if (error) *error = QStringLiteral("scenario: page must be 0 to 4");
            return false;
        }
        // Each key is a first register and its array fills the ones after it: "30": [1.5, 2.5]
        // under floats sets 30 and 32. The first value that would not fit ends the overlay for
        // that kind.
        auto each = [&](const char* key, int width, auto put) {
            const QJsonObject o = po.value(QLatin1String(key)).toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                int r = it.key().toInt();
                for (const QJsonValue v : it.value().toArray()) {
                    if (r < 0 || r + width > 65536) return;
                    put(r, v.toDouble());
                    r += width;
                }
            }
        };
        each("floats", 2, [&](int r, double v) { set_float(page, r, static_cast<float>(v)); });
        each("longs", 2, [&](int r, double v) { set_long(page, r, static_cast<std::int32_t>(v)); });
        each("ints", 1, [&](int r, double v) {
            // Goes through a signed 16-bit value so that -1 is stored as 65535.
            set_reg(page, r, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        });
        for (const QJsonValue sv : po.value(QLatin1String("sines")).toArray()) draw_sine(*this, page, sv.toObject());
        for (const QJsonValue cv : po.value(QLatin1String("curves")).toArray()) draw_curve(*this, page, cv.toObject());
        for (const QJsonValue sv : po.value(QLatin1String("spans")).toArray()) figure_span(*this, page, sv.toObject());
    }
    // The load comes last because it takes its full-load figures from the page 0 floats the pages
    // have just set.
    if (root.contains(QLatin1String("load")))
        return load_ladder(root.value(QLatin1String("load")).toObject(), error);
    ladder_.clear();  // a scenario without a load leaves its values as they are
    return true;
}

bool MeterModel::load_ladder(const QJsonObject& o, QString* error)
{
    ladder_.clear();
    scaled_.clear();
    idle_.clear();
    for (const QJsonValue v : o.value(QLatin1String("steps")).toArray()) ladder_.push_back(v.toDouble());
    if (ladder_.empty()) {
        if (error) *error = QStringLiteral("scenario: a load needs its steps");
        return false;
    }
    next_after_ms_ = static_cast<std::int64_t>(o.value(QLatin1String("next_after_s")).toDouble(5) * 1000);
    // "scaled": register -> how many floats from it; "idle": register -> the
    // no-load values from it.
    const QJsonObject scaled = o.value(QLatin1String("scaled")).toObject();
    // A key of "40" with the value 3 collects the floats at 40, 42 and 44. Registers outside the
    // page are skipped.
    for (auto it = scaled.begin(); it != scaled.end(); ++it)
        for (int k = 0, r = it.key().toInt(); k < it.value().toInt(); ++k, r += 2)
            if (r >= 0 && r + 1 < 65536) scaled_.push_back({r, get_float(0, r)});
    const QJsonObject idle = o.value(QLatin1String("idle")).toObject();
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        int r = it.key().toInt();
        for (const QJsonValue v : it.value().toArray()) {
            if (r >= 0 && r + 1 < 65536) idle_.push_back({r, get_float(0, r), static_cast<float>(v.toDouble())});
            r += 2;
        }
    }
    // The ladder begins at step 0 with no read on record, so the first steady read finds step 0
    // however long it takes to come.
    load_step_ = 0;
    last_steady_read_ = -1;
    apply_load();
    return true;
}

}  // namespace metersim
