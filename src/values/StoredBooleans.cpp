/*
 * Decides whether a stored SQLite value counts as true, and writes booleans as integers.
 * StoredValueToBoolean branches on the storage class, and only text goes through TextToBoolean and
 * the value lists in the settings.
 */
#include "values/StoredBooleans.h"

#include "values/ByteForms.h"

#include <cmath>

namespace Tallowin {

bool IsInValueList(const QString &list, const QString &value)
{
    const QStringView listView(list);
    for (const QStringView item : listView.tokenize(u';')) {
        if (item.size() == value.size() && item.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TextToBoolean(const QString &text, bool &value, const TSQLiteStorageSettings &settings)
{
    const QString trimmed = text.trimmed();
    // Without this exit, an empty text would match an empty item in a list such as "yes;;on".
    if (trimmed.isEmpty())
        return false;
    // The true list is asked first, so a word found in both lists reads as true.
    if (IsInValueList(settings.BooleanTrueValues, trimmed)) {
        value = true;
        return true;
    }
    if (IsInValueList(settings.BooleanFalseValues, trimmed)) {
        value = false;
        return true;
    }
    return false;
}

bool IsSafeInteger(qint64 value)
{
    return value >= -MaxSafeInteger && value <= MaxSafeInteger;
}

QVariant BooleanToStoredValue(bool value)
{
    return QVariant(static_cast<qlonglong>(value ? 1 : 0));
}

bool StoredValueToBoolean(const QVariant &stored, const TSQLiteStorageSettings &settings)
{
    switch (StorageClassOf(stored)) {
    case TSQLiteStorageClass::scInteger:
        return stored.toLongLong() != 0;
    case TSQLiteStorageClass::scReal: {
        const double value = stored.toDouble();
        // With the default rounding mode, halves go to the even neighbour: 0.5 gives false and 0.6
        // gives true.
        return !std::isnan(value) && std::nearbyint(value) != 0;
    }
    case TSQLiteStorageClass::scBlob: {
        const QByteArray bytes = stored.toByteArray();
        // The size test comes first, so a longer blob is never converted.
        return bytes.size() <= 8 && BytesToInt64(bytes) != 0;
    }
    case TSQLiteStorageClass::scText: {
        bool value = false;
        return TextToBoolean(stored.toString(), value, settings) && value;
    }
    case TSQLiteStorageClass::scNull:
        return false;
    }
    return false;
}

} // namespace Tallowin
