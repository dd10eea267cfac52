#pragma once
// The one row of table sys: what start-up reads and shut-down writes back,
// with the conversions and Null rules of each field.
#include <QString>
#include <array>

class Database;

struct SysRow {
    QString title;
    bool a3 = false;   // curve-print page A3 (stored -1 / 0)
    bool dw = false;   // curve-print background pattern (stored -1 / 0)
    QString taiwei;    // station text, as typed
    int io = 0;        // port list position, -1 none, 6 "usb"
    QString band;      // baud text, as typed
    std::array<float, 10> limits{};  // Uup Udn Iup Idn Pup Pdn PFup PFdn Fup Fdn
    float eddy = 0;
    float edpl = 0;
    float f2 = 50;     // Null reads as 50
    bool b1 = false;   // Null reads as off; stored -1 / 0
};

namespace sys_settings {

// Reads the first row. false with the reason when the row is missing, a
// field other than f2 and b1 is Null, or the port position is outside -1..6.
bool read(Database& db, SysRow* row, QString* error, QString* details = nullptr);
// Writes every field of the first row. false with the reason on failure.
// On failure *error says why in Chinese and *details keeps the database
// driver's own text.
bool write(Database& db, const SysRow& row, QString* error, QString* details = nullptr);

}  // namespace sys_settings
