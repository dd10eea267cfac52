/*
 * Loads a library with dlopen at the first open() and keeps the outcome, so a failed load is not
 * tried again; address() then finds its functions by name.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

bool SharedLibrary::open()
{
    if (!tried_) {
        tried_ = true;
        handle_ = dlopen(file_, RTLD_LAZY | RTLD_LOCAL);
        if (!handle_)
            error_ = QStringLiteral("无法载入 %1：%2").arg(QLatin1String(file_), QString::fromLocal8Bit(dlerror()));
    }
    return handle_ != nullptr;
}

void* SharedLibrary::address(const char* name)
{
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    if (!p)
        error_ = QStringLiteral("%1 中没有函数 %2").arg(QLatin1String(file_), QLatin1String(name));
    return p;
}
