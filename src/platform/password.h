#pragma once
// Password hashing (libsodium's Argon2id string form).
#include <QString>

namespace password {
// The hash string, or an empty string when hashing failed (out of memory).
QString hash(const QString& plain);

enum class Check { Match, Mismatch, Damaged };
// Checks a typed text against a stored hash. A stored value that is not
// exactly of the form hash() writes (its algorithm, version and costs, a
// salt and a hash of their lengths) is a damaged record and is refused at
// once: the library takes the cost of a check from the stored text, and a
// damaged cost can keep it busy for hours.
Check check(const QString& stored_hash, const QString& plain);
// Whether check() gives Match.
bool verify(const QString& stored_hash, const QString& plain);
// Whether a stored value has the exact form hash() writes.
bool well_formed(const QString& stored);
// Why no password can be hashed or checked (the hashing library did not
// start), in words for the user; empty when they can.
QString unavailable();
// Whether a stored value is one of our hashes (never a password in the clear).
bool looks_hashed(const QString& stored);
}  // namespace password
