#include "platform/shared_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

QByteArray program_module(const char* file)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(QLatin1String(file));
    const QString installed = bin.filePath(QStringLiteral("../lib/gentest/") + QLatin1String(file));
    return QFile::encodeName(!QFile::exists(beside) && QFile::exists(installed) ? QDir::cleanPath(installed)
                                                                                : beside);
}

bool SharedLibrary::open()
{
    if (!tried_) {
        tried_ = true;
        // Bound as called: a command uses a few of the library's functions.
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
