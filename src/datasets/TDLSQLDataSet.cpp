#include "datasets/TDLSQLDataSet.h"

#include "datasets/DataSetRowWrites.h"
#include "datasets/ServerFilters.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TKeysetCursorPager.h"
#include "datasets/TRecordCountThread.h"
#include "datasets/TSteppingCursorPager.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "values/SQLBlobLiterals.h"
#include "values/SQLLiterals.h"
#include "values/StoredBooleans.h"
#include "values/StoredDateTime.h"
#include "values/StoredGuids.h"
#include "values/VariantKinds.h"

#include <QElapsedTimer>
#include <QLocale>

#include <climits>
#include <limits>

#include <sqlite3.h>

namespace Tallowin {

QString CannotModifyMultipleTables()
{
    return QStringLiteral("The result draws on more than one table, so there is no single row to update.");
}

QString CannotModifyNoKey()
{
    return QStringLiteral("The rows cannot be told apart, so there is no way to say which one to update.");
}

QString CannotModifySystemTable()
{
    return QStringLiteral("This is a table SQLite maintains itself.");
}

namespace {

QString AliasPart(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            result.append(c);
    }
    return result;
}

int CheckedInt(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    return static_cast<int>(value);
}

bool IsIntegerKeyType(TFieldType type)
{
    switch (type) {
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

} // namespace

QString RowIDAliasName(const QString &schemaName, const QString &tableName, int index)
{
    return QStringLiteral("tallowin.%1_%2_rowid_%3").arg(AliasPart(schemaName), AliasPart(tableName)).arg(index);
}

QString RemoveTrailingSemicolons(const QString &sql)
{
    QString result = sql.trimmed();
    while (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return result;
}

bool OrderClauseOrdersByKey(const QString &orderClause, const QString &keyColumn, bool &descending)
{
    descending = false;
    const QString clause = orderClause.trimmed();
    if (!clause.startsWith(QLatin1String("order by "), Qt::CaseInsensitive))
        return false;
    QString rest = clause.mid(9).trimmed();
    if (rest.contains(QLatin1Char(',')))
        return false;
    if (rest.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
        descending = true;
        rest.chop(5);
    } else if (rest.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
        rest.chop(4);
    }
    rest = DequoteIdentifier(rest.trimmed());
    return !rest.isEmpty() && rest.compare(keyColumn, Qt::CaseInsensitive) == 0;
}

// --- Construction and the connection ---------------------------------------------------------------

namespace {

/// The connection's parameters of an SQL dataset's field take the value as the record stores it
/// (its storage class), so that text typed into a numeric column is written as that text.
bool StoredFieldValue(const TField *field, bool oldValue, QVariant &value)
{
    auto *dataSet = field ? qobject_cast<TDLSQLDataSet *>(field->DataSet()) : nullptr;
    if (!dataSet)
        return false;
    TDLRecData *record = nullptr;
    if (oldValue && dataSet->DataSetData() && dataSet->CurRec() >= 0)
        record = dataSet->DataSetData()->GetItems(dataSet->CurRec());
    else if (!dataSet->TryGetActiveRecData(record))
        return false;
    auto *sqliteRecord = dynamic_cast<TDLSQLiteRecData *>(record);
    if (!sqliteRecord || !sqliteRecord->GetHasData(field))
        return false;
    value = sqliteRecord->GetActualValue(field);
    return true;
}

} // namespace

TDLSQLDataSet::TDLSQLDataSet(QObject *parent) : TDLDataSet(parent)
{
    static const bool hookInstalled = [] {
        SetStoredFieldValueHook(&StoredFieldValue);
        return true;
    }();
    Q_UNUSED(hookInstalled);
    FCanModify = false;
    SetCacheBlobs(true);
}

TDLSQLDataSet::~TDLSQLDataSet()
{
    FDestroying = true;
    StopBackgroundCount();
    try {
        CloseForDestruction();
    } catch (...) {
        // A destructor never raises.
    }
    FPager.reset();
    FinalizeLikeStatement();
    DetachFromDatabase();
}

void TDLSQLDataSet::DetachFromDatabase()
{
    if (FDatabase)
        FDatabase->UnregisterCursorHolder(this);
    QObject::disconnect(FDatabaseGone);
    FLoader.reset();
    FDatabase = nullptr;
}

TDLSQLiteDatabase *TDLSQLDataSet::Database() const
{
    return FDatabase.data();
}

TDLSQLiteSchemaQueries *TDLSQLDataSet::Schema() const
{
    // The connection's own schema queries, so that their DDL cache follows its schema changes.
    return FDatabase ? &FDatabase->SchemaQueries() : nullptr;
}

void TDLSQLDataSet::SetDatabase(TDLSQLiteDatabase *value)
{
    if (value == FDatabase.data())
        return;
    if (FDatabase)
        FDatabase->UnregisterCursorHolder(this);
    QObject::disconnect(FDatabaseGone);
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
        Cancel();
    Close();
    FPager.reset();
    FinalizeLikeStatement();
    FLoader.reset();
    FDatabase = value;
    if (value) {
        // The removal of the connection detaches the dataset (and closes it).
        FDatabaseGone = connect(value, &QObject::destroyed, this, [this] {
            FDatabase = nullptr;
            FPager.reset();
            FLikeStmt = nullptr;
            FLikeStmtDB = nullptr;
            FLoader.reset();
            Close();
        });
        FLoader = std::make_unique<TSQLiteResultLoader>(value);
        value->RegisterCursorHolder(this);
    }
}

void TDLSQLDataSet::SetSQLStr(const QString &value)
{
    if (value == FSQLStr)
        return;
    Close();
    FSQLStr = value;
    FCurrentSQL.clear();
    FInternalTableName.clear();
    Uninitialize();
}

void TDLSQLDataSet::CheckDatabase()
{
    if (!FDatabase)
        throw ECustomException(QStringLiteral("Database not assigned."));
    if (!FDatabase->Connected())
        FDatabase->SetConnected(true);
}

void TDLSQLDataSet::SetSmartBuffering(bool value)
{
    FSmartBuffering = value;
    if (auto *store = dynamic_cast<TDLBufferedData *>(DataSetData()))
        store->SetSmartBuffering(value);
}

void TDLSQLDataSet::SetKeysetPaging(bool value)
{
    if (value == FKeysetPaging)
        return;
    FKeysetPaging = value;
    DropPager();
}

// --- Scripts ---------------------------------------------------------------------------------------

void TDLSQLDataSet::BindStatementParams(TSQLiteSQLHandle *handle)
{
    Q_UNUSED(handle);
}

const TParams *TDLSQLDataSet::GetPagerParams()
{
    return nullptr;
}

void TDLSQLDataSet::ExecuteScript()
{
    CheckDatabase();
    FAborted = false;
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    FSQLHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    try {
        while (!handle->Complete() && !FAborted) {
            FDatabase->Prepare(FSQLHandle);
            if (FSQLHandle->Prepared()) {
                BindStatementParams(FSQLHandle);
                FDatabase->ExecuteNext(FSQLHandle);
            }
        }
    } catch (...) {
        FSQLHandle = nullptr;
        throw;
    }
    FSQLHandle = nullptr;
}

// --- Opening ---------------------------------------------------------------------------------------

void TDLSQLDataSet::InternalOpen()
{
    // The hidden row-id columns of an earlier statement go; this statement adds its own.
    for (int i = FieldCount() - 1; i >= 0; --i) {
        const TField *field = Field(i);
        if (!field->Visible() && field->FieldName().startsWith(QLatin1String("tallowin.")) &&
            field->FieldName().contains(QLatin1String("_rowid_")))
            DeleteField(i);
    }
    EnsureInitialized();
    if (!FKeepOrderClause)
        FOrderClause.clear();
    CheckDatabase();
    // Several statements: the earlier ones run, the dataset opens on the last one.
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    QString last;
    while (!handle->Complete()) {
        FDatabase->Prepare(sqliteHandle);
        if (!sqliteHandle->Prepared())
            continue;
        if (!last.isEmpty())
            FDatabase->Execute(last, GetPagerParams());
        last = sqliteHandle->CurrentStatement();
    }
    handle.reset();
    if (!last.isEmpty())
        OpenStatement(last);
    FKeepOrderClause = false;
}

void TDLSQLDataSet::OpenStatement(const QString &statement)
{
    QString text = statement;
    FFieldInfoRecs.clear();
    FTableInfoRecs.clear();
    try {
        if (TSQLiteParser::GetParser(text.trimmed())->IsSimpleSelect()) {
            if (FAllowPreprocess)
                text = AddRowIDAliases(text);
            else
                FLoader->GetFieldInfoFromSQL(text.trimmed(), FFieldInfoRecs, FTableInfoRecs, this, *Schema());
        }
    } catch (const std::exception &) {
        FFieldInfoRecs.clear();
        FTableInfoRecs.clear();
    }
    if (!FTableInfoRecs.isEmpty() && FFieldInfoRecs.isEmpty())
        throw EAssertionFailed(QStringLiteral("Table records without field records: ") + text);
    FCurrentSQL = text;
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FCurrentSQL);
    FSQLHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    try {
        DetermineKeyFields();
        DecideEditability();
        FEofReached = false;
        FLastRecordLoaded = -1;
        FLastRecNo = 0;
        FDatabase->Prepare(FSQLHandle);
        TDLDataSet::InternalOpen();
        if (FRefreshingInPlace) {
            FLastRecNo = CheckedInt(FRefreshLastRecNo);
            FEofReached = FRefreshEof;
        }
        NoteChangesSeen();
        FSQLHandle = nullptr;
        handle.reset();
        const auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
        LoadRecords(0, store ? store->Limit() : DefaultRecordLimit);
    } catch (...) {
        FSQLHandle = nullptr;
        throw;
    }
}

QString TDLSQLDataSet::AddRowIDAliases(const QString &sql)
{
    const QString s = sql.trimmed();
    FLoader->GetFieldInfoFromSQL(s, FFieldInfoRecs, FTableInfoRecs, this, *Schema());
    if (FTableInfoRecs.size() != 1)
        return s;
    const TTableInfoRec &first = FTableInfoRecs.front();
    if (Schema()->ViewExists(QuoteObjectName(first.DatabaseName, first.TableName)))
        return s;
    QString selectClause;
    QString tail;
    TSQLiteParser::GetParser(s)->SplitSelectStatement(selectClause, tail);
    if (tail.isEmpty())
        return s;
    int k = 0;
    for (int t = 0; t < FTableInfoRecs.size(); ++t) {
        TTableInfoRec &table = FTableInfoRecs[t];
        if (table.RowIDIndex >= 0 || table.RowIDField.isEmpty())
            continue;
        const QString schemaName = table.DatabaseName.isEmpty() ? QStringLiteral("main") : table.DatabaseName;
        const QString alias = RowIDAliasName(DequoteIdentifier(schemaName), DequoteIdentifier(table.TableName), k++);
        TFieldInfoRec record;
        record.TableIndex = t;
        record.FieldName = table.RowIDField;
        record.FieldAlias = alias;
        record.FinalName = alias;
        record.DeclaredType = QStringLiteral("INTEGER");
        record.DataType = TFieldType::ftLargeint;
        record.Hidden = true;
        record.Generated = false;
        FFieldInfoRecs.append(record);
        table.RowIDIndex = static_cast<int>(FFieldInfoRecs.size()) - 1;
        if (FieldCount() > 0 && !DefaultFields() && !FindField(alias))
            AddField(NewRowIDField(alias, QuoteObjectName(table.DatabaseName, table.TableName) + QLatin1Char('.') +
                                              QuoteIdentifier(table.RowIDField)));
    }
    if (k == 0)
        return s;
    QStringList columns;
    for (const TFieldInfoRec &record : FFieldInfoRecs) {
        QString reference;
        if (record.TableIndex >= 0 && record.TableIndex < FTableInfoRecs.size()) {
            const TTableInfoRec &table = FTableInfoRecs[record.TableIndex];
            reference = table.TableAlias.isEmpty()
                            ? QuoteFullColumnName(table.DatabaseName, table.TableName, record.FieldName)
                            : QuoteColumnName(table.TableAlias, record.FieldName);
        } else {
            reference = record.FieldName;
        }
        columns.append(reference + QLatin1Char(' ') + QuoteIdentifier(record.FinalName));
    }
    const QString rebuilt = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + tail;
    return FDatabase->IsValidSQL(rebuilt) ? rebuilt : s;
}

void TDLSQLDataSet::DetermineKeyFields()
{
    SetKeyFieldNames(QString());
    SetOriginKeyFieldNames(QString());
    FInternalTableName.clear();
    if (FTableInfoRecs.size() != 1 || FFieldInfoRecs.isEmpty())
        return;
    const TTableInfoRec &table = FTableInfoRecs.front();
    FInternalTableName =
        QuoteObjectNameIfNeeded(DequoteIdentifier(table.DatabaseName), DequoteIdentifier(table.TableName));
    const QString qualified = QuoteObjectName(table.DatabaseName, table.TableName);
    if (Schema()->TableExists(qualified)) {
        if (table.RowIDIndex >= 0 && table.RowIDIndex < FFieldInfoRecs.size()) {
            const TFieldInfoRec &rowID = FFieldInfoRecs[table.RowIDIndex];
            SetKeyFieldNames(rowID.FinalName);
            SetOriginKeyFieldNames(rowID.FieldName);
        } else {
            SetKeyFieldNames(table.KeyFieldNames);
            SetOriginKeyFieldNames(table.OriginKeyFieldNames);
        }
    } else if (Schema()->ViewExists(qualified)) {
        QStringList names;
        for (const TFieldInfoRec &record : FFieldInfoRecs) {
            if (record.FieldAlias.isEmpty() &&
                (record.FieldName != record.OriginalFieldName || HasTableQualifier(record.FieldName)))
                return;
            names.append(QuoteIdentifier(record.FinalName));
        }
        if (!ViewColumnsArePlain())
            return;
        SetKeyFieldNames(names.join(QLatin1Char(';')));
        SetOriginKeyFieldNames(KeyFieldNames());
    }
}

bool TDLSQLDataSet::ViewColumnsArePlain() const
{
    // The engine traces each result column through the view to the table column it comes from:
    // a computed column has no origin, a renamed one an origin of another name.
    TSQLite3Driver *driver = FDatabase->SQLite3Driver();
    if (!driver || !driver->sqlite3_column_origin_name || !FDatabase->Handle())
        return true;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = FCurrentSQL.toUtf8();
    if (driver->sqlite3_prepare_v2(FDatabase->Handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        if (stmt)
            driver->sqlite3_finalize(stmt);
        return false;
    }
    bool plain = true;
    const int count = driver->sqlite3_column_count(stmt);
    for (int i = 0; i < count && plain; ++i) {
        const char *origin = driver->sqlite3_column_origin_name(stmt, i);
        const char *name = driver->sqlite3_column_name(stmt, i);
        plain = origin && name && QString::fromUtf8(origin).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
    }
    driver->sqlite3_finalize(stmt);
    return plain;
}

void TDLSQLDataSet::DecideEditability()
{
    // A table the engine maintains is named as such before its key is looked at: the schema
    // questions find no row-id name for it, and "cannot be told apart" would mislead.
    if (FInternalTableName.isEmpty())
        FCannotModifyReason = CannotModifyMultipleTables();
    else if (!Schema()->CanModifyTable(FInternalTableName))
        FCannotModifyReason = CannotModifySystemTable();
    else if (KeyFieldNames().isEmpty())
        FCannotModifyReason = CannotModifyNoKey();
    else
        FCannotModifyReason.clear();
    FCanModify = FCannotModifyReason.isEmpty();
}

void TDLSQLDataSet::InternalInitFieldDefs()
{
    DataAccessAssert(FDatabase != nullptr, "Field definitions need a connection");
    if (FSQLHandle) {
        FSQLiteFieldDefs = FLoader->InitializeFieldDefs(FSQLHandle, this);
        return;
    }
    EnsureInitialized();
    CheckDatabase();
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    while (!handle->Complete()) {
        FDatabase->Prepare(sqliteHandle);
        if (sqliteHandle->Prepared() && FDatabase->HasSQLCursor(sqliteHandle->CurrentStatement()))
            FSQLiteFieldDefs = FLoader->InitializeFieldDefs(sqliteHandle, this);
    }
}

void TDLSQLDataSet::CreateFields()
{
    TDLDataSet::CreateFields();
    for (const TFieldInfoRec &record : FFieldInfoRecs) {
        if (TField *field = FindField(record.FinalName))
            field->SetOrigin(record.FieldName);
    }
}

TSQLiteFieldDef *TDLSQLDataSet::SQLiteFieldDef(const QString &name)
{
    for (TSQLiteFieldDef &definition : FSQLiteFieldDefs) {
        if (definition.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

void TDLSQLDataSet::MarkFieldDefRequired(const QString &name, bool hidden)
{
    const int index = FieldDefs().IndexOf(name);
    TFieldDef *kitDefinition = index >= 0 ? &FieldDefs()[index] : nullptr;
    for (TFieldDef *definition : {kitDefinition, static_cast<TFieldDef *>(SQLiteFieldDef(name))}) {
        if (!definition)
            continue;
        definition->Required = true;
        definition->Attributes.insert(TFieldAttribute::faRequired);
        if (hidden)
            definition->Attributes.insert(TFieldAttribute::faHiddenCol);
    }
}

std::unique_ptr<TField> TDLSQLDataSet::NewRowIDField(const QString &name, const QString &origin)
{
    auto field = std::make_unique<TLargeintField>();
    field->SetFieldName(name);
    field->SetFieldKind(TFieldKind::fkData);
    field->SetReadOnly(true);
    field->SetVisible(false);
    field->SetOrigin(origin);
    return field;
}

void TDLSQLDataSet::AddMissingFields()
{
    for (int i = 0; i < FFieldInfoRecs.size(); ++i) {
        const TFieldInfoRec &record = FFieldInfoRecs[i];
        TField *field = FindField(record.FinalName);
        if (!field) {
            TFieldType declaredAs = TFieldType::ftUnknown;
            int size = 0;
            int scale = -1;
            if (!record.DeclaredType.isEmpty())
                FDatabase->TypeMappings().SQLStrToDataType(record.DeclaredType, declaredAs, size, scale);
            const TFieldFactory factory =
                FieldClass(record.DataType == TFieldType::ftUnknown ? TFieldType::ftWideMemo : record.DataType);
            if (!factory)
                continue;
            std::unique_ptr<TField> created = factory();
            created->SetFieldName(record.FinalName);
            created->SetOrigin(record.FieldName);
            created->SetSize(size);
            if (auto *floatField = dynamic_cast<TFloatField *>(created.get()))
                floatField->SetPrecision(size);
            if (auto *dlFloat = dynamic_cast<TDLFloatField *>(created.get()); dlFloat && scale >= 0)
                dlFloat->SetScale(scale);
            field = InsertField(i, std::move(created));
        }
        // Generated columns and the hidden row-id columns are the engine's to fill.
        if (record.Generated || record.Hidden)
            field->SetReadOnly(true);
        if (FieldDefs().IndexOf(field->FieldName()) < 0) {
            TSQLiteFieldDef definition;
            definition.Name = field->FieldName();
            definition.DataType = field->DataType();
            definition.Size = field->Size();
            const auto *floatField = dynamic_cast<const TFloatField *>(field);
            definition.Precision = floatField ? floatField->Precision() : 0;
            const auto *dlFloat = dynamic_cast<const TDLFloatField *>(field);
            definition.Scale = dlFloat ? dlFloat->Scale() : -1;
            definition.FullSQLType = record.DeclaredType;
            QString typeName;
            QString sizeText;
            QString scaleText;
            TDLTypeMappings::SQLStrToDataType(record.DeclaredType, typeName, sizeText, scaleText);
            definition.SQLType = typeName;
            TFieldDef &added = FieldDefs().Add(definition.Name, definition.DataType, definition.Size);
            added.Precision = definition.Precision;
            FSQLiteFieldDefs.push_back(definition);
        }
        if (record.Hidden) {
            field->SetVisible(false);
            MarkFieldDefRequired(field->FieldName(), true);
        }
        if (const TSQLiteFieldDef *definition = SQLiteFieldDef(field->FieldName()))
            field->SetRequired(definition->Required || definition->Attributes.count(TFieldAttribute::faRequired));
    }
}

TFieldType TDLSQLDataSet::DataTypeToSupportedDataType(TFieldType dataType) const
{
    if (!FDatabase || FDatabase->SupportsDataType(dataType))
        return TDLDataSet::DataTypeToSupportedDataType(dataType);
    if (dataType == TFieldType::ftWideString || dataType == TFieldType::ftWideMemo)
        return TFieldType::ftString;
    return TFieldType::ftUnknown;
}

TRecDataFactory TDLSQLDataSet::GetRecDataClass() const
{
    DataAccessAssert(FDatabase != nullptr, "The record class needs a connection");
    return SQLiteRecDataClass();
}

std::unique_ptr<TDLDataSetData> TDLSQLDataSet::CreateDataSetData()
{
    std::unique_ptr<TDLBufferedData> store;
    if (FCanModify)
        store = std::make_unique<TDLBufferedEditableData>(this);
    else
        store = std::make_unique<TDLBufferedReadOnlyData>(this);
    store->SetLimit(DefaultRecordLimit);
    store->SetSmartBuffering(FSmartBuffering);
    store->OnLoadRecords = [this](TDLBufferedData *, qint64 offset, qint64 limit) {
        LoadRecords(CheckedInt(offset), CheckedInt(limit));
    };
    return store;
}

// --- Closing ---------------------------------------------------------------------------------------

void TDLSQLDataSet::InternalClose()
{
    StopBackgroundCount();
    TDLDataSet::InternalClose();
    if (FInLoad && FPager) {
        FPager->Cancel();
        FPagerDoomed = true;
    } else if (FRefreshingInPlace) {
        if (FPager)
            FPager->Invalidate(!FRowsMayHaveMoved);
    } else {
        FPager.reset();
        FPagerDoomed = false;
    }
    FEofReached = false;
    FLastRecordLoaded = -1;
    FLastRecNo = 0;
    if (!FKeepOrderClause)
        FOrderClause.clear();
    FinalizeLikeStatement();
}

// --- Cursor holder ---------------------------------------------------------------------------------

void TDLSQLDataSet::ReleaseCursor()
{
    if (FPager && !IsLoading())
        FPager->Invalidate(true);
}

bool TDLSQLDataSet::IsLoading() const
{
    return FLoadDepth > 0 || FInLoad;
}

sqlite3_stmt *TDLSQLDataSet::CursorStatement() const
{
    return FPager ? FPager->StatementHandle() : nullptr;
}

// --- Result sink -----------------------------------------------------------------------------------

bool TDLSQLDataSet::CanDeferLargeValue() const
{
    return !OriginKeyFieldNames().isEmpty() && FTableInfoRecs.size() == 1;
}

QString TDLSQLDataSet::KeyWhereClause(TParams &params)
{
    return Schema() ? Tallowin::GetKeyWhereClause(*Schema(), *this, params) : QString();
}

void TDLSQLDataSet::FieldValueLoaded(TField *field)
{
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

bool TDLSQLDataSet::TableColumns(TFieldRecordArray &columns)
{
    Q_UNUSED(columns);
    return false;
}

// --- Filters in the statement ---------------------------------------------------------------------

const QString &TDLSQLDataSet::ServerFilterCondition() const
{
    if (!FFilterConditionKnown || FFilterConditionText != Filter()) {
        FFilterConditionText = Filter();
        FFilterCondition = FDatabase ? FixFilterExpression(Filter(), this) : QString();
        FFilterConditionKnown = FDatabase != nullptr;
    }
    return FFilterCondition;
}

void TDLSQLDataSet::UpdateServerFilterCondition(const QString &columnsSQL)
{
    FFilterConditionText = Filter();
    FFilterCondition.clear();
    FFilterConditionKnown = FDatabase != nullptr;
    if (!FDatabase)
        return;
    // Fields made at open are gone again after a close, and definitions left from before may be
    // those of another statement; which columns hold dates or GUIDs is read afresh.
    if (FieldCount() == 0) {
        std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(columnsSQL);
        auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
        FDatabase->Prepare(sqliteHandle);
        if (sqliteHandle->Prepared())
            FSQLiteFieldDefs = FLoader->InitializeFieldDefs(sqliteHandle, this);
    }
    FFilterCondition = FixFilterExpression(Filter(), this);
}

// --- LIKE for client filters -----------------------------------------------------------------------

void TDLSQLDataSet::FinalizeLikeStatement()
{
    if (FLikeStmt && FDatabase && FDatabase->SQLite3Driver() && FDatabase->Handle() == FLikeStmtDB)
        FDatabase->SQLite3Driver()->sqlite3_finalize(FLikeStmt);
    FLikeStmt = nullptr;
    FLikeStmtDB = nullptr;
}

void TDLSQLDataSet::CustomLike(const QVariant &value, const QVariant &pattern, bool &result)
{
    result = false;
    if (!FDatabase || !FDatabase->SQLite3Driver() || !FDatabase->Handle())
        return;
    TSQLite3Driver &d = *FDatabase->SQLite3Driver();
    sqlite3 *db = FDatabase->Handle();
    if (FLikeStmt && FLikeStmtDB != db) {
        // Prepared on a connection handle that has gone: forget it.
        FLikeStmt = nullptr;
        FLikeStmtDB = nullptr;
    }
    if (!FLikeStmt) {
        const QString sql = QStringLiteral("select ?1 like ?2");
        sqlite3_stmt *stmt = nullptr;
        if (d.sqlite3_prepare16_v2(db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK || !stmt)
            return;
        FLikeStmt = stmt;
        FLikeStmtDB = db;
    }
    const QString valueText = value.toString();
    const QString patternText = pattern.toString();
    d.sqlite3_bind_text16(FLikeStmt, 1, valueText.utf16(), static_cast<int>(valueText.size() * 2), SQLITE_TRANSIENT);
    d.sqlite3_bind_text16(FLikeStmt, 2, patternText.utf16(), static_cast<int>(patternText.size() * 2),
                          SQLITE_TRANSIENT);
    if (d.sqlite3_step(FLikeStmt) == SQLITE_ROW)
        result = d.sqlite3_column_int(FLikeStmt, 0) == 1;
    d.sqlite3_reset(FLikeStmt);
}

// --- Paging and loading ----------------------------------------------------------------------------
//
// LoadRecords: lock-out after a cancel (500 ms) -> hold -> pager -> window -> end known? else
// count (at once or in the background). A failure inside the window closes the dataset.

qint64 TDLSQLDataSet::TickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed() + 1;
}

void TDLSQLDataSet::BeginLoad()
{
    if (FLoadDepth++ == 0) {
        FLoadCancelled = false;
        if (OnLoadBegin)
            OnLoadBegin(this);
    }
}

void TDLSQLDataSet::EndLoad()
{
    if (FLoadDepth == 0)
        return;
    --FLoadDepth;
    FreeDoomedPager();
    if (FLoadDepth == 0 && OnLoadEnd)
        OnLoadEnd(this);
}

void TDLSQLDataSet::FreeDoomedPager()
{
    if (FPagerDoomed && !IsLoading()) {
        FPager.reset();
        FPagerDoomed = false;
    }
}

void TDLSQLDataSet::DropPager()
{
    if (IsLoading() && FPager) {
        FPager->Cancel();
        FPagerDoomed = true;
    } else {
        FPagerDoomed = false;
        FPager.reset();
    }
}

void TDLSQLDataSet::DiscardPagerForRebuild()
{
    if (FLoadDepth > 0)
        DropPager();
    else
        FPager.reset();
}

TCursorPager *TDLSQLDataSet::NewPager(const QString &sql)
{
    std::unique_ptr<TCursorPager> pager;
    if (FKeysetPaging)
        pager = std::make_unique<TKeysetCursorPager>(FDatabase.data(), sql, DefaultRecordLimit);
    else
        pager = std::make_unique<TSteppingCursorPager>(FDatabase.data(), sql, DefaultRecordLimit);
    pager->OnRow = [this](TCursorPager *, sqlite3_stmt *stmt) {
        if (FPagerDoomed)
            return;
        ++FRowsThisWindow;
        FLoader->LoadRecord(this, stmt, true);
    };
    pager->OnProgress = [this](TCursorPager *, qint64 rowsRead, bool &cancel) {
        cancel = false;
        if (OnLoadProgress)
            OnLoadProgress(this, rowsRead, cancel);
        if (cancel) {
            FLoadCancelled = true;
            FCancelledTick = TickCount();
        }
    };
    pager->SetParams(GetPagerParams());
    FPager = std::move(pager);
    FPagerDoomed = false;
    return FPager.get();
}

TCursorPager *TDLSQLDataSet::CreatePager()
{
    QString orderedSQL = FCurrentSQL;
    if (!FOrderClause.isEmpty()) {
        const QString candidate = RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + FOrderClause;
        if (FDatabase->IsPreparableSQL(candidate))
            orderedSQL = candidate;
    }
    const QString keyColumn = DequoteIdentifier(KeyFieldNames());
    bool descending = false;
    const bool explicitKey = FKeysetPaging && !FOrderClause.isEmpty() && !keyColumn.isEmpty() &&
                             !KeyFieldNames().contains(QLatin1Char(';')) &&
                             OrderClauseOrdersByKey(FOrderClause, keyColumn, descending);
    const QString pagerSQL = explicitKey ? FCurrentSQL : orderedSQL;
    if (FPager && FPager->Statement() != pagerSQL)
        DiscardPagerForRebuild();
    if (FPager && !FPagerDoomed)
        return FPager.get();
    TCursorPager *pager = NewPager(pagerSQL);
    if (explicitKey) {
        auto *keyset = static_cast<TKeysetCursorPager *>(pager);
        keyset->SetKeyColumn(keyColumn, descending);
        keyset->Open();
        if (!keyset->KeysetAvailable()) {
            pager = NewPager(orderedSQL);
            pager->Open();
        }
    } else {
        pager->Open();
    }
    return pager;
}

bool TDLSQLDataSet::KeysetReady() const
{
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    return keyset && keyset->KeysetAvailable();
}

void TDLSQLDataSet::LoadRecords(qint64 offset, qint64 limit)
{
    if (FCancelledTick != 0 && TickCount() - FCancelledTick < 500) {
        FLoadCancelled = true;
        return;
    }
    if (FInLoad)
        return;
    DataAccessAssert(FDatabase != nullptr, "Loading needs a connection");
    FAborted = false;
    CheckExternalChanges();
    FInLoad = true;
    FDatabase->BeginHold();
    bool bracketOpen = false;
    try {
        TCursorPager *pager = CreatePager();
        BeginLoad();
        bracketOpen = true;
        if (!CanSeekToRow() && KeysetReady()) {
            const qint64 lastEnd = FLastRecordLoaded < 1 ? 0 : FLastRecordLoaded;
            if (qAbs(offset - lastEnd) > 4 * qint64(DefaultRecordLimit))
                EnsureRandomAccess();
        }
        try {
            auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
            if (store) {
                store->SetOffset(CheckedInt(offset));
                store->Clear();
            }
            FRowsThisWindow = 0;
            TProgressEvent saved = FDatabase->OnProgress;
            FDatabase->OnProgress = [this, saved](TDLSQLiteDatabase *sender, bool &continueRunning) {
                continueRunning = true;
                if (saved) {
                    saved(sender, continueRunning);
                    if (!continueRunning) {
                        FLoadCancelled = true;
                        return;
                    }
                }
                if (FRowsThisWindow == 0 && OnLoadProgress) {
                    bool cancel = false;
                    OnLoadProgress(this, -1, cancel);
                    if (cancel) {
                        FLoadCancelled = true;
                        continueRunning = false;
                    }
                }
            };
            try {
                pager->LoadWindow(offset);
            } catch (...) {
                if (FDatabase)
                    FDatabase->OnProgress = saved;
                throw;
            }
            FDatabase->OnProgress = saved;
            FLastRecordLoaded = offset + limit;
            FDatabase->NoteRead();
            if (pager->EofRow() < 0) {
                if (offset + FRowsThisWindow > FLastRecNo && !FInBulkCopy)
                    FLastRecNo = offset + FRowsThisWindow;
            } else {
                FEofReached = true;
                if (!FInBulkCopy)
                    FLastRecNo = pager->EofRow();
            }
            FAborted = pager->Cancelled();
            FLoadCancelled = FLoadCancelled || pager->Cancelled();
            if (FLoadCancelled)
                FCancelledTick = TickCount();
        } catch (...) {
            Uninitialize();
            DropPager();
            FInLoad = false;
            Close();
            throw;
        }
        if (!FEofReached) {
            if (FRecordCounting)
                CountRecordsNow(FCurrentSQL);
            else
                StartBackgroundCount(FCurrentSQL);
        }
        EndLoad();
        bracketOpen = false;
    } catch (...) {
        if (bracketOpen)
            EndLoad();
        if (FDatabase)
            FDatabase->EndHold();
        FInLoad = false;
        FreeDoomedPager();
        throw;
    }
    FDatabase->EndHold();
    FInLoad = false;
    FreeDoomedPager();
}

void TDLSQLDataSet::CountRecordsNow(const QString &sql)
{
    if (!FDatabase)
        return;
    TProgressEvent saved = FDatabase->OnProgress;
    FDatabase->OnProgress = [this, saved](TDLSQLiteDatabase *sender, bool &continueRunning) {
        continueRunning = true;
        if (saved) {
            saved(sender, continueRunning);
            if (!continueRunning) {
                FLoadCancelled = true;
                return;
            }
        }
        if (OnLoadProgress) {
            bool cancel = false;
            OnLoadProgress(this, -1, cancel);
            if (cancel) {
                FLoadCancelled = true;
                continueRunning = false;
            }
        }
    };
    int count = -1;
    try {
        const TParams *params = GetPagerParams();
        count = params && params->Count() > 0 ? CountWithParams(sql, *params) : FDatabase->GetRecordCount(sql);
    } catch (...) {
        FDatabase->OnProgress = saved;
        throw;
    }
    FDatabase->OnProgress = saved;
    if (!FLoadCancelled && count >= 0) {
        FEofReached = true;
        FLastRecNo = count;
    }
}

int TDLSQLDataSet::CountWithParams(const QString &sql, const TParams &params)
{
    TSQLite3Driver &d = *FDatabase->SQLite3Driver();
    FDatabase->CheckConnected();
    const QString countSQL = QStringLiteral("select count(*) from (%1)").arg(RemoveTrailingSemicolons(sql));
    const QByteArray text = countSQL.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    FDatabase->CheckResult(d.sqlite3_prepare_v2(FDatabase->Handle(), text.constData(), -1, &stmt, nullptr), countSQL);
    if (!stmt)
        return -1;
    int count = -1;
    try {
        FDatabase->BindParamsToStatement(stmt, &params, countSQL);
        if (d.sqlite3_step(stmt) == SQLITE_ROW) {
            const qint64 value = d.sqlite3_column_int64(stmt, 0);
            if (value >= 0 && value <= std::numeric_limits<int>::max())
                count = static_cast<int>(value);
        }
    } catch (...) {
        d.sqlite3_finalize(stmt);
        throw;
    }
    d.sqlite3_finalize(stmt);
    return count;
}

bool TDLSQLDataSet::IsLinkedTo(const TDataSource *source) const
{
    // Walk the chain of masters; a chain that comes back to this dataset would be circular.
    for (int depth = 0; source && depth < 64; ++depth) {
        const TDataSet *master = source->DataSet();
        if (!master)
            return false;
        if (master == this)
            return true;
        const auto *sqlMaster = qobject_cast<const TDLSQLDataSet *>(master);
        source = sqlMaster ? sqlMaster->GetDataSource() : nullptr;
    }
    return false;
}

void TDLSQLDataSet::CalcRecordCount()
{
    if (!ValidRecordCount())
        CountRecordsNow(FCurrentSQL);
}

int TDLSQLDataSet::GetUnfilteredCount() const
{
    if (!DataSetData())
        return 0;
    const qint64 count = FEofReached ? FLastRecNo : 2 * FLastRecNo;
    if (count > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Integer overflow"));
    return static_cast<int>(count);
}

TDLScrollStrategy TDLSQLDataSet::ScrollStrategy() const
{
    if (!FPager)
        return TDLScrollStrategy::ssUnknown;
    return KeysetReady() ? TDLScrollStrategy::ssKeyset : TDLScrollStrategy::ssSequential;
}

QString TDLSQLDataSet::ScrollStrategyDescription() const
{
    return FPager ? FPager->StrategyDescription() : QString();
}

bool TDLSQLDataSet::CanSeekToRow() const
{
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    return keyset && keyset->RandomAccessReady();
}

bool TDLSQLDataSet::EnsureRandomAccess()
{
    if (FInRandomAccess)
        return CanSeekToRow();
    BeginLoad();
    FInRandomAccess = true;
    bool answer = false;
    try {
        auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get());
        if (keyset && keyset->KeysetAvailable()) {
            if (FEofReached && !FInBulkCopy && FLastRecNo >= 0 && keyset->TotalRows() < 0)
                keyset->NoteTotalRows(FLastRecNo);
            qint64 total = -1;
            if (keyset->PrepareRandomAccess(total) && total >= 0) {
                FEofReached = true;
                if (!FInBulkCopy)
                    FLastRecNo = total;
                answer = true;
            }
            FLoadCancelled = FLoadCancelled || keyset->Cancelled();
        } else {
            CalcRecordCount();
            answer = ValidRecordCount();
        }
    } catch (...) {
        FInRandomAccess = false;
        EndLoad();
        throw;
    }
    FInRandomAccess = false;
    EndLoad();
    return answer;
}

bool TDLSQLDataSet::PrepareForRecNo(int recNo)
{
    return recNo > 0 && (CanSeekToRow() || EnsureRandomAccess()) && GetUnfilteredCount() >= recNo;
}

void TDLSQLDataSet::SetRecNo(int value)
{
    if (value > 0 && Active() && FLastRecNo < value && !FEofReached && !FInLoad && !FInBulkCopy && KeysetReady()) {
        FInLoad = true;
        try {
            EnsureRandomAccess();
        } catch (...) {
            FInLoad = false;
            throw;
        }
        FInLoad = false;
    }
    TDLDataSet::SetRecNo(value);
}

void TDLSQLDataSet::InternalLast()
{
    BeginLoad();
    try {
        if (!CanSeekToRow() && !FInBulkCopy && KeysetReady())
            EnsureRandomAccess();
        if (!FLoadCancelled)
            TDLDataSet::InternalLast();
        else if (FLastRecNo > 0)
            FCurRec = CheckedInt(FLastRecNo);
    } catch (...) {
        EndLoad();
        throw;
    }
    EndLoad();
}

void TDLSQLDataSet::SetOrderClause(const QString &value)
{
    FOrderClause = value;
    if (!FDatabase || !Active())
        return;
    const QString candidate = RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + value;
    if (!FDatabase->IsPreparableSQL(candidate))
        return;
    DropPager();
    StopBackgroundCount();
    FLastRecordLoaded = -1;
    FCancelledTick = 0;
    FEofReached = false;
    FLastRecNo = 0;
    const auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
    LoadRecords(0, store ? store->Limit() : DefaultRecordLimit);
    First();
}

bool TDLSQLDataSet::Sortable() const
{
    if (DataSetData() && DataSetData()->Sortable())
        return true;
    if (!Active() || !FDatabase || FieldCount() == 0)
        return false;
    if (TSQLiteParser::GetParser(FCurrentSQL)->HasOrderBy())
        return false;
    return FDatabase->IsPreparableSQL(RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + FOrderClause);
}

void TDLSQLDataSet::NoteChangesSeen()
{
    if (FDatabase && FDatabase->Connected())
        FChangesSeen = FDatabase->GetTotalChanges();
}

void TDLSQLDataSet::CheckExternalChanges()
{
    if (!FDatabase || !FDatabase->Connected() || IsLoading())
        return;
    const qint64 total = FDatabase->GetTotalChanges();
    if (total == FChangesSeen)
        return;
    FChangesSeen = total;
    FRowsMayHaveMoved = true;
    if (auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get()))
        keyset->NoteRowWritten(0, false, 0);
}

void TDLSQLDataSet::InternalRefresh()
{
    CheckExternalChanges();
    FRefreshLastRecNo = FLastRecNo;
    FRefreshEof = FEofReached && !FRowsMayHaveMoved;
    FRefreshingInPlace = true;
    try {
        TDLDataSet::InternalRefresh();
    } catch (...) {
        FRefreshingInPlace = false;
        FRowsMayHaveMoved = false;
        throw;
    }
    FRefreshingInPlace = false;
    FRowsMayHaveMoved = false;
}

void TDLSQLDataSet::SetFiltered(bool value)
{
    FCancelledTick = 0;
    TDLDataSet::SetFiltered(value);
}

void TDLSQLDataSet::BeginBulkCopy()
{
    if (FInBulkCopy)
        return;
    FInBulkCopy = true;
    FKeysetPagingBeforeBulk = FKeysetPaging;
    SetKeysetPaging(true);
    FRefreshAfterPostBeforeBulk = FRefreshAfterPost;
    FRefreshAfterPost = false;
}

void TDLSQLDataSet::EndBulkCopy()
{
    if (!FInBulkCopy)
        return;
    FInBulkCopy = false;
    FRefreshAfterPost = FRefreshAfterPostBeforeBulk;
    SetKeysetPaging(FKeysetPagingBeforeBulk);
}

// --- Background row counting -----------------------------------------------------------------------

void TDLSQLDataSet::StartBackgroundCount(const QString &sql)
{
    if (!FBackgroundRecordCounting || (FCountMailbox && FCountingSQL == sql) || sql.isEmpty() || !FDatabase)
        return;
    const QString fileName = FDatabase->FileName();
    // The count thread has no parameter values: a statement with parameters is counted here,
    // with the values the pager binds.
    const TParams *params = GetPagerParams();
    if (fileName.isEmpty() || fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0 ||
        (params && params->Count() > 0)) {
        CountRecordsNow(sql);
        return;
    }
    StopBackgroundCount();
    FCountMailbox = std::make_shared<TRecordCountMailbox>(this);
    FCountingSQL = sql;
    FCountDatabases = FDatabase->GetDatabases();
    TRecordCountRequest request;
    request.Driver = FDatabase->SQLite3Driver();
    request.FileName = fileName;
    request.SQL = sql;
    request.Databases = FCountDatabases;
    TRecordCountThread::Start(FCountMailbox, std::move(request));
}

void TDLSQLDataSet::StopBackgroundCount()
{
    if (FCountMailbox) {
        FCountMailbox->Detach();
        FCountMailbox.reset();
    }
    FCountingSQL.clear();
}

void TDLSQLDataSet::CountArrived(const QString &sql, int count)
{
    if (sql != FCountingSQL || !Active() || FEofReached)
        return;
    if (count < 0) {
        CountRecordsNow(sql);
        return;
    }
    if (count < FLastRecNo)
        return; // stale: fewer rows than already seen
    FEofReached = true;
    FLastRecNo = count;
    if (!FDestroying) {
        DataEvent(TDataEvent::deDataSetChange, 0);
        if (OnRecordCountChanged)
            OnRecordCountChanged(this);
    }
}

// --- Writing back ----------------------------------------------------------------------------------

bool TDLSQLDataSet::CurrentRowKey(qint64 &key) const
{
    key = 0;
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    if (!keyset || !keyset->KeysetAvailable() || keyset->KeyColumn().isEmpty() || IsClientFiltered())
        return false;
    TField *field = FindField(keyset->KeyColumn());
    if (!field || field->IsNull() || !IsIntegerKeyType(field->DataType()))
        return false;
    key = field->AsLargeInt();
    return true;
}

bool TDLSQLDataSet::KeyColumnChanged() const
{
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    if (!keyset || !keyset->KeysetAvailable())
        return false;
    TField *field = FindField(keyset->KeyColumn());
    if (!field)
        return true;
    TDLRecData *record = GetActiveRecData();
    return record && record->GetModified(field);
}

void TDLSQLDataSet::NoteWrittenRow(int delta)
{
    FWrittenRowKeyKnown = false;
    auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get());
    if (!keyset || !keyset->KeysetAvailable()) {
        // A stepping pager cannot follow the write: its next window runs the statement afresh.
        if (FPager && delta != 0 && !IsLoading())
            FPager->Invalidate(false);
        return;
    }
    if (IsLoading()) {
        RowsMayHaveMoved();
        return;
    }
    qint64 key = 0;
    bool keyKnown = CurrentRowKey(key);
    if (!keyKnown && delta == 1 && !IsClientFiltered() && !Schema()->GetRowIDFieldName(FInternalTableName).isEmpty()) {
        key = FDatabase->GetLastInsertRowID();
        keyKnown = true;
    }
    if (delta == 1) {
        FWrittenRowKey = key;
        FWrittenRowKeyKnown = keyKnown;
    }
    keyset->NoteRowWritten(key, keyKnown, delta);
}

bool TDLSQLDataSet::KeyIsRowID()
{
    if (FInternalTableName.isEmpty() || OriginKeyFieldNames().contains(QLatin1Char(';')))
        return false;
    const QString key = DequoteIdentifier(OriginKeyFieldNames());
    return !key.isEmpty() && (Schema()->IsRowIDField(FInternalTableName, key) ||
                              SameColumnName(Schema()->GetRowIDAliasColumn(FInternalTableName), key));
}

void TDLSQLDataSet::RememberPostedKeyValues()
{
    FPostedKeyValues.clear();
    if (!KeyFieldNames().isEmpty()) {
        for (TField *field : GetFieldList(KeyFieldNames()))
            FPostedKeyValues.push_back(field->AsVariant());
    }
}

bool TDLSQLDataSet::ReadBackPostedRow()
{
    // What the engine made of the row (defaults, triggers, type affinity) replaces what was typed.
    if (!FLoader->RefreshCurrentRecord(*this, FInternalTableName, KeyIsRowID()))
        return false;
    RememberPostedKeyValues();
    return true;
}

void TDLSQLDataSet::InternalPost()
{
    FWrittenRowKeyKnown = false;
    CheckEditing();
    DataAccessAssert(FDatabase != nullptr, "Posting needs a connection");
    RememberPostedKeyValues();
    if (State() == TDataSetState::dsEdit) {
        const bool keyChanged = KeyColumnChanged();
        // A vanished row raises here, before anything changed: the edit stays.
        PerformUpdate(*Schema(), *this, FInternalTableName);
        if (FRefreshAfterPost)
            ReadBackPostedRow();
        TDLDataSet::InternalPost();
        if (keyChanged)
            NoteWrittenRow(0);
        NoteChangesSeen();
    } else {
        InsertCurrentRecord(*Schema(), *this, FInternalTableName, FInsertNulls);
        const bool readBack = FRefreshAfterPost && ReadBackPostedRow();
        // A new row's row id is known only now: the posted row is found again by it.
        if (!readBack && FPostedKeyValues.size() == 1 &&
            (!FPostedKeyValues[0].isValid() || FPostedKeyValues[0].isNull()) && KeyIsRowID())
            FPostedKeyValues[0] = FDatabase->GetLastInsertRowID();
        ++FLastRecNo;
        NoteWrittenRow(1);
        NoteChangesSeen();
        if (DataSetData())
            DataSetData()->RecordUpdated();
        // The written row is found again by the after-post handling (LocatePostedRecord), which
        // reloads the window that holds it.
        RowsMayHaveMoved();
        if (auto *store = dynamic_cast<TDLBufferedData *>(DataSetData()))
            store->Clear();
    }
}

void TDLSQLDataSet::InternalDelete()
{
    DataAccessAssert(FDatabase != nullptr, "Deleting needs a connection");
    CheckBrowseMode();
    PerformDelete(*Schema(), *this, FInternalTableName);
    NoteWrittenRow(-1);
    NoteChangesSeen();
    TDLDataSet::InternalDelete();
    if (FLastRecNo > 0)
        --FLastRecNo;
}

bool TDLSQLDataSet::LocatePostedRecord()
{
    auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get());
    if (!FInBulkCopy && FWrittenRowKeyKnown && keyset) {
        qint64 row = -1;
        if (keyset->RowOfKey(FWrittenRowKey, row) && row >= 0) {
            SetRecNo(CheckedInt(row + 1));
            qint64 key = 0;
            if (CurrentRowKey(key) && key == FWrittenRowKey)
                return true;
        }
    }
    return TDLDataSet::LocatePostedRecord();
}

bool TDLSQLDataSet::RequestFullData(TField *field)
{
    if (TDLDataSet::RequestFullData(field) || State() != TDataSetState::dsBrowse || !FLoader)
        return TDLDataSet::RequestFullData(field);
    FLoader->LoadField(this, field);
    return TDLDataSet::RequestFullData(field);
}

// --- Stored values ---------------------------------------------------------------------------------

TDLSQLiteRecData *TDLSQLDataSet::ActiveSQLiteRecord() const
{
    TDLRecData *record = nullptr;
    if (!Active() || !const_cast<TDLSQLDataSet *>(this)->TryGetActiveRecData(record) || !record)
        return nullptr;
    return dynamic_cast<TDLSQLiteRecData *>(record);
}

QVariant TDLSQLDataSet::GetActualValue(TField *field) const
{
    if (TDLSQLiteRecData *record = ActiveSQLiteRecord())
        return record->GetActualValue(field);
    return field->AsVariant();
}

QVariant TDLSQLDataSet::GetActualOldValue(TField *field) const
{
    // The record as the store holds it, untouched by the pending edit.
    auto *store = DataSetData();
    TDLRecData *stored = store && field && CurRec() >= 0 ? store->GetItems(CurRec()) : nullptr;
    if (auto *record = dynamic_cast<TDLSQLiteRecData *>(stored))
        return record->GetActualValue(field);
    return field ? field->OldValue() : QVariant();
}

namespace {

/// The number a value stands for; text is read in the invariant notation.
bool NumberOf(const QVariant &value, double &number)
{
    if (IsIntegerVariant(value) || IsFloatVariant(value)) {
        number = value.toDouble();
        return true;
    }
    bool ok = false;
    number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

QString PlainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QByteArray)
        return QString();
    return IsFloatVariant(value) ? SQLiteFloatToText(value.toDouble()) : value.toString();
}

} // namespace

QString TDLSQLDataSet::GetActualDisplayValue(TField *field) const
{
    if (!field)
        return QString();
    const QVariant value = GetActualValue(field);
    QString text = PlainText(value);
    const bool isArray = value.typeId() == QMetaType::QByteArray;
    const bool isNull = !value.isValid() || value.isNull();
    try {
        const TFieldType type = field->DataType();
        if ((type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime) &&
            (IsIntegerVariant(value) || IsFloatVariant(value))) {
            const TNumTimeType kind = StorageSettings().NumTimeType;
            const TDateTime moment = IsIntegerVariant(value) ? IntegerTimeToDateTime(kind, value.toLongLong())
                                                             : NumericTimeToDateTime(kind, value.toDouble());
            text = type == TFieldType::ftDate   ? DateToISOText(moment)
                   : type == TFieldType::ftTime ? TimeToISOText(moment)
                                                : DateTimeToISOText(moment);
        }
    } catch (const std::exception &) {
        // The plain text stays.
    }
    try {
        const TFieldType type = field->DataType();
        const bool unsafeInteger = IsIntegerVariant(value) && !IsSafeInteger(value.toLongLong());
        if (type == TFieldType::ftFloat && !isArray && !isNull) {
            const auto *floatField = dynamic_cast<const TFloatField *>(field);
            const bool integerWithoutFormat = IsIntegerVariant(value) && field->DisplayFormat().isEmpty();
            double number = 0;
            // A large integer in a float column is shown exactly, and without a display format an
            // integer keeps its integer form.
            if (floatField && floatField->Precision() > 0 && !unsafeInteger && !integerWithoutFormat &&
                NumberOf(value, number))
                text = field->DisplayFormat().isEmpty() ? SQLiteFloatToText(number)
                                                        : FormatFloatText(field->DisplayFormat(), number);
        } else if (type == TFieldType::ftCurrency && !isArray && !isNull && !unsafeInteger) {
            double number = 0;
            if (NumberOf(value, number)) {
                const auto *currency = dynamic_cast<const TDLCurrencyField *>(field);
                const int digits = currency && currency->Scale() >= 0 ? currency->Scale() : 2;
                text = QLocale().toCurrencyString(number, QString(), digits);
            }
        } else if (type == TFieldType::ftGuid && isArray) {
            const QByteArray bytes = value.toByteArray();
            if (bytes.size() == 16)
                text = GUIDToString(StoredValueToGUID(bytes), true);
        }
    } catch (const std::exception &) {
        // The text obtained so far stays.
    }
    return text;
}

bool TDLSQLDataSet::TryGetFieldAsStoredText(TField *field, QString &text) const
{
    text.clear();
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    if (!record || record->GetStorageClass(field) == TDLSQLiteRecData::ClassBlob)
        return false;
    const QVariant value = record->GetActualValue(field);
    if (value.isValid() && !value.isNull()) {
        if (value.typeId() == QMetaType::Double)
            text = SQLiteFloatToText(value.toDouble());
        else
            text = value.toString();
    }
    return true;
}

void TDLSQLDataSet::SetFieldAsStoredText(TField *field, const QString &value)
{
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    if (!record) {
        field->SetAsString(value);
        return;
    }
    CheckEditing();
    record->SetStorageClass(field, TDLSQLiteRecData::ClassText);
    record->SetRawData(field, QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2));
    record->SetHasData(field, true);
    record->SetModified(field, true);
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

QString TDLSQLDataSet::GetDeclaredType(TField *field) const
{
    if (!field)
        return QString();
    for (const TSQLiteFieldDef &definition : FSQLiteFieldDefs) {
        if (definition.Name.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            return definition.FullSQLType;
    }
    return QString();
}

bool TDLSQLDataSet::IsSuspiciousValue(TField *field) const
{
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    return record && !GetDeclaredType(field).isEmpty() && record->IsSuspicious(field);
}

bool TDLSQLDataSet::HasWholeValue(TField *field)
{
    return HasFullData(field) || (!OriginKeyFieldNames().isEmpty() && RequestFullData(field));
}

bool TDLSQLDataSet::RenderFromStorageClass(TField *field)
{
    if (IsSuspiciousValue(field))
        return HasWholeValue(field);
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    if (!record || !GetDeclaredType(field).isEmpty())
        return false;
    const int storageClass = record->GetStorageClass(field);
    if (storageClass == TDLSQLiteRecData::ClassInteger || storageClass == TDLSQLiteRecData::ClassFloat ||
        storageClass == TDLSQLiteRecData::ClassBlob)
        return HasWholeValue(field);
    return false;
}

bool TDLSQLDataSet::SuspiciousValueAsText(TField *field, QString &text)
{
    text.clear();
    if (!RenderFromStorageClass(field))
        return false;
    const QVariant value = GetActualValue(field);
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QByteArray)
        return true;
    text = value.typeId() == QMetaType::Double ? SQLiteFloatToText(value.toDouble()) : value.toString();
    return true;
}

bool TDLSQLDataSet::SuspiciousValueAsSQL(TField *field, QString &literal)
{
    literal.clear();
    if (!RenderFromStorageClass(field))
        return false;
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    const QVariant value = record->GetActualValue(field);
    switch (record->GetStorageClass(field)) {
    case TDLSQLiteRecData::ClassInteger:
        literal = QString::number(value.toLongLong());
        return true;
    case TDLSQLiteRecData::ClassFloat:
        literal = FloatToSQLLiteral(value.toDouble());
        return true;
    case TDLSQLiteRecData::ClassText:
        literal = QuotedSQLString(value.toString());
        return true;
    case TDLSQLiteRecData::ClassBlob:
        literal = BytesToBlobLiteral(value.toByteArray());
        return true;
    default:
        return false;
    }
}

bool TDLSQLDataSet::SuspiciousValueAsVariant(TField *field, QVariant &value)
{
    value = QVariant();
    if (RenderFromStorageClass(field))
        value = GetActualValue(field);
    return value.isValid();
}

bool TDLSQLDataSet::SuspiciousValueAsBytes(TField *field, QByteArray &bytes)
{
    bytes.clear();
    if (!RenderFromStorageClass(field))
        return false;
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    if (record->GetStorageClass(field) != TDLSQLiteRecData::ClassBlob)
        return false;
    bytes = record->GetActualValue(field).toByteArray();
    return true;
}

QString TDLSQLDataSet::GetGUIDFieldAsString(TField *field, bool quote)
{
    const QString inherited = TDLDataSet::GetGUIDFieldAsString(field, quote);
    TDLSQLiteRecData *record = field && field->DataType() == TFieldType::ftGuid ? ActiveSQLiteRecord() : nullptr;
    if (!record)
        return inherited;
    const QVariant stored = record->GetActualValue(field);
    switch (record->GetStorageClass(field)) {
    case TDLSQLiteRecData::ClassText:
        return quote ? QuotedSQLString(stored.toString()) : stored.toString();
    case TDLSQLiteRecData::ClassBlob: {
        const QUuid guid = StoredValueToGUID(stored);
        return guid.isNull() && stored.toByteArray().size() != 16 ? inherited : GUIDToSQLLiteral(guid);
    }
    default:
        return inherited;
    }
}

bool TDLSQLDataSet::RefreshCurrentRow()
{
    if (!Active() || State() != TDataSetState::dsBrowse || IsEmpty() || FInternalTableName.isEmpty() || !FDatabase ||
        !FLoader)
        return false;
    UpdateCursorPos();
    TDLRecData *stored = DataSetData() ? DataSetData()->GetItems(CurRec()) : nullptr;
    TDLRecData *active = GetActiveRecData();
    if (!stored || !active || !FLoader->RefreshCurrentRecord(*this, FInternalTableName, false))
        return false;
    stored->Assign(*active);
    DataSetData()->RecordUpdated();
    Resync({});
    return true;
}

} // namespace Tallowin
