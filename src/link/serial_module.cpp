// The serial port module: built on its own (gentest-serial.so), not into
// the program; see serial_module.h.
#include "link/serial_module.h"

#include <QSerialPort>

// Keeps the functions visible to a lookup by name even when the module is built with hidden
// symbols.
#define GENTEST_EXPORT __attribute__((visibility("default")))

namespace {
// The cast is unchecked: the pointer must come from gentest_serial_new().
QSerialPort* serial(QIODevice* port) { return static_cast<QSerialPort*>(port); }
const QSerialPort* serial(const QIODevice* port) { return static_cast<const QSerialPort*>(port); }
}  // namespace

extern "C" {

// The caller owns the port; serial_port::make() puts it in a unique_ptr.
GENTEST_EXPORT QIODevice* gentest_serial_new()
{
    auto* port = new QSerialPort;
    // The longest read reply (255 registers) must fit the input buffer.
    port->setReadBufferSize(0);
    return port;
}

// Only stores the settings; opening the port is left to the caller, through QIODevice.
GENTEST_EXPORT void gentest_serial_set_up(QIODevice* port, const QString* path, int baud)
{
    QSerialPort* p = serial(port);
    p->setPortName(*path);
    p->setBaudRate(baud);
    p->setDataBits(QSerialPort::Data8);
    p->setParity(QSerialPort::NoParity);
    p->setStopBits(QSerialPort::OneStop);
    p->setFlowControl(QSerialPort::NoFlowControl);
}

// The error crosses the module boundary as a plain int, and serial_port::error() casts it back to
// the enum.
GENTEST_EXPORT int gentest_serial_error(const QIODevice* port) { return serial(port)->error(); }

GENTEST_EXPORT void gentest_serial_clear_error(QIODevice* port) { serial(port)->clearError(); }

// Drops only received data; output still waiting to be sent stays.
GENTEST_EXPORT void gentest_serial_clear_input(QIODevice* port) { serial(port)->clear(QSerialPort::Input); }

GENTEST_EXPORT void gentest_serial_flush(QIODevice* port) { serial(port)->flush(); }

GENTEST_EXPORT QMetaObject::Connection gentest_serial_on_error(QIODevice* port, QObject* context,
                                                               const std::function<void(int)>* fn)
{
    // The lambda holds its own copy of *fn, so the caller's function need only live until this
    // call returns. The connection ends with context or the port.
    return QObject::connect(serial(port), &QSerialPort::errorOccurred, context,
                            [f = *fn](QSerialPort::SerialPortError e) { f(e); });
}

}  // extern "C"
