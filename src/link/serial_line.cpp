/*
 * Received bytes travel from the readyRead handler through read_port() into input_, as chunks
 * stamped with the time they were read, until take() hands them over. wait() runs a nested event
 * loop published in wake_, which both signal handlers quit. open() starts each session with input_
 * empty and gone_ false.
 */
#include "link/serial_line.h"

#include "link/port_problems.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace meter {

SerialLine::SerialLine() : port_(std::make_unique<QSerialPort>())
{
    // The longest read reply (255 registers) must fit the input buffer.
    port_->setReadBufferSize(0);
    QObject::connect(port_.get(), &QIODevice::readyRead, port_.get(), [this] {
        read_port();
        if (wake_) wake_->quit();
    });
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError e) {
                         // Other errors do not end a wait; they show only through in_error().
                         if (e != QSerialPort::ResourceError) return;
                         gone_ = true;
                         if (wake_) wake_->quit();
                     });
}

SerialLine::~SerialLine() { close(); }

std::int64_t SerialLine::now_ms() const
{
    using namespace std::chrono;
    // The steady clock ignores changes of the system time. The until of wait() must be on this
    // same scale.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<QString> SerialLine::open(const QString& device, int baud)
{
    if (const auto why = device_problem(device)) return why;
    QSerialPort& port = *port_;
    port.setPortName(device_path(device));
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Only open() resets this, so gone() still answers true after a close().
    gone_ = false;
    input_.clear();
    if (!port.open(QIODevice::ReadWrite)) return serial_error_reason(port.error());
    return std::nullopt;
}

void SerialLine::close()
{
    if (port_->isOpen()) port_->close();
    port_->clearError();
    input_.clear();
}

bool SerialLine::is_open() const { return port_->isOpen(); }

bool SerialLine::in_error() const { return port_->error() != QSerialPort::NoError; }

void SerialLine::write(const QByteArray& bytes)
{
    port_->write(bytes);
    port_->flush();
}

void SerialLine::read_port()
{
    if (!port_->isOpen()) return;
    QByteArray bytes = port_->readAll();
    // An empty chunk would make wait() return at once. The read can find nothing when the
    // readyRead handler has already emptied the port.
    if (!bytes.isEmpty()) input_.push_back({now_ms(), std::move(bytes)});
}

std::vector<LineInput> SerialLine::take()
{
    if (port_->isOpen()) {
        // On a loaded machine the bytes can be on the device with their
        // notification not yet handled: they are taken too. Nothing there
        // is no error.
        if (!port_->waitForReadyRead(0) && port_->error() == QSerialPort::TimeoutError) port_->clearError();
        read_port();
    }
    std::vector<LineInput> out;
    out.swap(input_);
    return out;
}

void SerialLine::wait(std::int64_t until)
{
    const std::int64_t left = until - now_ms();
    // Input already held, or a device already gone, has had its signal, which would not come again
    // to quit the new loop.
    if (left <= 0 || gone_ || !input_.empty()) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With until 90 s ahead the wait ends after 60 s, so a caller must check the time again.
    timer.start(static_cast<int>(std::min<std::int64_t>(left, 60000)));
    // A handler run by an outer wait may wait too. Restoring the pointer keeps wake_ from naming a
    // loop that has been destroyed.
    QEventLoop* outer = wake_;
    wake_ = &loop;
    loop.exec();
    wake_ = outer;
}

}  // namespace meter
