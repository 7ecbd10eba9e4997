// The field data types of the dataset kit, in the kit's own order, and a set of them.
// The whole dataset contract grows around this header.
#pragma once

#include <QObject>
#include <QString>

#include <set>

namespace Tallowin {
// The enumeration lives in a namespace of its own so that the meta-object system knows its names;
// a Q_PROPERTY of this type names it in full (Tallowin::FieldTypes::TFieldType).
namespace FieldTypes {
Q_NAMESPACE

/// The data type of a dataset field. The order and the names are those the settings file and
/// the type-mapping lists use ("ftWideString"); the values count from ftUnknown = 0 to ftSingle = 51.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
Q_ENUM_NS(TFieldType)

} // namespace FieldTypes

using FieldTypes::TFieldType;

/// A set of field types (what a type-mapping list maps to, for instance).
using TFieldTypes = std::set<TFieldType>;

/// Number of field types, ftUnknown to ftSingle.
inline constexpr int FieldTypeCount = static_cast<int>(TFieldType::ftSingle) + 1;

/// The enumeration name of a field type ("ftWideString"); empty for a value outside the enumeration.
QString FieldTypeName(TFieldType dataType);

} // namespace Tallowin
