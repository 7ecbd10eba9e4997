#include "values/TSQLiteStorageSettings.h"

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
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TSQLiteStorageClass::Integer;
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
