/*
 * Keeps an ordered list that maps declared SQL type names to field types and translates in both
 * directions. Going to SQL, a preferred name per field type is checked against the list; coming
 * from SQL, the declaration is split into name, size and scale, and the name is looked up with
 * fallbacks. Order matters, because the searches return the first match. The default table at the
 * end fills a list through the same AddTypeMapping that other callers use.
 */
#include "values/TDLTypeMappings.h"

#include "foundation/ECustomException.h"
#include "values/TDLTypeMappings_p.h"

#include <algorithm>

namespace Tallowin {

using Detail::AsciiSameText;
using Detail::AsciiUpper;

namespace {

// Gives the fallback for an empty text, for words such as "MAX" and for numbers beyond int.
// Trimming matters because the scale in "(10, 2)" arrives with its space.
int ToIntOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

TDLTypeMappings::TDLTypeMappings(const TDLTypeMappings &other)
{
    // The list owns its items through unique_ptr, so a copy needs new items; Assign makes them.
    Assign(other);
}

TDLTypeMappings &TDLTypeMappings::operator=(const TDLTypeMappings &other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TDLTypeMappings::~TDLTypeMappings() = default;

void TDLTypeMappings::Delete(int index)
{
    // The index must be that of an existing item, as it is not checked. Pointers to that item
    // handed out by the find methods end with it.
    FItems.erase(FItems.begin() + index);
}

// Compares without regard to ASCII case and returns the first match or null. The list keeps
// ownership; adding items does not move the mapping itself, but deleting it or assigning to the
// list ends the pointer.
TDLTypeMapping *TDLTypeMappings::FindDeclaredType(const QString &declaredType) const
{
    for (const auto &item : FItems) {
        if (AsciiSameText(item->DeclaredType, declaredType))
            return item.get();
    }
    return nullptr;
}

TDLTypeMapping *TDLTypeMappings::FindDataType(TFieldType dataType) const
{
    for (const auto &item : FItems) {
        if (item->DataType == dataType)
            return item.get();
    }
    return nullptr;
}

// Refuses a name already present in any ASCII case and stores it in upper case.
void TDLTypeMappings::AddTypeMapping(const QString &declaredType, TFieldType dataType)
{
    if (FindDeclaredType(declaredType))
        throw ECustomException(
            QStringLiteral("Assertion failed: the declared type %1 is already mapped").arg(declaredType));
    FItems.push_back(std::make_unique<TDLTypeMapping>(TDLTypeMapping{AsciiUpper(declaredType), dataType}));
}

// Takes the mapping as it is, with no upper-casing and no check for duplicates. If the name is
// already there, FindDeclaredType keeps returning the earlier item.
void TDLTypeMappings::Add(const TDLTypeMapping &mapping)
{
    FItems.push_back(std::make_unique<TDLTypeMapping>(mapping));
}

void TDLTypeMappings::Assign(const TDLTypeMappings &source)
{
    if (&source == this)
        return;
    // The copy is finished before the old items are replaced, so if memory runs out on the way the
    // list keeps its content.
    std::vector<std::unique_ptr<TDLTypeMapping>> copy;
    copy.reserve(source.FItems.size());
    for (const auto &item : source.FItems)
        copy.push_back(std::make_unique<TDLTypeMapping>(*item));
    FItems = std::move(copy);
}

QString TDLTypeMappings::DefaultDataTypeToSQLStr(TFieldType dataType)
{
    // The string and integer families are settled before the switch, so every member of a family
    // shares one name: ftMemo and ftString both give TEXT.
    if (IsStringFieldType(dataType))
        return QStringLiteral("TEXT");
    if (IsIntegerFieldType(dataType))
        return QStringLiteral("INTEGER");
    switch (dataType) {
    case TFieldType::ftBoolean:
        return QStringLiteral("BOOLEAN");
    case TFieldType::ftFloat:
        return QStringLiteral("FLOAT");
    case TFieldType::ftCurrency:
        return QStringLiteral("CURRENCY");
    case TFieldType::ftDate:
        return QStringLiteral("DATE");
    case TFieldType::ftTime:
        return QStringLiteral("TIME");
    case TFieldType::ftDateTime:
        return QStringLiteral("DATETIME");
    case TFieldType::ftBlob:
        return QStringLiteral("BLOB");
    case TFieldType::ftGraphic:
        return QStringLiteral("GRAPHIC");
    case TFieldType::ftGuid:
        return QStringLiteral("GUID");
    default:
        return QStringLiteral("TEXT");
    }
}

// The preferred name wins if the list maps it to a compatible type: ftInteger gives INTEGER,
// although the default table maps that to ftLargeint. Otherwise the first compatible item supplies
// the name: if TEXT were remapped to ftBlob in the default table, strings would become CHAR. With
// no compatible item the preferred name is returned even though the list does not support it.
QString TDLTypeMappings::DataTypeToSQLStr(TFieldType dataType) const
{
    const QString result = DefaultDataTypeToSQLStr(dataType);
    if (const TDLTypeMapping *entry = FindDeclaredType(result);
        entry && AreCompatibleFieldTypes(entry->DataType, dataType))
        return result;
    for (const auto &item : FItems) {
        if (AreCompatibleFieldTypes(item->DataType, dataType))
            return item->DeclaredType;
    }
    return result;
}

QString TDLTypeMappings::DataTypeToSQLStr(TFieldType dataType, int size, int scale) const
{
    const QString name = DataTypeToSQLStr(dataType);
    // Without a positive size the scale is ignored too. For ftFloat with the default table, 10 and
    // 2 give FLOAT(10,2), while 10 and 0 give FLOAT(10).
    if (size <= 0)
        return name;
    if (scale <= 0)
        return QStringLiteral("%1(%2)").arg(name).arg(size);
    return QStringLiteral("%1(%2,%3)").arg(name).arg(size).arg(scale);
}

// Splits the text without looking at the list: "DECIMAL(10,2)" gives DECIMAL, "10" and "2". A
// declaration without a parenthesis leaves size and scale empty.
void TDLTypeMappings::SQLStrToDataType(const QString &declaredType, QString &typeName, QString &size, QString &scale)
{
    typeName = declaredType.trimmed();
    size.clear();
    scale.clear();
    const qsizetype open = typeName.indexOf(u'(');
    if (open < 0)
        return;
    const qsizetype close = typeName.indexOf(u')');
    // The first closing parenthesis must be the last character, so a missing one or text after it,
    // as in "DECIMAL(10) UNSIGNED", raises.
    if (close != typeName.size() - 1)
        throw ECustomException(QStringLiteral("Error reading field size"));
    const QString inner = typeName.mid(open + 1, close - open - 1).trimmed();
    const qsizetype comma = inner.indexOf(u',');
    if (comma < 0) {
        size = inner;
    } else {
        size = inner.left(comma);
        scale = inner.mid(comma + 1);
    }
    // Cut last, because open and close are positions in the uncut text.
    typeName = typeName.left(open).trimmed();
}

void TDLTypeMappings::SQLStrToDataType(const QString &declaredType, TFieldType &dataType, QString &size,
                                       QString &scale) const
{
    QString typeName;
    SQLStrToDataType(declaredType, typeName, size, scale);
    // The fallback search below compares case-sensitively with upper-case parts, so the name must
    // be raised first.
    typeName = AsciiUpper(typeName);

    const TDLTypeMapping *entry = FindDeclaredType(typeName);
    if (!entry) {
        // Fallbacks in the spirit of SQLite's own type affinity rules, first match wins.
        static const struct
        {
            const char16_t *Part;
            const char16_t *Entry;
        } fallbacks[] = {
            {u"INT", u"INT"},   {u"CHAR", u"TEXT"},  {u"TEXT", u"TEXT"},  {u"CLOB", u"TEXT"},
            {u"BLOB", u"BLOB"}, {u"REAL", u"FLOAT"}, {u"FLOA", u"FLOAT"}, {u"DOUB", u"FLOAT"},
        };
        QString fallback = QStringLiteral("TEXT");
        // The order decides when several parts occur: "FLOATING POINT" contains INT and therefore
        // becomes INT, not FLOAT. A name with none of the parts stays TEXT.
        for (const auto &rule : fallbacks) {
            if (typeName.contains(QString::fromUtf16(rule.Part))) {
                fallback = QString::fromUtf16(rule.Entry);
                break;
            }
        }
        // The fallback is looked up in the list too, so a changed mapping for INT or TEXT also
        // applies to unknown names.
        entry = FindDeclaredType(fallback);
    }
    // If the list lacks even the fallback, dataType keeps the value the caller passed in, so it
    // should be set beforehand.
    if (entry)
        dataType = entry->DataType;

    // Long strings become memos: VARCHAR(8000) stays a string, whereas VARCHAR(8001) becomes a
    // memo and loses its size. A size that is no number counts as 0.
    if (dataType == TFieldType::ftWideString && ToIntOr(size, 0) > 8000) {
        dataType = TFieldType::ftWideMemo;
        size.clear();
    } else if (dataType == TFieldType::ftString && ToIntOr(size, 0) > 8000) {
        dataType = TFieldType::ftMemo;
        size.clear();
    }
    // Narrow string types are widened at the end, so callers do not get ftString or ftMemo from
    // here, even if the list holds them.
    if (dataType == TFieldType::ftString)
        dataType = TFieldType::ftWideString;
    else if (dataType == TFieldType::ftMemo)
        dataType = TFieldType::ftWideMemo;
}

void TDLTypeMappings::SQLStrToDataType(const QString &declaredType, TFieldType &dataType, int &size, int &scale) const
{
    QString sizeText;
    QString scaleText;
    SQLStrToDataType(declaredType, dataType, sizeText, scaleText);
    size = ToIntOr(sizeText, 0);
    // A missing scale is -1 to tell it from a written 0: "DECIMAL(10)" gives 10 and -1,
    // "DECIMAL(10,0)" gives 10 and 0.
    scale = ToIntOr(scaleText, -1);
}

void TDLTypeMappings::GetDeclaredTypes(QStringList &values) const
{
    // Appends to what the caller already has in values.
    for (const auto &item : FItems)
        values.append(item->DeclaredType);
}

TFieldTypes TDLTypeMappings::GetDataTypes() const
{
    TFieldTypes result;
    for (const auto &item : FItems)
        result.insert(item->DataType);
    return result;
}

bool TDLTypeMappings::SupportsDataType(TFieldType dataType) const
{
    if (FindDataType(dataType))
        return true;
    // A memo counts as supported when the string type of the same width is mapped, which fits
    // SQLStrToDataType turning long strings into memos without a memo entry.
    if (dataType == TFieldType::ftMemo)
        return FindDataType(TFieldType::ftString) != nullptr;
    if (dataType == TFieldType::ftWideMemo)
        return FindDataType(TFieldType::ftWideString) != nullptr;
    return false;
}

void FillDefaultTypeMappings(TDLTypeMappings &mappings)
{
    using enum TFieldType;
    // The row order has meaning, as searches by field type take the first hit. Names must be
    // unique, since AddTypeMapping raises on a repeat.
    static const struct
    {
        const char16_t *DeclaredType;
        TFieldType DataType;
    } table[] = {
        {u"INTEGER", ftLargeint},
        {u"INT", ftLargeint},
        {u"SMALLINT", ftLargeint},
        {u"TINYINT", ftLargeint},
        {u"WORD", ftLargeint},
        {u"DEC", ftFloat},
        {u"DECIMAL", ftFloat},
        {u"DOUBLE", ftFloat},
        {u"DOUBLE PRECISION", ftFloat},
        {u"FLOAT", ftFloat},
        {u"NUMERIC", ftFloat},
        {u"NUMBER", ftFloat},
        {u"REAL", ftFloat},
        {u"BIGINT", ftLargeint},
        {u"LARGEINT", ftLargeint},
        {u"INT64", ftLargeint},
        {u"GUID", ftGuid},
        {u"UNIQUEIDENTIFIER", ftGuid},
        {u"CHAR", ftWideString},
        {u"VARCHAR", ftWideString},
        {u"VARCHAR2", ftWideString},
        {u"TEXT", ftWideString},
        {u"DATETEXT", ftWideString},
        {u"NCHAR", ftWideString},
        {u"NVARCHAR", ftWideString},
        {u"NVARCHAR2", ftWideString},
        {u"NTEXT", ftWideString},
        {u"BLOB_TEXT", ftWideString},
        {u"CLOB", ftWideMemo},
        {u"MEMO", ftWideMemo},
        {u"CURRENCY", ftCurrency},
        {u"MONEY", ftCurrency},
        {u"SMALLMONEY", ftCurrency},
        {u"BLOB", ftBlob},
        {u"RAW", ftBlob},
        {u"BINARY", ftBlob},
        {u"VARBINARY", ftBlob},
        {u"JSON", ftWideString},
        {u"JSONB", ftBlob},
        {u"DATE", ftDate},
        {u"TIME", ftTime},
        {u"DATETIME", ftDateTime},
        {u"TIMESTAMP", ftDateTime},
        {u"BOOLEAN", ftBoolean},
        {u"BOOL", ftBoolean},
        {u"GRAPHIC", ftGraphic},
        {u"IMAGE", ftGraphic},
        {u"PICTURE", ftGraphic},
        {u"PHOTO", ftGraphic},
        {u"ANY", ftWideString},
    };
    // Emptied first, so an already filled list can be reset without running into the duplicate
    // check.
    mappings.Clear();
    for (const auto &row : table)
        mappings.AddTypeMapping(QString::fromUtf16(row.DeclaredType), row.DataType);
}

TDLTypeMappings &DefaultTypeMappings()
{
    // Built on the first call and then shared: callers get the same list by reference, so a change
    // made through it is seen by all of them.
    static TDLTypeMappings mappings = [] {
        TDLTypeMappings list;
        FillDefaultTypeMappings(list);
        return list;
    }();
    return mappings;
}

bool IsIntegerFieldType(TFieldType dataType)
{
    switch (dataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(TFieldType dataType)
{
    switch (dataType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool AreCompatibleFieldTypes(TFieldType a, TFieldType b)
{
    // Types match within the string family or within the integer family, otherwise only when
    // equal: ftMemo goes with ftWideString, but ftFloat does not go with ftCurrency.
    return a == b || (IsStringFieldType(a) && IsStringFieldType(b)) || (IsIntegerFieldType(a) && IsIntegerFieldType(b));
}

QString FieldTypeDisplayName(TFieldType dataType)
{
    // Drops the two-letter prefix: ftWideString gives "WideString".
    return FieldTypeName(dataType).mid(2);
}

TFieldType DisplayNameToFieldType(const QString &name)
{
    // Inverts FieldTypeDisplayName by trying each value, which relies on the enum running from 0
    // to FieldTypeCount - 1 without gaps.
    for (int i = 0; i < FieldTypeCount; ++i) {
        const auto dataType = static_cast<TFieldType>(i);
        if (FieldTypeDisplayName(dataType).compare(name, Qt::CaseInsensitive) == 0)
            return dataType;
    }
    return TFieldType::ftUnknown;
}

} // namespace Tallowin
