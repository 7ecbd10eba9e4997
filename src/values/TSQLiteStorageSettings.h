// How dates, times, booleans and GUIDs are written to databases: the enumerations, the
// process-wide settings record, and the convention for stored values held in a QVariant.
#pragma once

#include "values/TSQLiteStorageClass.h"

#include <QObject>
#include <QString>

class QVariant;

namespace Tallowin {
// The enumerations live in a namespace of their own so that the meta-object system knows their
// names; a Q_PROPERTY of one of them names it in full (Tallowin::StorageTypes::TTimeType).
namespace StorageTypes {
Q_NAMESPACE

/// How date, time and date-time values are written.
enum class TTimeType { ttTextISO8601, ttText, ttNumeric };
Q_ENUM_NS(TTimeType)

/// The numeric kind used when TTimeType is ttNumeric, and the kind stored numbers are read as.
enum class TNumTimeType {
    ntJulianDay,
    ntUnixTimeSec,
    ntUnixTimeMilliSec,
    ntUnixTimeMicroSec,
    ntBorland,
    ntMicrosoftTicks
};
Q_ENUM_NS(TNumTimeType)

/// How GUID values are written.
enum class TGuidType { gtBlob, gtText, gtTextWithBraces };
Q_ENUM_NS(TGuidType)

} // namespace StorageTypes

using StorageTypes::TGuidType;
using StorageTypes::TNumTimeType;
using StorageTypes::TTimeType;

/// The storage-value settings. A plain value; the process-wide instance is reached through
/// StorageSettings() and replaced whole with SetStorageSettings() (the main view model does so
/// on the main thread; conversions on any thread read a consistent copy).
struct TSQLiteStorageSettings
{
    TNumTimeType NumTimeType = TNumTimeType::ntJulianDay;
    TTimeType TimeType = TTimeType::ttText;
    TGuidType GuidType = TGuidType::gtBlob;
    /// ";"-separated texts read as true.
    QString BooleanTrueValues = QStringLiteral("1;true;t");
    /// ";"-separated texts read as false.
    QString BooleanFalseValues = QStringLiteral("0;false;f");

    bool operator==(const TSQLiteStorageSettings &) const = default;
};

/// A copy of the process-wide settings as they are at this moment.
TSQLiteStorageSettings StorageSettings();
void SetStorageSettings(const TSQLiteStorageSettings &settings);

/// The storage class of a stored value held in a QVariant: an integer type (qint64 and the
/// smaller ones, bool) is INTEGER, double or float REAL, QString TEXT, QByteArray BLOB, an
/// invalid or null variant NULL. Other types count as TEXT (their text form is what is stored).
TSQLiteStorageClass StorageClassOf(const QVariant &value);

} // namespace Tallowin
