#include "datasets/TInsertedRowImage.h"

#include "datasets/DataSetRowWrites.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDLRecData.h"
#include "datasets/TDLSQLiteRecData.h"
#include "foundation/ECustomException.h"
#include "foundation/MetaTypeKinds.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ParamBindings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "values/SQLiteValueInfo.h"

#include <QScopeGuard>

#include <cmath>
#include <cstring>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// Whether a trigger of any schema (a temp one may sit on a table of any schema) names a table of
// that name. Stricter than needed: a trigger on a namesake in another schema counts too.
bool AnyTriggerOn(TDLSQLiteDatabase &db, const QString &tableName)
{
    const QString name = SplitObjectName(tableName).Name;
    TDLSQLiteSchemaQueries &schema = db.SchemaQueries();
    QStringList schemas;
    db.GetDatabaseNames(schemas);
    QStringList triggers;
    for (const QString &database : schemas)
        schema.GetTriggerNames(QuoteObjectName(database, name), triggers);
    schema.GetTemporaryTriggerNames(QuoteObjectName(QStringLiteral("temp"), name), triggers);
    return !triggers.isEmpty();
}

// The connection's schema version as KeyIsRowID asks it: the one seen after the last statement
// while the connection checks after each, else the engine's.
QString SchemaVersionNow(TDLSQLiteDatabase &db)
{
    if (db.SchemaVersion().isEmpty() || !db.ChangeNotificationsEnabled())
        return db.GetSchemaVersion();
    return db.SchemaVersion();
}

