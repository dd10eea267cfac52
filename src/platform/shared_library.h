#pragma once
// A library the program opens when it first needs it rather than at its
// start. Every library linked into the program is mapped and has its
// symbols bound before the main window can show; those that only a command
// uses (the Excel export's libxlsxwriter and the libcrypto it pulls in, the
// metafile reader, password hashing, libusb, and the program's own modules
// over Qt's print and serial port support) would make every start pay for
// them.
#include <QByteArray>
#include <QString>

// The file of one of the program's own modules (e.g. "gentest-printing.so"),
// for a SharedLibrary: beside the program in a build tree, under
// lib/gentest in an install (cmake --install).
QByteArray program_module(const char* file);

class SharedLibrary {
public:
    // file: the library's run-time name, e.g. "libxlsxwriter.so.4".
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
