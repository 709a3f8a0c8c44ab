/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string functions, starting the
 * library on first use. Both hash and verify call init first. A file-scope flag set by
 * setFastHashingForTests lowers the cost of every hash made after it is set.
 */
#include "app/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace passwords {

namespace {
bool fast = false;

void init() {
    // The static local runs sodium_init once. If that fails, ok stays false, so every later call
    // throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("密码加密组件无法启动，不能核对密码。请重新安装本程序。").toStdString());
}
} // namespace

void setFastHashingForTests(bool on) {
    fast = on;
}

QString hash(const QString& password) {
    init();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The cost goes into the returned string, so a fast-mode hash still verifies under its own
    // parameters.
    const unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), ops, mem) != 0)
        throw std::runtime_error("密码加密失败：内存不足");
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password) {
    init();
    const QByteArray h = storedHash.toLatin1();
    // A value that is not an Argon2 string, an empty one included, is refused before libsodium
    // sees it.
    if (!h.startsWith("$argon2")) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace passwords
