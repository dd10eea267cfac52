#pragma once
// A library opened at run time because a machine may lack it: libusb, the
// driver of the optional USB bridge (platform/usb_bridge.h). The program
// starts and works without it; only the bridge then cannot open, and says
// why. Every other library is linked.
#include <QString>

class SharedLibrary {
public:
    // file: the library's run-time name, e.g. "libusb-1.0.so.0".
    explicit SharedLibrary(const char* file) : file_(file) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens it on the first call (it stays open until the program ends).
    // False when it cannot be opened, then and on every later call;
    // error() says why.
    bool open();
    // Sets fn to the library's function `name`; false, with error() naming
    // it, when the library lacks it. The library must be open.
    template <class F>
    bool bind(F& fn, const char* name)
    {
        fn = reinterpret_cast<F>(address(name));
        return fn != nullptr;
    }
    QString error() const { return error_; }

private:
    void* address(const char* name);
    const char* file_;
    void* handle_ = nullptr;
    bool tried_ = false;
    QString error_;
};

// A library's functions as a struct of pointers, named and typed as its
// header declares them, from a list macro LIST(X) of X(name) entries:
//   struct Api { LIST(GENTEST_LIBRARY_POINTER) };
//   bool bound = lib.open() LIST(GENTEST_LIBRARY_BIND);  // binds api.<name>
#define GENTEST_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define GENTEST_LIBRARY_BIND(name) && lib.bind(api.name, #name)
