#pragma once
// The serial port of the link, through the serial port module
// (serial_module.h), opened with the first port: the port is a QIODevice
// for reading and writing, and its serial settings and errors go through
// here rather than through QSerialPort, which the program does not link.
#include <QIODevice>
#include <QMetaObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <memory>

namespace serial_port {

// A closed port; nullptr, with *error saying why (a Chinese sentence),
// when the serial port module cannot be opened.
std::unique_ptr<QIODevice> make(QString* error);

// For a port of make() (the module is open then).
void set_up(QIODevice& port, const QString& path, int baud);  // 8 data bits, no parity, 1 stop bit
QSerialPort::SerialPortError error(const QIODevice& port);
void clear_error(QIODevice& port);
void clear_input(QIODevice& port);
void flush(QIODevice& port);
// fn(error) on each error the port reports, while context lives.
QMetaObject::Connection on_error(QIODevice& port, QObject* context,
                                 std::function<void(QSerialPort::SerialPortError)> fn);

}  // namespace serial_port
