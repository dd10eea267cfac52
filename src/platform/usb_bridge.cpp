/*
 * Talks to the meter's USB bridge through a libusb loaded at run time, and gives tests a scripted
 * bridge with the same interface. In the real one, ready() loads the library, binds its functions
 * and starts a context, once; open_device() then searches the buses for a known id with a bulk
 * endpoint in each direction and keeps the claimed handle in Impl. Writes and reads use that
 * handle and fail without one. The fake answers a read from the last frame it accepted.
 */
#include "platform/usb_bridge.h"

#include "platform/shared_library.h"

#include <libusb.h>

#include <array>
#include <utility>

namespace {

// Vendor/product ids under which the bridge chip enumerates.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 2> bridge_ids{{
    {0x4348, 0x5537}, {0x1a86, 0x5537}}};

// libusb's functions, bound when the bridge is first needed: a machine
// without the bridge may lack the library, and its start, which scans the
// buses and starts a thread, is not for every start of the program.
#define GENTEST_LIBUSB_FUNCTIONS(X)                                                               \
    X(libusb_init) X(libusb_exit) X(libusb_error_name) X(libusb_get_device_list)                  \
    X(libusb_free_device_list) X(libusb_get_device_descriptor)                                    \
    X(libusb_get_active_config_descriptor) X(libusb_free_config_descriptor) X(libusb_open)        \
    X(libusb_close) X(libusb_set_auto_detach_kernel_driver) X(libusb_claim_interface)             \
    X(libusb_release_interface) X(libusb_bulk_transfer)

struct Libusb {
    GENTEST_LIBUSB_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

}  // namespace

struct LibusbBridge::Impl {
    explicit Impl(const char* file) : lib(file) {}

    SharedLibrary lib;
    Libusb api;
    bool tried = false;
    QString error;
    libusb_context* ctx = nullptr;
    libusb_device_handle* handle = nullptr;
    unsigned char ep_out = 0, ep_in = 0;
    unsigned write_ms = UsbBridge::write_timeout_ms, read_ms = UsbBridge::read_timeout_ms;

    // Opens and starts libusb on the first call.
    bool ready()
    {
        if (!tried) {
            tried = true;
            // The list expands to one && lib.bind(...) per function, so the first failure ends the
            // chain and lib.error() tells of it. libusb_init is then never reached and ctx stays
            // null.
            if (!(lib.open() GENTEST_LIBUSB_FUNCTIONS(GENTEST_LIBRARY_BIND))) {
                error = lib.error();
            } else if (const int rc = api.libusb_init(&ctx); rc != 0) {
                // A non-null ctx is the sign of a started libusb, for ready() and for the
                // destructor's libusb_exit.
                ctx = nullptr;
                error = QStringLiteral("libusb 初始化失败（%1）").arg(QLatin1String(api.libusb_error_name(rc)));
            }
        }
        return ctx != nullptr;
    }

    bool find_endpoints(libusb_device* dev)
    {
        libusb_config_descriptor* cfg = nullptr;
        if (api.libusb_get_active_config_descriptor(dev, &cfg) != 0 || !cfg) return false;
        // Runs once per candidate device, so endpoints found on an earlier one must not count for
        // this one.
        ep_out = ep_in = 0;
        if (cfg->bNumInterfaces > 0 && cfg->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = cfg->interface[0].altsetting[0];
            for (int i = 0; i < alt.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[i];
                // The low two bits of bmAttributes hold the transfer type.
                if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                // The top bit of the address is the direction: 0x82 is an IN endpoint, 0x02 an OUT
                // one. The first of each is kept.
                if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                    if (!ep_in) ep_in = ep.bEndpointAddress;
                } else if (!ep_out) {
                    ep_out = ep.bEndpointAddress;
                }
            }
        }
        api.libusb_free_config_descriptor(cfg);
        return ep_in && ep_out;
    }
};

LibusbBridge::LibusbBridge() : LibusbBridge(GENTEST_USB_LIB) {}

LibusbBridge::LibusbBridge(const char* library) : d_(std::make_unique<Impl>(library)) {}

LibusbBridge::~LibusbBridge()
{
    // The handle belongs to the context, so it is closed before libusb_exit.
    close_device(0);
    if (d_->ctx) d_->api.libusb_exit(d_->ctx);
}

