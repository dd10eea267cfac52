#pragma once
// What the link reaches the meter through: a serial line and the clock its
// waits run on. The program's line is the serial port (link/serial_line.h),
// whose waits pump events; a simulation gives the link a virtual line and
// clock instead, on which the real link runs with no port and no real time.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace meter {

// Bytes as they came off the line, with the time they came.
struct LineInput {
    std::int64_t at = 0;
    QByteArray bytes;
};

class LinkLine {
public:
    virtual ~LinkLine() = default;

    // The line's monotonic clock, in milliseconds.
    virtual std::int64_t now_ms() const = 0;

    // Opens the device at baud, 8 data bits, no parity, one stop bit.
    // nullopt when open, else why not, in the user's words.
    virtual std::optional<QString> open(const QString& device, int baud) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The open line reported an error (the next exchange opens it afresh).
    virtual bool in_error() const = 0;
    // The device went away while open.
    virtual bool gone() const = 0;

    virtual void write(const QByteArray& bytes) = 0;
    // Everything that came since the last take, oldest first, each piece
    // stamped with the time it came (also what came while nobody waited).
    virtual std::vector<LineInput> take() = 0;
    // Returns at `until`, or earlier once bytes have come or the device
    // went away. The serial port's wait keeps the windows alive meanwhile.
    virtual void wait(std::int64_t until) = 0;
};

}  // namespace meter
