/*
 * Turns a password into an Argon2id string and later checks typed text against it. Hashing and
 * checking both go through sodium_ready(), which starts the library on first use and keeps the
 * outcome for the life of the process. A stored string reaches the library only after its prefix
 * has matched the costs compiled in here.
 */
#include "platform/password.h"

#include <sodium.h>

namespace {

// libsodium starts once, before the first hash or check; it cannot be used
// when that fails.
bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

namespace password {

QString hash(const QString& plain)
{
    if (!sodium_ready())
        return {};
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

namespace {

// "$argon2id$v=19$m=65536,t=2,p=1$": what hash() puts before the salt.
QString own_prefix()
{
    // Built from the constants hash() passes, memory in KiB: 67108864 / 1024 = 65536. Changing
    // either cost makes check() report hashes stored earlier as Damaged.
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
    // 16 salt bytes take (16 * 4 + 2) / 3 = 22 characters, 32 hash bytes 43. The size test comes
    // first so that rest[salt] and the later slice stay in range.
    return rest.size() > salt && rest[salt] == u'$' && base64_of_length(rest.first(salt), salt)
           && base64_of_length(rest.sliced(salt + 1), base64_length(k_hash_bytes));
}

Check check(const QString& stored_hash, const QString& plain)
{
    if (!well_formed(stored_hash))
        return Check::Damaged;
    // A library that did not start also gives Mismatch; unavailable() tells the two apart.
    if (!sodium_ready())
        return Check::Mismatch;
    const QByteArray h = stored_hash.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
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
    return sodium_ready() ? QString() : QStringLiteral("无法初始化密码库");
}

bool looks_hashed(const QString& stored)
{
    // Only the start is compared, so a damaged hash still counts here.
    return stored.startsWith(QLatin1String("$argon2"));
}

}  // namespace password
