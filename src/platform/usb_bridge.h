#pragma once
// The meter's USB bridge. Device 0 is the first bridge found. Calls block
// for at most the time-outs set with set_timeouts() and pump no events.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UsbBridge {
public:
    virtual ~UsbBridge() = default;
    // Whether the backend initialised ("the bridge library loads").
    virtual bool loaded() const = 0;
    // Why it did not, when it says why.
    virtual QString load_error() const { return {}; }
    virtual bool open_device(int index) = 0;
    virtual void close_device(int index) = 0;
    virtual void set_timeouts(int index, int write_ms, int read_ms) = 0;
    // true when every byte was accepted.
    virtual bool write_data(int index, const QByteArray& bytes) = 0;
    // The bytes that came (at most receive_buffer_size); nullopt on failure.
    virtual std::optional<QByteArray> read_data(int index) = 0;

    static constexpr int receive_buffer_size = 4133;
    static constexpr int write_timeout_ms = 1000;
    static constexpr int read_timeout_ms = 2000;
};

// libusb-1.0: the bridge is the first device with one of the bridge's
// vendor/product ids; its first bulk OUT and bulk IN endpoints of
// interface 0 carry the frames. The library is opened and started by the
// first call that needs it (loaded() or open_device()), not by the
// constructor.
class LibusbBridge final : public UsbBridge {
public:
    LibusbBridge();  // the libusb-1.0 the program was built with
    explicit LibusbBridge(const char* library);  // another file name (kept, not copied)
    ~LibusbBridge() override;
    LibusbBridge(const LibusbBridge&) = delete;
    LibusbBridge& operator=(const LibusbBridge&) = delete;

    bool loaded() const override;
    QString load_error() const override;
    bool open_device(int index) override;
    void close_device(int index) override;
    void set_timeouts(int index, int write_ms, int read_ms) override;
    bool write_data(int index, const QByteArray& bytes) override;
    std::optional<QByteArray> read_data(int index) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Test backend: a scripted bridge that records what was asked of it.
class FakeUsbBridge final : public UsbBridge {
public:
    bool present = true;   // false: the backend did not initialise
    bool device = true;    // false: open_device fails
    bool accept_writes = true;
    // The reply to a written frame; nullopt makes the read fail.
    std::function<std::optional<QByteArray>(const QByteArray&)> responder;

    std::vector<QByteArray> written;
    mutable int load_checks = 0;  // calls of loaded()
    int opens = 0;
    int closes = 0;
    bool is_open = false;
    int write_timeout = 0, read_timeout = 0;

    bool loaded() const override
    {
        ++load_checks;
        return present;
    }
    bool open_device(int index) override;
    void close_device(int index) override;
    void set_timeouts(int index, int write_ms, int read_ms) override;
    bool write_data(int index, const QByteArray& bytes) override;
    std::optional<QByteArray> read_data(int index) override;

private:
    QByteArray last_;
};
