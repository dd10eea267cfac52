#pragma once
// The three link settings as the main window's boxes show them: station
// (Combo1, " 1" to " 6"), port (Combo2, "1 " to "6 " or "usb") and baud
// (Combo3, "9600" ...). The link asks its source afresh at every exchange;
// the main window provides the source, the defaults serve until it does.
#include <QString>
#include <functional>

namespace meter {

struct LinkSettings {
    QString station = QStringLiteral(" 1");
    QString port = QStringLiteral("1 ");
    QString baud = QStringLiteral("9600");
};

using LinkSettingsSource = std::function<LinkSettings()>;

// The serial port number of a port text: its leading number; "usb", an
// empty or a non-numeric text give 0. A number of 0 or less selects USB.
int port_number(const QString& port_text);

// The serial settings text, e.g. "9600,n,8,1".
inline QString serial_settings(const LinkSettings& s) { return s.baud + QStringLiteral(",n,8,1"); }

}  // namespace meter
