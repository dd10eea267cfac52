#pragma once
// What the user reads when the link cannot reach the meter: the port, its
// device and the reason, all in Chinese ("通讯口1（/dev/ttyS4）无法打开：
// 设备不存在"). The serial port library's own texts are English and name no
// port, so they are never shown; its error codes are translated here.
#include <QSerialPort>
#include <QString>
#include <optional>

namespace meter {

// "通讯口1（/dev/ttyS4）", or "通讯口1（未设置设备）" for an empty setting.
QString port_label(int n, const QString& device);
// "USB通讯口".
QString usb_label();

// The path a device setting names: a bare name such as "ttyUSB0" lives in
// /dev, as the serial port library takes it.
QString device_path(const QString& device);

// Why a device cannot be a serial port, looked at before it is opened: an
// empty setting, a missing path, a folder or plain file, no access rights.
// nullopt when nothing is seen to be wrong.
std::optional<QString> device_problem(const QString& device);

// The serial port library's error code as a reason.
QString serial_error_reason(QSerialPort::SerialPortError e);

}  // namespace meter
