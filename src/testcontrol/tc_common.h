#pragma once
// Small helpers shared by the test-control jobs: the station number from the
// station box, the general number text the stored cells use, and the guard
// that turns a link or conversion failure into the job's error text.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace testcontrol {

// A run-time failure of a job (a station text that is not a number, a time
// divisor of 0): the job's error tail shows what().
class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The station box's text as the meter's address (the link's one reading);
// throws meter::LinkError when the text is no station.
std::uint8_t station_of(const QString& text);

// A number as its general decimal text: no leading blank, no grouping, no
// trailing zeros, at most 15 significant digits (110, 7.5, 31.25, 0).
QString general_text(double v);

}  // namespace testcontrol
