#pragma once
// Password hashing (libsodium's Argon2id string form).
#include <QString>

namespace password {
// The hash string, or an empty string when hashing failed (out of memory).
QString hash(const QString& plain);
bool verify(const QString& stored_hash, const QString& plain);
// Why no password can be hashed or checked (the hashing library cannot be
// loaded), in words for the user; empty when they can.
QString unavailable();
// Whether a stored value is one of our hashes (never a password in the clear).
bool looks_hashed(const QString& stored);
}  // namespace password
