// The desktop Secret Service reached through QtKeychain.
#pragma once

#include "platform/secretstore/ISecretStore.h"

namespace Tallowin {

/// Secrets under the service name "Tallowin" in the desktop's keyring. Never falls back to a
/// plain-text store: without a secret service, reads are Unavailable and writes fail. Each call
/// waits in a local event loop for the service's answer. Main thread.
class TKeychainSecretStore : public ISecretStore
{
public:
    explicit TKeychainSecretStore(QString serviceName = QStringLiteral("Tallowin"));

    TSecretReadResult ReadSecret(const QString &name, QByteArray &secret) override;
    bool WriteSecret(const QString &name, const QByteArray &secret) override;

private:
    QString FServiceName;
};

} // namespace Tallowin
