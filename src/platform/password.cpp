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

namespace {

// "$argon2id$v=19$m=65536,t=2,p=1$": what hash() puts before the salt.
QString own_prefix()
{
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$")
        .arg(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
        .arg(crypto_pwhash_OPSLIMIT_INTERACTIVE);
}

// Base64 without padding, of exactly n characters.
bool base64_of_length(QStringView s, qsizetype n)
{
    if (s.size() != n)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
                        || u == '+' || u == '/';
        if (!ok)
            return false;
    }
    return true;
}

// Characters of n bytes in base64 without padding.
constexpr qsizetype base64_length(qsizetype n) { return (n * 4 + 2) / 3; }

constexpr qsizetype k_hash_bytes = 32;  // of the hash crypto_pwhash_str writes

}  // namespace

bool well_formed(const QString& stored)
{
    const QString prefix = own_prefix();
    if (!stored.startsWith(prefix))
        return false;
    const QStringView rest = QStringView(stored).sliced(prefix.size());
    const qsizetype salt = base64_length(crypto_pwhash_SALTBYTES);
    return rest.size() > salt && rest[salt] == u'$' && base64_of_length(rest.first(salt), salt)
           && base64_of_length(rest.sliced(salt + 1), base64_length(k_hash_bytes));
}

Check check(const QString& stored_hash, const QString& plain)
{
    if (!well_formed(stored_hash))
        return Check::Damaged;
    const Sodium* na = sodium();
    if (!na)
        return Check::Mismatch;
    const QByteArray h = stored_hash.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return na->crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0
               ? Check::Match
               : Check::Mismatch;
}

bool verify(const QString& stored_hash, const QString& plain)
{
    return check(stored_hash, plain) == Check::Match;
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
