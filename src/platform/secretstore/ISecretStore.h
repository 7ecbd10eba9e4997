// Where the program keeps the few secrets it must not write into its own files: the desktop's
// secret service, or a stand-in that tests inject.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Tallowin {

/// Outcome of reading a secret.
enum class TSecretReadResult { Found, NotFound, Unavailable };

/// A store of named secrets for the current user. Used on the main thread; calls may wait for
/// the service but never for the user.
class ISecretStore
{
public:
    virtual ~ISecretStore() = default;

    /// Reads the secret of that name into secret when it is Found.
    virtual TSecretReadResult ReadSecret(const QString &name, QByteArray &secret) = 0;
    /// Stores the secret; false when the service did not take it.
    virtual bool WriteSecret(const QString &name, const QByteArray &secret) = 0;
};

/// The process-wide store: the desktop secret service (TKeychainSecretStore) unless one was set.
ISecretStore &SecretStore();
/// Replaces the process-wide store (tests inject fakes); null restores the desktop's.
void SetSecretStore(std::shared_ptr<ISecretStore> store);
/// Increases whenever SetSecretStore runs, so that users of the store can drop what they cached.
int SecretStoreGeneration();

} // namespace Tallowin
