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
    if (!value.isValid() || value.isNull())
        return TSQLiteStorageClass::Null;
    if (value.typeId() == QMetaType::Bool || IsIntegerVariant(value))
        return TSQLiteStorageClass::Integer;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TSQLiteStorageClass::Float;
    case QMetaType::QByteArray:
        return TSQLiteStorageClass::Blob;
    default:
        return TSQLiteStorageClass::Text;
    }
}

} // namespace Tallowin
