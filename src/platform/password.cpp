#include "platform/password.h"

#include "platform/shared_library.h"

#include <sodium.h>

namespace {

// libsodium, bound at the first login or password change, not at the start.
#define GENTEST_SODIUM_FUNCTIONS(X) X(sodium_init) X(crypto_pwhash_str) X(crypto_pwhash_str_verify)

struct Sodium {
    GENTEST_SODIUM_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

SharedLibrary& library()
{
    static SharedLibrary lib(GENTEST_SODIUM_LIB);
    return lib;
}

const Sodium* sodium()
{
    SharedLibrary& lib = library();
    static Sodium api;
    static const bool ok = lib.open() GENTEST_SODIUM_FUNCTIONS(GENTEST_LIBRARY_BIND) && api.sodium_init() >= 0;
    return ok ? &api : nullptr;
}

}  // namespace

namespace password {

QString hash(const QString& plain)
{
    const Sodium* na = sodium();
    if (!na)
        return {};
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (na->crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& stored_hash, const QString& plain)
{
    const Sodium* na = sodium();
    if (!na || !looks_hashed(stored_hash))
        return false;
    const QByteArray h = stored_hash.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return na->crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0;
}

QString unavailable()
{
    if (sodium())
        return {};
    const QString why = library().error();
    return why.isEmpty() ? QStringLiteral("无法初始化密码库") : why;
}

bool looks_hashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

}  // namespace password
