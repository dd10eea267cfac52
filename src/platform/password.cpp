#include "platform/password.h"

#include <sodium.h>

namespace {
bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

namespace password {

QString hash(const QString& plain)
{
    if (!ready())
        return {};
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& stored_hash, const QString& plain)
{
    if (!ready() || !looks_hashed(stored_hash))
        return false;
    const QByteArray h = stored_hash.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool looks_hashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

}  // namespace password
