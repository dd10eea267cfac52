#pragma once
// The meter's serial line on a QSerialPort. Whatever the port brings is
// stamped as it comes, between exchanges too; a wait is a nested event
// loop that bytes, the device going away or the time end.
#include "link/line.h"

#include <memory>

class QEventLoop;
class QSerialPort;

namespace meter {

class SerialLine : public LinkLine {
public:
    SerialLine();
    ~SerialLine() override;

    std::int64_t now_ms() const override;
    std::optional<QString> open(const QString& device, int baud) override;
    void close() override;
    bool is_open() const override;
    bool in_error() const override;
    bool gone() const override { return gone_; }
    void write(const QByteArray& bytes) override;
    std::vector<LineInput> take() override;
    void wait(std::int64_t until) override;

private:
    void read_port();

    std::unique_ptr<QSerialPort> port_;
    std::vector<LineInput> input_;
    QEventLoop* wake_ = nullptr;  // the wait that input ends
    bool gone_ = false;
};

}  // namespace meter