bool LibusbBridge::loaded() const { return d_->ready(); }

QString LibusbBridge::load_error() const
{
    d_->ready();
    return d_->error;
}

bool LibusbBridge::open_device(int index)
{
    if (!d_->ready() || index != 0) return false;
    if (d_->handle) return true;
    const Libusb& u = d_->api;
    libusb_device** list = nullptr;
    const ssize_t n = u.libusb_get_device_list(d_->ctx, &list);
    // On failure n is negative and the loop does not run. A device that fails any step is passed
    // over for the next one.
    for (ssize_t i = 0; i < n && !d_->handle; ++i) {
        libusb_device_descriptor desc{};
        if (u.libusb_get_device_descriptor(list[i], &desc) != 0) continue;
        bool match = false;
        for (auto [vid, pid] : bridge_ids) match = match || (desc.idVendor == vid && desc.idProduct == pid);
        if (!match || !d_->find_endpoints(list[i])) continue;
        libusb_device_handle* h = nullptr;
        if (u.libusb_open(list[i], &h) != 0) continue;
        // Must precede the claim, which is when libusb detaches a kernel driver; releasing the
        // interface attaches it again.
        u.libusb_set_auto_detach_kernel_driver(h, 1);
        if (u.libusb_claim_interface(h, 0) != 0) {
            u.libusb_close(h);
            continue;
        }
        d_->handle = h;
    }
    // The 1 also drops the list's reference to each device; an open handle holds its own.
    if (list) u.libusb_free_device_list(list, 1);
    return d_->handle != nullptr;
}

void LibusbBridge::close_device(int)
{
    if (!d_->handle) return;
    d_->api.libusb_release_interface(d_->handle, 0);
    d_->api.libusb_close(d_->handle);
    d_->handle = nullptr;
}

void LibusbBridge::set_timeouts(int, int write_ms, int read_ms)
{
    // Used from the next transfer on; libusb takes 0 as no time limit.
    d_->write_ms = static_cast<unsigned>(write_ms);
    d_->read_ms = static_cast<unsigned>(read_ms);
}

bool LibusbBridge::write_data(int, const QByteArray& bytes)
{
    if (!d_->handle) return false;
    // libusb wants a writable buffer even for sending, hence the copy.
    QByteArray buf = bytes;
    int done = 0;
    const int rc = d_->api.libusb_bulk_transfer(d_->handle, d_->ep_out,
                                                reinterpret_cast<unsigned char*>(buf.data()),
                                                static_cast<int>(buf.size()), &done, d_->write_ms);
    // A partial transfer is a failure too: 10 bytes taken of 64 gives false.
    return rc == 0 && done == buf.size();
}

std::optional<QByteArray> LibusbBridge::read_data(int)
{
    if (!d_->handle) return std::nullopt;
    QByteArray buf(receive_buffer_size, '\0');
    int done = 0;
    const int rc = d_->api.libusb_bulk_transfer(d_->handle, d_->ep_in,
                                                reinterpret_cast<unsigned char*>(buf.data()),
                                                static_cast<int>(buf.size()), &done, d_->read_ms);
    if (rc != 0) return std::nullopt;
    // Cut to what arrived: 32 bytes received give an array of 32. An empty transfer gives an empty
    // array, not nullopt.
    buf.truncate(done);
    return buf;
}

bool FakeUsbBridge::open_device(int index)
{
    if (!present || !device || index != 0) return false;
    ++opens;
    is_open = true;
    return true;
}

void FakeUsbBridge::close_device(int)
{
    // Only closing an open bridge counts: two closes in a row add one, while two opens add two.
    if (is_open) ++closes;
    is_open = false;
}

void FakeUsbBridge::set_timeouts(int, int write_ms, int read_ms)
{
    write_timeout = write_ms;
    read_timeout = read_ms;
}

bool FakeUsbBridge::write_data(int, const QByteArray& bytes)
{
    if (!is_open || !accept_writes) return false;
    written.push_back(bytes);
    // Kept for read_data(); a refused write leaves the earlier frame in place.
    last_ = bytes;
    return true;
}

std::optional<QByteArray> FakeUsbBridge::read_data(int)
{
    if (!is_open || !responder) return std::nullopt;
    // Reading does not use up the frame, so a second read asks the responder about the same one.
    return responder(last_);
}