// A text the engine stores and gives back unchanged: no NUL and no lone surrogate (the engine
// converts those in its own way).
bool KeepsText(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit == 0)
            return false;
        if ((unit & 0xF800) != 0xD800)
            continue;
        if ((unit & 0xFC00) != 0xD800 || i + 1 >= size || (units[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool TInsertedRowImage::Qualifies(TDLSQLiteDatabase &db, const QString &tableName, const QString &schemaVersion,
                                  const QString &rowIDAlias)
{
    if (!schemaVersion.isEmpty() && FDatabase == &db && FTable == tableName && FSchemaVersion == schemaVersion)
        return FQualifies;
    FDatabase = &db;
    FTable = tableName;
    FSchemaVersion = schemaVersion;
    FQualifies = false;
    FTargetsKnown = false;
    FColumns.clear();
    TDLSQLiteSchemaQueries &schema = db.SchemaQueries();
    if (!schema.TableExists(tableName) || schema.IsVirtualTable(tableName) || schema.IsWithoutRowID(tableName) ||
        schema.IsStrict(tableName) || AnyTriggerOn(db, tableName))
        return false;
    TFieldRecordArray records;
    schema.GetFields(tableName, records);
    for (const TFieldRecord &record : records) {
        TColumn column;
        column.Name = record.FieldName;
        column.Affinity = AffinityFromDeclaredType(record.FullSQLType);
        column.NotNull = record.Required;
        column.HasDefault = !record.DefaultValue.isEmpty();
        column.RowID = !rowIDAlias.isEmpty() && SameIdentifierText(rowIDAlias, record.FieldName);
        FColumns.push_back(column);
    }
    QStringList rowIDNames;
    schema.GetRowIDFields(tableName, rowIDNames);
    for (const QString &name : rowIDNames) {
        TColumn column;
        column.Name = name;
        column.RowID = true;
        FColumns.push_back(column);
    }
    FQualifies = true;
    return true;
}

bool TInsertedRowImage::TargetsFor(TDLDataSet &dataSet, const QString &tableName)
{
    bool same = FTargetsKnown && FTargetsTable == tableName && FTargetsVersion == FSchemaVersion;
    qsizetype next = 0;
    size_t count = 0;
    for (const auto &field : dataSet.Fields()) {
        if (!same)
            break;
        if (field->FieldKind() != TFieldKind::fkData || field->FieldName() == RecordNumberFieldName)
            continue;
        same = count < FFields.size() && FFields[count] == field.get() && next + 1 < FNames.size() &&
               FNames.at(next) == field->Origin() && FNames.at(next + 1) == field->FieldName();
        next += 2;
        ++count;
    }
    if (same && next == FNames.size()) {
        for (const int column : FFieldColumns) {
            if (column < 0)
                return false;
        }
        return !FFields.empty();
    }
    FNames.clear();
    FFields.clear();
    FFieldColumns.clear();
    bool known = true;
    for (const auto &field : dataSet.Fields()) {
        if (field->FieldKind() != TFieldKind::fkData || field->FieldName() == RecordNumberFieldName)
            continue;
        const QString origin = TDLSQLiteSchemaQueries::GetFieldOrigin(*field);
        FNames << field->Origin() << field->FieldName();
        FFields.push_back(field.get());
        int found = -1;
        for (size_t c = 0; c < FColumns.size() && found < 0; ++c) {
            if (SameIdentifierText(FColumns[c].Name, origin))
                found = static_cast<int>(c);
        }
        FFieldColumns.push_back(found);
        known = known && found >= 0;
    }
    FTargetsTable = tableName;
    FTargetsVersion = FSchemaVersion;
    FTargetsKnown = !FSchemaVersion.isEmpty();
    return known && !FFields.empty();
}

bool TInsertedRowImage::ValueOf(const TParam &param, const TColumn &column, TValue &value)
{
    // As the connection binds the parameter; then as the column's affinity keeps it.
    value.Text.clear();
    value.Bytes.clear();
    if (param.IsNull()) {
        value.StorageClass = SQLITE_NULL;
        return !column.NotNull;
    }
    const QVariant &v = param.Value();
    const int typeId = v.typeId();
    const TSQLiteAffinity affinity = column.Affinity;
    switch (ParamBindingOf(param.DataType())) {
    case TParamBinding::Text:
        if (typeId != QMetaType::QString ||
            (affinity != TSQLiteAffinity::afText && affinity != TSQLiteAffinity::afBlob))
            return false;
        value.StorageClass = SQLITE_TEXT;
        value.Text = v.toString();
        return KeepsText(value.Text);
    case TParamBinding::Integer:
        if (!IsIntegerMetaType(typeId) || affinity == TSQLiteAffinity::afText || affinity == TSQLiteAffinity::afReal)
            return false;
        value.StorageClass = SQLITE_INTEGER;
        value.Bits = v.toLongLong();
        return true;
    case TParamBinding::Boolean:
        if (typeId != QMetaType::Bool || affinity == TSQLiteAffinity::afText || affinity == TSQLiteAffinity::afReal)
            return false;
        value.StorageClass = SQLITE_INTEGER;
        value.Bits = v.toBool() ? 1 : 0;
        return true;
    case TParamBinding::Float: {
        if (typeId != QMetaType::Double || (affinity != TSQLiteAffinity::afReal && affinity != TSQLiteAffinity::afBlob))
            return false;
        // A NaN is stored as NULL, and a REAL column keeps -0.0 as the integer 0.
        const double d = v.toDouble();
        if (std::isnan(d) || (d == 0 && std::signbit(d)))
            return false;
        value.StorageClass = SQLITE_FLOAT;
        std::memcpy(&value.Bits, &d, sizeof value.Bits);
        return true;
    }
    case TParamBinding::Bytes:
        if (typeId != QMetaType::QByteArray)
            return false;
        value.Bytes = v.toByteArray();
        // An empty array is bound as NULL.
        value.StorageClass = value.Bytes.isEmpty() ? SQLITE_NULL : SQLITE_BLOB;
        return value.StorageClass != SQLITE_NULL || !column.NotNull;
    default:
        return false;
    }
}

bool TInsertedRowImage::Insert(TDLSQLiteDatabase &db, TDLDataSet &dataSet, const QString &tableName, bool insertNulls)
{
    // A post run from the connection's events while this one binds writes its row the general way.
    if (FInserting) {
        InsertCurrentRecord(db.SchemaQueries(), dataSet, tableName, insertNulls);
        return false;
    }
    FInserting = true;
    const auto done = qScopeGuard([this] { FInserting = false; });
    const TDataSetState state = dataSet.State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) {
        for (const auto &field : dataSet.Fields())
            dataSet.RequestFullData(field.get());
    }
    // The columns and parameters NewRecordRow and RowInsertColumns give, in one pass: every
    // writable data field that holds a value (all of them with insertNulls), by its column, the
    // parameters kept from the last row and set again. Alongside, what each data field will hold.
    const TDLRecData *active = dataSet.GetActiveRecData();
    bool known = FQualifies && TargetsFor(dataSet, tableName);
    FValues.resize(FFields.size());
    const TDLTypeMappings &mappings = db.TypeMappings();
    bool sameColumns = FTextTable == tableName && !FText.isEmpty();
    if (!sameColumns) {
        FTextColumns.clear();
        FTextSources.clear();
    }
    int bound = 0;
    size_t target = 0;
    for (const auto &field : dataSet.Fields()) {
        const bool data = field->FieldKind() == TFieldKind::fkData;
        int param = -1;
        if (data && !field->ReadOnly() && (insertNulls || (active != nullptr && active->GetHasData(field.get())))) {
            if (bound == FParams.Count())
                FParams.CreateParam(TFieldType::ftUnknown, QString());
            TParam &value = FParams[bound];
            FieldToParam(field.get(), value);
            FitParamType(value, mappings);
            // The column is the field's origin (GetFieldOrigin, a function of the origin and the
            // name): worked out again only for another field in that place.
            const size_t at = static_cast<size_t>(bound);
            if (sameColumns && (at >= FTextSources.size() || FTextSources[at].first != field->Origin() ||
                                FTextSources[at].second != field->FieldName())) {
                sameColumns = false;
                FTextColumns.resize(bound);
                FTextSources.resize(at);
            }
            if (!sameColumns) {
                FTextColumns.append(TDLSQLiteSchemaQueries::GetFieldOrigin(*field));
                FTextSources.emplace_back(field->Origin(), field->FieldName());
            }
            param = bound++;
        }
        if (!known || !data || field->FieldName() == RecordNumberFieldName)
            continue;
        if (target >= FFields.size() || FFields[target] != field.get()) {
            known = false;
            continue;
        }
        const TColumn &column = FColumns[static_cast<size_t>(FFieldColumns[target])];
        TValue &value = FValues[target++];
        if (column.RowID) {
            value.StorageClass = 0;
        } else if (param >= 0) {
            known = ValueOf(FParams[param], column, value);
        } else if (column.HasDefault || column.NotNull) {
            // Left out of the insert: the column's default, or NULL without one.
            known = false;
        } else {
            value.StorageClass = SQLITE_NULL;
        }
    }
    known = known && target == FFields.size();
    if (bound == 0)
        throw ECustomException(QStringLiteral("Could not insert empty record"));
    if (!sameColumns || bound != FTextColumns.size()) {
        FTextColumns.resize(bound);
        FTextSources.resize(static_cast<size_t>(bound));
        FText = FInsertTexts.For(tableName, FTextColumns);
        FTextTable = tableName;
    }
    // Exactly one parameter a column.
    if (FParams.Count() != bound) {
        TParams params;
        for (int i = 0; i < bound; ++i)
            params.CreateParam(TFieldType::ftUnknown, QString()).Assign(FParams[i]);
        FParams = params;
    }

    // The values are not held after the post (a large text or blob would stay in memory).
    const auto release = qScopeGuard([this] {
        for (int i = 0; i < FParams.Count(); ++i)
            FParams[i].Clear();
        for (TValue &value : FValues) {
            value.Text.clear();
            value.Bytes.clear();
        }
    });
    const quint64 epoch = TField::FieldNamesEpoch();
    const qint64 changesBefore = db.GetTotalChanges();
    db.Execute(FText, &FParams);
    // The statement changed exactly its own row: no trigger program (of any schema, made by any
    // connection) and no foreign-key action changed one, which the total would count; a row a
    // conflict clause ignored leaves the count at 0. The schema the insert ran against is the
    // one the table's facts were asked of; and the fields are the ones worked out (the
    // connection's events may have changed them). Else the row is read back, as before.
    TDLRecData *record = nullptr;
    if (!known || db.GetChanges() != 1 || db.GetTotalChanges() - changesBefore != 1 ||
        epoch != TField::FieldNamesEpoch() || SchemaVersionNow(db) != FSchemaVersion ||
        !dataSet.TryGetActiveRecData(record) || record == nullptr)
        return false;
    const qint64 rowID = db.GetLastInsertRowID();
    // Loaded as the read back loads a row: the storage class, then the value in its slot.
    auto *sqliteRecord = dynamic_cast<TDLSQLiteRecData *>(record);
    for (size_t i = 0; i < FFields.size(); ++i) {
        const TValue &value = FValues[i];
        const int slot = record->SlotOf(FFields[i]);
        const int storageClass = value.StorageClass == 0 ? SQLITE_INTEGER : value.StorageClass;
        if (sqliteRecord)
            sqliteRecord->SetStorageClassAt(slot, storageClass);
        switch (storageClass) {
        case SQLITE_NULL:
            record->LoadNull(slot);
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            record->LoadInline8(slot, value.StorageClass == 0 ? rowID : value.Bits);
            break;
        case SQLITE_TEXT:
            record->LoadText(slot, value.Text);
            break;
        default:
            record->LoadBytes(slot, value.Bytes, true);
            break;
        }
    }
    return true;
}

} // namespace Tallowin
