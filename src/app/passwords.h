#pragma once
#include <QString>

namespace passwords {

// Salted Argon2id hash in libsodium's text form; the password itself is never stored.
QString hash(const QString& password);
bool verify(const QString& storedHash, const QString& password);
// Tests hash thousands of times: let them use the engine's minimum cost.
void setFastHashingForTests(bool fast);

} // namespace passwords
