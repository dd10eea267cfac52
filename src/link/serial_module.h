#pragma once
// The functions of the serial port module (serial_module.cpp, built as
// gentest-serial.so beside the program): everything of Qt's serial port
// support the link calls by name. The link opens the module with its first
// exchange on a serial port (link/serial_port.h), so that a start does not
// load Qt's serial port support and the udev library behind it.
#include <QMetaObject>
#include <QString>

#include <functional>

class QIODevice;
class QObject;

extern "C" {
QIODevice* gentest_serial_new();
void gentest_serial_set_up(QIODevice* port, const QString* path, int baud);
int gentest_serial_error(const QIODevice* port);
void gentest_serial_clear_error(QIODevice* port);
void gentest_serial_clear_input(QIODevice* port);
void gentest_serial_flush(QIODevice* port);
QMetaObject::Connection gentest_serial_on_error(QIODevice* port, QObject* context,
                                                const std::function<void(int)>* fn);
}

#define GENTEST_SERIAL_FUNCTIONS(X)                                                         \
    X(gentest_serial_new) X(gentest_serial_set_up) X(gentest_serial_error)                 \
    X(gentest_serial_clear_error) X(gentest_serial_clear_input) X(gentest_serial_flush)    \
    X(gentest_serial_on_error)
