#pragma once
// The simulated meter's registers and command logic, without any I/O: one
// request frame in (its CRC already checked), the reply bytes out.
//
// Pages 0 to 4 each hold 65536 registers. Register 0 takes the command
// codes: 128 + n locks page n, freezing a snapshot that every read then
// serves until 0 (or 1..4) releases it; a read of register 0 gives the
// locked page in its low 3 bits. Unlocked reads serve the live page 0,
// whose run-time and time registers advance with every request.
//
// Unless a scenario says otherwise every value names its own place: a float
// or long at register r of page p holds p * 100000 + r, a 16-bit register
// holds r mod 32768, so a test sees at once whether it read the right
// register of the right page.
//
// A scenario's "load" walks the bench's load ladder: its steady values are
// those of full load, the "scaled" ones (currents, powers) follow the
// load, the "idle" ones take their no-load values while no current flows.
// The first steady-state read finds the first step; one that comes
// "next_after_s" seconds or more after the previous finds the next step,
// as when the operator switches the load bank between two polls, while
// the closer reads of an inspection find the load unchanged.
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace metersim {

class MeterModel {
public:
    static constexpr int pages = 5;

    MeterModel();

    // A scenario file (JSON, see scenarios/default.json) overlays values.
    bool load_scenario(const QString& path, QString* error);
    bool load_scenario_json(const QByteArray& json, QString* error);

    int station = 1;
    bool drift = false;  // live steady values move with every request
    bool counters = true;  // run-time and time registers advance (a scenario may fix them)
    // 0..4: a meter whose page selection is stuck, so every lock freezes
    // this page whichever page its code names; -1: none.
    int stuck_page = -1;

    // Replies to one complete, CRC-checked request addressed to this meter.
    QByteArray handle(const QByteArray& request);

    int locked_page() const { return locked_; }
    int test_state() const { return test_state_; }  // last start code, 0 when stopped
    int energy_state() const { return energy_; }
    const std::vector<int>& codes() const { return codes_; }
    const QByteArray& clock_bcd() const { return clock_; }

    // Milliseconds of the bench's clock; the model's own uptime when empty.
    std::function<std::int64_t()> clock;
    int load_step() const { return load_step_; }  // index into the ladder

    std::uint16_t reg(int page, int r) const { return live_[page][r]; }
    void set_reg(int page, int r, std::uint16_t v) { live_[page][r] = v; }
    void set_float(int page, int r, float v);
    void set_long(int page, int r, std::int32_t v);
    float get_float(int page, int r) const;

private:
    std::uint16_t served(int r) const;
    std::int64_t now() const { return clock ? clock() : uptime_.elapsed(); }
    bool load_ladder(const QJsonObject& o, QString* error);
    void steady_read();
    void apply_load();
    void put_live(int r, float v);
    void command(int code);
    QByteArray read_reply(const QByteArray& req);
    QByteArray write_reply(const QByteArray& req);

    std::array<std::vector<std::uint16_t>, pages> live_;
    std::vector<std::uint16_t> snapshot_;
    int locked_ = -1;
    int test_state_ = 0;
    int energy_ = 0;
    std::uint32_t generation_ = 0;
    std::vector<int> codes_;
    QByteArray clock_;
    // The live steady values that wobble, and what they wobble around.
    static constexpr int drift_first = 30, drift_end = 96;
    std::vector<float> drift_base_;
    // The load ladder: fractions of full load, the floats that follow it
    // and those with a no-load value of their own.
    std::vector<double> ladder_;
    std::int64_t next_after_ms_ = 0;
    struct LoadValue {
        int reg;
        float full;       // at full load
        float none = 0;   // with no current (the "idle" ones)
    };
    std::vector<LoadValue> scaled_, idle_;
    int load_step_ = 0;
    std::int64_t last_steady_read_ = -1;
    QElapsedTimer uptime_;
};

QByteArray exception_reply(const QByteArray& request, int code);

}  // namespace metersim
