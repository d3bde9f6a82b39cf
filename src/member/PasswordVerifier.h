#pragma once

#include <QString>

// A salted, slow one-way form of a password, for checking a login offline
// without keeping the password: PBKDF2 with SHA-256 over the password's
// UTF-8 bytes and a random 16-byte salt. The text form keeps everything the
// check needs and holds no '=' (it is an ini value):
//     pbkdf2-sha256$<iterations>$<salt hex>$<derived key hex>
namespace PasswordVerifier {

inline constexpr int DefaultIterations = 100000;

QString make(const QString& password, int iterations = DefaultIterations);
// False for a malformed verifier as well as for a wrong password.
bool matches(const QString& verifier, const QString& password);

} // namespace PasswordVerifier
