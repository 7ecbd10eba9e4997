#include "datasets/TDLSQLDataSet.h"

#include "datasets/StoredValueTexts.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TDLTypeMappings.h"
#include "datasets/TKeysetCursorPager.h"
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
#include "sqlite/TStatementGuards.h"

#include <QScopeGuard>

#include <limits>

#include <sqlite3.h>

namespace Tallowin {

namespace {

int CheckedInt(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    return static_cast<int>(value);
}

} // namespace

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

TDLSQLDataSet::TDLSQLDataSet(QObject *parent) : TDLDataSet(parent), FCounting(*this)
{
    static const bool hookInstalled = [] {
        TDLSQLiteDatabase::SetStoredFieldValueHook(&StoredFieldValue);
        return true;
    }();
    Q_UNUSED(hookInstalled);
    FCanModify = false;
    SetCacheBlobs(true);
    FLoad.OnLoadBegin = [this] {
        if (OnLoadBegin)
            OnLoadBegin(this);
    };
    FLoad.OnScopeEnd = [this](bool loadEnded) {
        FreeDoomedPager();
        if (loadEnded && OnLoadEnd)
            OnLoadEnd(this);
    };
}
TDLSQLDataSet::~TDLSQLDataSet()
{
    FDestroying = true;
    StopBackgroundCount();
    try {
        CloseForDestruction();
    } catch (...) {
        // The boundary of the destructor, which never raises.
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
    const auto forgetHandle = qScopeGuard([this] { FSQLHandle = nullptr; });
    while (!handle->Complete() && !FAborted) {
        FDatabase->Prepare(FSQLHandle);
        if (FSQLHandle->Prepared()) {
            BindStatementParams(FSQLHandle);
            FDatabase->ExecuteNext(FSQLHandle);
        }
    }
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
            FLoader->GetFieldInfoFromSQL(text.trimmed(), FFieldInfoRecs, FTableInfoRecs, this, *Schema());
            if (FAllowPreprocess)
                text = AddRowIDAliases(text);
        }
    } catch (const std::exception &) {
        // A statement the analysis cannot follow is read as it is, and not written back.
        FFieldInfoRecs.clear();
        FTableInfoRecs.clear();
    }
    if (!FTableInfoRecs.isEmpty() && FFieldInfoRecs.isEmpty())
        throw EAssertionFailed(QStringLiteral("Table records without field records: ") + text);
    FCurrentSQL = text;
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FCurrentSQL);
    FSQLHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    auto forgetHandle = qScopeGuard([this] { FSQLHandle = nullptr; });
    ApplyEditability(DecideEditability(FFieldInfoRecs, FTableInfoRecs,
                                       ReadEditabilityFacts(*FDatabase, FFieldInfoRecs, FTableInfoRecs, FCurrentSQL)));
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
    forgetHandle.dismiss();
    FSQLHandle = nullptr;
    handle.reset();
    const auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
    LoadRecords(0, store ? store->Limit() : DefaultRecordLimit);
}
QString TDLSQLDataSet::AddRowIDAliases(const QString &sql)
{
    const QString rewritten = Tallowin::AddRowIDAliases(*FDatabase, sql, FFieldInfoRecs, FTableInfoRecs);
    // Persistent fields get the hidden row-id columns as fields of their own.
    for (const TFieldInfoRec &record : FFieldInfoRecs) {
        if (!record.Hidden || record.TableIndex < 0 || FieldCount() == 0 || DefaultFields() ||
            FindField(record.FinalName))
            continue;
        const TTableInfoRec &table = FTableInfoRecs[record.TableIndex];
        AddField(NewRowIDField(record.FinalName, QuoteObjectName(table.DatabaseName, table.TableName) +
                                                     QLatin1Char('.') + QuoteIdentifier(record.FieldName)));
    }
    return rewritten;
}
void TDLSQLDataSet::ApplyEditability(const TEditability &decision)
{
    SetKeyFieldNames(decision.KeyFieldNames);
    SetOriginKeyFieldNames(decision.OriginKeyFieldNames);
    FInternalTableName = decision.InternalTableName;
    FCannotModifyReason = decision.CannotModifyReason;
    FCanModify = decision.CanModify();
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
    if (FLoad.Reading() && FPager) {
        FPager->Cancel();
        FLoad.SetPagerDoomed(true);
    } else if (FRefreshingInPlace) {
        if (FPager)
            FPager->Invalidate(!FRowsMayHaveMoved);
    } else {
        FPager.reset();
        FLoad.SetPagerDoomed(false);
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
    return FLoad.Loading();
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
    return Schema() ? Schema()->GetKeyWhereClause(*this, params) : QString();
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
        FFilterCondition = FDatabase ? FDatabase->FixFilterExpression(Filter(), this) : QString();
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
    FFilterCondition = FDatabase->FixFilterExpression(Filter(), this);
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

void TDLSQLDataSet::FreeDoomedPager()
{
    if (FLoad.PagerDoomed() && !IsLoading()) {
        FPager.reset();
        FLoad.SetPagerDoomed(false);
    }
}

void TDLSQLDataSet::DropPager()
{
    if (IsLoading() && FPager) {
        FPager->Cancel();
        FLoad.SetPagerDoomed(true);
    } else {
        FLoad.SetPagerDoomed(false);
        FPager.reset();
    }
}

void TDLSQLDataSet::DiscardPagerForRebuild()
{
    if (FLoad.InBracket())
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
        if (FLoad.PagerDoomed())
            return;
        ++FRowsThisWindow;
        FLoader->LoadRecord(this, stmt, true);
    };
    pager->OnProgress = [this](TCursorPager *, qint64 rowsRead, bool &cancel) {
        cancel = false;
        if (OnLoadProgress)
            OnLoadProgress(this, rowsRead, cancel);
        if (cancel)
            FLoad.NoteCancelled();
    };
    pager->SetParams(GetPagerParams());
    FPager = std::move(pager);
    FLoad.SetPagerDoomed(false);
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
    if (FPager && !FLoad.PagerDoomed())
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

TDLSQLDataSet::TConnectionProgress TDLSQLDataSet::LoadProgressEvent(TConnectionProgress previous, bool whileNoRows)
{
    // The connection's own handler goes first; the dataset's then hears of work without rows.
    return [this, previous = std::move(previous), whileNoRows](TDLSQLiteDatabase *sender, bool &continueRunning) {
        continueRunning = true;
        if (previous) {
            previous(sender, continueRunning);
            if (!continueRunning) {
                FLoad.SetCancelled();
                return;
            }
        }
        if ((!whileNoRows || FRowsThisWindow == 0) && OnLoadProgress) {
            bool cancel = false;
            OnLoadProgress(this, -1, cancel);
            if (cancel) {
                FLoad.SetCancelled();
                continueRunning = false;
            }
        }
    };
}

void TDLSQLDataSet::LoadRecords(qint64 offset, qint64 limit)
{
    if (FLoad.InCancelLockOut()) {
        FLoad.SetCancelled();
        return;
    }
    if (FLoad.Reading())
        return;
    DataAccessAssert(FDatabase != nullptr, "Loading needs a connection");
    FAborted = false;
    CheckExternalChanges();
    // Left in reverse order: the bracket, the hold, then reading (which frees a doomed pager).
    TDataSetLoadState::TReading reading(FLoad);
    const THoldScope hold(*FDatabase);
    TCursorPager *pager = CreatePager();
    const TDataSetLoadState::TBracket bracket(FLoad);
    if (!CanSeekToRow() && KeysetReady()) {
        const qint64 lastEnd = FLastRecordLoaded < 1 ? 0 : FLastRecordLoaded;
        if (qAbs(offset - lastEnd) > 4 * qint64(DefaultRecordLimit))
            EnsureRandomAccess();
    }
    try {
        LoadWindow(*pager, offset, limit);
    } catch (...) {
        // Not a cleanup: a window that fails to load closes the dataset (which may raise itself),
        // and the failure goes on to the caller.
        Uninitialize();
        DropPager();
        reading.End();
        Close();
        throw;
    }
    if (!FEofReached) {
        if (FRecordCounting)
            CountRecordsNow(FCurrentSQL);
        else
            StartBackgroundCount(FCurrentSQL);
    }
}

void TDLSQLDataSet::LoadWindow(TCursorPager &pager, qint64 offset, qint64 limit)
{
    if (auto *store = dynamic_cast<TDLBufferedData *>(DataSetData())) {
        store->SetOffset(CheckedInt(offset));
        store->Clear();
    }
    FRowsThisWindow = 0;
    {
        TProgressEventOverride progress(*FDatabase);
        progress.Install(LoadProgressEvent(progress.Previous(), true));
        pager.LoadWindow(offset);
    }
    FLastRecordLoaded = offset + limit;
    FDatabase->NoteRead();
    if (pager.EofRow() < 0) {
        if (offset + FRowsThisWindow > FLastRecNo && !FInBulkCopy)
            FLastRecNo = offset + FRowsThisWindow;
    } else {
        FEofReached = true;
        if (!FInBulkCopy)
            FLastRecNo = pager.EofRow();
    }
    FAborted = pager.Cancelled();
    if (FLoad.Cancelled() || pager.Cancelled())
        FLoad.NoteCancelled();
}

void TDLSQLDataSet::CountRecordsNow(const QString &sql)
{
    if (!FDatabase)
        return;
    int count = -1;
    {
        TProgressEventOverride progress(*FDatabase);
        progress.Install(LoadProgressEvent(progress.Previous(), false));
        count = TDataSetRowCount::CountNow(*FDatabase, sql, GetPagerParams());
    }
    if (!FLoad.Cancelled() && count >= 0) {
        FEofReached = true;
        FLastRecNo = count;
    }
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
    const TDataSetLoadState::TBracket bracket(FLoad);
    FInRandomAccess = true;
    const auto leaving = qScopeGuard([this] { FInRandomAccess = false; });
    auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get());
    if (!keyset || !keyset->KeysetAvailable()) {
        CalcRecordCount();
        return ValidRecordCount();
    }
    if (FEofReached && !FInBulkCopy && FLastRecNo >= 0 && keyset->TotalRows() < 0)
        keyset->NoteTotalRows(FLastRecNo);
    qint64 total = -1;
    bool answer = false;
    if (keyset->PrepareRandomAccess(total) && total >= 0) {
        FEofReached = true;
        if (!FInBulkCopy)
            FLastRecNo = total;
        answer = true;
    }
    if (keyset->Cancelled())
        FLoad.SetCancelled();
    return answer;
}
bool TDLSQLDataSet::PrepareForRecNo(int recNo)
{
    return recNo > 0 && (CanSeekToRow() || EnsureRandomAccess()) && GetUnfilteredCount() >= recNo;
}

void TDLSQLDataSet::SetRecNo(int value)
{
    if (value > 0 && Active() && FLastRecNo < value && !FEofReached && !FLoad.Reading() && !FInBulkCopy &&
        KeysetReady()) {
        const TDataSetLoadState::TReading reading(FLoad);
        EnsureRandomAccess();
    }
    TDLDataSet::SetRecNo(value);
}
void TDLSQLDataSet::InternalLast()
{
    const TDataSetLoadState::TBracket bracket(FLoad);
    if (!CanSeekToRow() && !FInBulkCopy && KeysetReady())
        EnsureRandomAccess();
    if (!FLoad.Cancelled())
        TDLDataSet::InternalLast();
    else if (FLastRecNo > 0)
        FCurRec = CheckedInt(FLastRecNo);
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
    FLoad.EndCancelLockOut();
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
    const auto done = qScopeGuard([this] {
        FRefreshingInPlace = false;
        FRowsMayHaveMoved = false;
    });
    TDLDataSet::InternalRefresh();
}
void TDLSQLDataSet::SetFiltered(bool value)
{
    FLoad.EndCancelLockOut();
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
    if (!FBackgroundRecordCounting || FCounting.Running(sql) || sql.isEmpty() || !FDatabase)
        return;
    // The count task has no parameter values: a statement with parameters is counted here,
    // with the values the pager binds; so is a database in memory.
    if (!FCounting.Start(*FDatabase, sql, GetPagerParams()))
        CountRecordsNow(sql);
}

void TDLSQLDataSet::StopBackgroundCount()
{
    FCounting.Stop();
}

void TDLSQLDataSet::CountArrived(const QString &sql, int count)
{
    if (!FCounting.IsLatest(sql) || !Active() || FEofReached)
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
    if (!field || field->IsNull() || !IsIntegerFieldType(field->DataType()))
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
    return Tallowin::KeyIsRowID(*Schema(), FInternalTableName, OriginKeyFieldNames());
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
        Schema()->PerformUpdate(*this, FInternalTableName);
        if (FRefreshAfterPost)
            ReadBackPostedRow();
        TDLDataSet::InternalPost();
        if (keyChanged)
            NoteWrittenRow(0);
        NoteChangesSeen();
    } else {
        Schema()->InsertCurrentRecord(*this, FInternalTableName, FInsertNulls);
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
    Schema()->PerformDelete(*this, FInternalTableName);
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

QString TDLSQLDataSet::GetActualDisplayValue(TField *field) const
{
    return field ? StoredDisplayText(ActiveSQLiteRecord(), *field) : QString();
}

bool TDLSQLDataSet::TryGetFieldAsStoredText(TField *field, QString &text) const
{
    text.clear();
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    return record && StoredValueText(*record, *field, text);
}

void TDLSQLDataSet::SetFieldAsStoredText(TField *field, const QString &value)
{
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    if (!record) {
        field->SetAsString(value);
        return;
    }
    CheckEditing();
    SetStoredValueText(*record, *field, value);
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
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    return record && IsSuspiciousStoredValue(*record, *field, !GetDeclaredType(field).isEmpty());
}

bool TDLSQLDataSet::HasWholeValue(TField *field)
{
    return HasFullData(field) || (!OriginKeyFieldNames().isEmpty() && RequestFullData(field));
}

TDLSQLiteRecData *TDLSQLDataSet::StorageClassRecord(TField *field)
{
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    if (!record || !ShowsStorageClass(*record, *field, !GetDeclaredType(field).isEmpty()) || !HasWholeValue(field))
        return nullptr;
    // Fetching the whole value may have replaced the record.
    return ActiveSQLiteRecord();
}

bool TDLSQLDataSet::RenderFromStorageClass(TField *field)
{
    return StorageClassRecord(field) != nullptr;
}

bool TDLSQLDataSet::SuspiciousValueAsText(TField *field, QString &text)
{
    const TDLSQLiteRecData *record = StorageClassRecord(field);
    text = record ? StorageClassText(*record, *field) : QString();
    return record != nullptr;
}

bool TDLSQLDataSet::SuspiciousValueAsSQL(TField *field, QString &literal)
{
    literal.clear();
    const TDLSQLiteRecData *record = StorageClassRecord(field);
    return record && StorageClassLiteral(*record, *field, literal);
}

bool TDLSQLDataSet::SuspiciousValueAsVariant(TField *field, QVariant &value)
{
    const TDLSQLiteRecData *record = StorageClassRecord(field);
    value = record ? record->GetActualValue(field) : QVariant();
    return value.isValid();
}

bool TDLSQLDataSet::SuspiciousValueAsBytes(TField *field, QByteArray &bytes)
{
    bytes.clear();
    const TDLSQLiteRecData *record = StorageClassRecord(field);
    return record && StorageClassBytes(*record, *field, bytes);
}

QString TDLSQLDataSet::GetGUIDFieldAsString(TField *field, bool quote)
{
    const QString inherited = TDLDataSet::GetGUIDFieldAsString(field, quote);
    TDLSQLiteRecData *record = field && field->DataType() == TFieldType::ftGuid ? ActiveSQLiteRecord() : nullptr;
    return record ? StoredGUIDText(*record, *field, quote, inherited) : inherited;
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
