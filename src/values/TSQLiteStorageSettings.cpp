/*
 * Keeps one settings record behind a mutex and sorts variants into storage classes. Record reads
 * and writes copy it whole under the lock, so a caller's copy is consistent but does not follow
 * later changes.
 */
#include "values/TSQLiteStorageSettings.h"

#include "values/VariantKinds.h"

#include <QVariant>

#include <mutex>

namespace Tallowin {

namespace {

std::mutex &SettingsLock()
{
    static std::mutex lock;
    return lock;
}

TSQLiteStorageSettings &SettingsStorage()
{
    static TSQLiteStorageSettings settings;
    return settings;
}

} // namespace

TSQLiteStorageSettings StorageSettings()
{
    std::lock_guard guard(SettingsLock());
    return SettingsStorage();
}

void SetStorageSettings(const TSQLiteStorageSettings &settings)
{
    std::lock_guard guard(SettingsLock());
    SettingsStorage() = settings;
}

TSQLiteStorageClass StorageClassOf(const QVariant &value)
{
    // A typed null variant still reports its type, so this test must come before the type checks.
    if (!value.isValid() || value.isNull())
        return TSQLiteStorageClass::scNull;
    if (value.typeId() == QMetaType::Bool || IsIntegerVariant(value))
        return TSQLiteStorageClass::scInteger;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TSQLiteStorageClass::scReal;
    case QMetaType::QByteArray:
        return TSQLiteStorageClass::scBlob;
    default:
        return TSQLiteStorageClass::scText;
    }
}

} // namespace Tallowin
