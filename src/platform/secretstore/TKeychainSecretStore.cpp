/*
 * Turns QtKeychain's asynchronous jobs into plain calls: each read or write sets up a job on the
 * stack, waits for it in a local event loop and translates its error code. The process-wide store
 * is created on first use and can be swapped, which also raises the generation number.
 */
#include "platform/secretstore/TKeychainSecretStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace Tallowin {

namespace {

std::shared_ptr<ISecretStore> &InstalledStore()
{
    static std::shared_ptr<ISecretStore> store;
    return store;
}

int GGeneration = 0;

// Runs the job to its end; the job deletes itself afterwards (auto-delete is switched off so
// that its result can still be read here).
void RunJob(QKeychain::Job &job)
{
    // The loop is connected before the job starts, so its end cannot be missed. User input is held
    // back meanwhile, but timers and other events still run and may call into the program.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ISecretStore &SecretStore()
{
    std::shared_ptr<ISecretStore> &store = InstalledStore();
    if (!store)
        store = std::make_shared<TKeychainSecretStore>();
    return *store;
}

void SetSecretStore(std::shared_ptr<ISecretStore> store)
{
    // References handed out by SecretStore() dangle after this if nobody else shares the old
    // store.
    InstalledStore() = std::move(store);
    ++GGeneration;
}

int SecretStoreGeneration()
{
    return GGeneration;
}

TKeychainSecretStore::TKeychainSecretStore(QString serviceName) : FServiceName(std::move(serviceName)) {}

TSecretReadResult TKeychainSecretStore::ReadSecret(const QString &name, QByteArray &secret)
{
    QKeychain::ReadPasswordJob job(FServiceName);
    // The job lives on the stack, so it must not be deleted by its own auto-delete.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(name);
    RunJob(job);
    switch (job.error()) {
    case QKeychain::NoError:
        secret = job.binaryData();
        return TSecretReadResult::Found;
    case QKeychain::EntryNotFound:
        return TSecretReadResult::NotFound;
    // Every other error, such as a refused access, counts as Unavailable, and secret keeps its old
    // content.
    default:
        return TSecretReadResult::Unavailable;
    }
}

bool TKeychainSecretStore::WriteSecret(const QString &name, const QByteArray &secret)
{
    QKeychain::WritePasswordJob job(FServiceName);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(name);
    job.setBinaryData(secret);
    RunJob(job);
    return job.error() == QKeychain::NoError;
}

} // namespace Tallowin
