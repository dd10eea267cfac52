/*
 * Forwards each port operation to a function looked up in the serial port module. make() triggers
 * the loading and reports its failure; the other calls go through bound(), which dereferences the
 * table unchecked and so relies on a make() that succeeded.
 */
#include "link/serial_port.h"

#include "link/serial_module.h"
#include "platform/shared_library.h"


namespace serial_port {
namespace {

struct Api {
    GENTEST_SERIAL_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

// The statics are set up once, in this order, on the first call. A failed load is therefore
// remembered: later calls return null without another try, but still fill in *error.
const Api* api(QString* error = nullptr)
{
    static const QByteArray path = program_module(GENTEST_SERIAL_MODULE);
    static SharedLibrary lib(path.constData());
    static Api api;
    static const bool bound = lib.open() GENTEST_SERIAL_FUNCTIONS(GENTEST_LIBRARY_BIND);
    if (!bound && error)
        *error = lib.error();
    return bound ? &api : nullptr;
}

// Every port comes from make(), which opened the module.
const Api& bound() { return *api(); }

}  // namespace

std::unique_ptr<QIODevice> make(QString* error)
{
    const Api* a = api(error);
    return std::unique_ptr<QIODevice>(a ? a->gentest_serial_new() : nullptr);
}

void set_up(QIODevice& port, const QString& path, int baud) { bound().gentest_serial_set_up(&port, &path, baud); }

QSerialPort::SerialPortError error(const QIODevice& port)
{
    return static_cast<QSerialPort::SerialPortError>(bound().gentest_serial_error(&port));
}

void clear_error(QIODevice& port) { bound().gentest_serial_clear_error(&port); }
void clear_input(QIODevice& port) { bound().gentest_serial_clear_input(&port); }
void flush(QIODevice& port) { bound().gentest_serial_flush(&port); }

QMetaObject::Connection on_error(QIODevice& port, QObject* context,
                                 std::function<void(QSerialPort::SerialPortError)> fn)
{
    // Adapts the int callback to the enum. f is a local passed by address, which works because the
    // module copies it before returning.
    const std::function<void(int)> f = [fn = std::move(fn)](int e) {
        fn(static_cast<QSerialPort::SerialPortError>(e));
    };
    return bound().gentest_serial_on_error(&port, context, &f);
}

}  // namespace serial_port
