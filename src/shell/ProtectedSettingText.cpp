/*
 * Turns short texts into sealed ones for the settings file and back, using AES-256-GCM from
 * OpenSSL. Both directions get their key from ProtectionKey, which asks the secret store and keeps
 * the answer in a cache tied to the store's generation. Protecting may create the key,
 * unprotecting may not. Failures come back as an empty text rather than an exception, so callers
 * cannot tell them from an empty value.
 */
#include "shell/ProtectedSettingText.h"

#include "foundation/TLogging.h"
#include "platform/secretstore/ISecretStore.h"

#include <QByteArray>

#include <memory>
#include <optional>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace Tallowin {

const char *const ProtectedSettingMarker = "protected:v1:";

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QString KeyName = QStringLiteral("SettingsKey");

struct TKeyCache
{
    int Generation = -1;
    std::optional<QByteArray> Key; // the key once read or made
    bool Unavailable = false;      // the store did not answer (asked once per store)
    bool Logged = false;
};

TKeyCache &Cache()
{
    static TKeyCache cache;
    // A new store generation drops the key, the failure mark and the logged mark together, so a
    // replaced store is asked afresh. The assignment is in place, so references to the cache stay
    // valid.
    if (cache.Generation != SecretStoreGeneration())
        cache = TKeyCache{SecretStoreGeneration(), std::nullopt, false, false};
    return cache;
}

void LogOnce(TKeyCache &cache, const QString &message)
{
    if (cache.Logged)
        return;
    cache.Logged = true;
    TLogging::Log(message);
}

// The protecting key; made and stored when create is set and there is none yet.
std::optional<QByteArray> ProtectionKey(bool create)
{
    TKeyCache &cache = Cache();
    if (cache.Key)
        return cache.Key;
    if (cache.Unavailable)
        return std::nullopt;
    QByteArray key;
    switch (SecretStore().ReadSecret(KeyName, key)) {
    case TSecretReadResult::Found:
        // A stored key of another length is treated like a missing one: replaced when create is
        // set, otherwise no key is returned and the next call asks the store again.
        if (key.size() == KeySize) {
            cache.Key = key;
            return cache.Key;
        }
        break;
    case TSecretReadResult::NotFound:
        break;
    case TSecretReadResult::Unavailable:
        cache.Unavailable = true;
        LogOnce(cache, QStringLiteral("No secret service answers: encryption keys are not remembered"));
        return std::nullopt;
    }
    if (!create)
        return std::nullopt;
    key.resize(KeySize);
    // A failure here is not remembered, so a later call tries again.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        return std::nullopt;
    // The key is cached only after the store has accepted it; otherwise values would be sealed
    // under a key that is gone after this run.
    if (!SecretStore().WriteSecret(KeyName, key)) {
        cache.Unavailable = true;
        LogOnce(cache,
                QStringLiteral("The secret service refused the settings key: encryption keys are not remembered"));
        return std::nullopt;
    }
    cache.Key = key;
    return cache.Key;
}

struct TCipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextDeleter>;

// Returns nonce, cipher text and tag in one piece, the layout Decrypt cuts apart. A 10-byte text
// gives 12 + 10 + 16 = 38 bytes, which is 52 Base64 characters.
std::optional<QByteArray> Encrypt(const QByteArray &key, const QByteArray &plain)
{
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    // GCM loses its protection if a nonce repeats under the same key, so each call draws a new
    // one. The same text therefore gives a different result at each save.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1)
        return std::nullopt;
    TCipherContext context(EVP_CIPHER_CTX_new());
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *nonceBytes = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes) != 1 ||
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char *>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(cipher.data()) + length, &finalLength) !=
            1)
        return std::nullopt;
    cipher.resize(length + finalLength);
    QByteArray tag(TagSize, Qt::Uninitialized);
    // The tag exists only after EVP_EncryptFinal_ex has succeeded.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return std::nullopt;
    return nonce + cipher + tag;
}

std::optional<QByteArray> Decrypt(const QByteArray &key, const QByteArray &sealed)
{
    // Below 28 bytes the cipher length computed next would be negative; exactly 28 bytes means an
    // empty cipher text.
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.left(NonceSize);
    const QByteArray cipher = sealed.mid(NonceSize, sealed.size() - NonceSize - TagSize);
    QByteArray tag = sealed.right(TagSize);
    TCipherContext context(EVP_CIPHER_CTX_new());
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    // The expected tag must be set before the final call, which is the one that compares it. Until
    // that succeeds the bytes in plain are unverified, so a wrong key or an altered byte returns
    // nothing.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                          reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + length, &finalLength) != 1)
        return std::nullopt;
    plain.resize(length + finalLength);
    return plain;
}

} // namespace

bool IsProtectedSettingText(const QString &text)
{
    return text.startsWith(QLatin1String(ProtectedSettingMarker));
}

QString ProtectSettingText(const QString &value)
{
    if (value.isEmpty())
        return QString();
    const std::optional<QByteArray> key = ProtectionKey(true);
    if (!key)
        return QString();
    const std::optional<QByteArray> sealed = Encrypt(*key, value.toUtf8());
    if (!sealed)
        return QString();
    return QLatin1String(ProtectedSettingMarker) + QString::fromLatin1(sealed->toBase64());
}

QString UnprotectSettingText(const QString &text)
{
    if (!IsProtectedSettingText(text))
        return text;
    // No key is made here: a fresh one could not open a text sealed under another.
    const std::optional<QByteArray> key = ProtectionKey(false);
    if (!key)
        return QString();
    // Decoding stops at the first invalid character instead of skipping it, so a damaged text is
    // rejected before decryption.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text.mid(int(qstrlen(ProtectedSettingMarker))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const std::optional<QByteArray> plain = Decrypt(*key, *decoded);
    return plain ? QString::fromUtf8(*plain) : QString();
}

} // namespace Tallowin
