/*
 * Opens an SQL text of one or more statements as a dataset over a SQLite connection, or runs the
 * text as a script. Opening executes the earlier statements, analyses the last one for its tables
 * and columns, decides whether it can be edited, and only then lets the base class open. Rows come
 * in portions through LoadRecords, called first by OpenStatement and later by the store's
 * callback. FSQLHandle is set only while a statement is being described or a script runs, and the
 * pager outlives a close only during a read or a refresh. The later methods give access to values
 * as the active record stores them, falling back to the field where there is no SQLite record.
 */
#include "datasets/TDLSQLDataSet.h"

#include "datasets/DataSetRowWrites.h"
#include "datasets/ServerFilters.h"
#include "datasets/StoredValueTexts.h"
#include "datasets/TCursorPager.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLDataSetData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "values/TDLTypeMappings.h"

#include <QScopeGuard>

#include <limits>

namespace Tallowin {

// Narrows a 64-bit count or offset by raising instead of wrapping: 2147483647 passes, 2147483648
// throws.
int TDLSQLDataSet::CheckedInt(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    return static_cast<int>(value);
}

// --- Construction and the connection ---------------------------------------------------------------

namespace {

/// The connection's parameters of an SQL dataset's field take the value as the record stores it
/// (its storage class), so that text typed into a numeric column is written as that text.
bool StoredFieldValue(const TField *field, bool oldValue, QVariant &value)
{
    // A field without a dataset, or one of another dataset class, gets false and leaves the value
    // untouched.
    auto *dataSet = field ? qobject_cast<TDLSQLDataSet *>(field->DataSet()) : nullptr;
    if (!dataSet)
        return false;
    TDLRecData *record = nullptr;
    // The old value is read from the store's row, which a pending edit has not changed. Without a
    // store or a current row, the active record answers for the old value too.
    if (oldValue && dataSet->DataSetData() && dataSet->CurRec() >= 0)
        record = dataSet->DataSetData()->GetItems(dataSet->CurRec());
    else if (!dataSet->TryGetActiveRecData(record))
        return false;
    const TDLSQLiteRecData *sqliteRecord = AsSQLiteRecData(record);
    if (!sqliteRecord)
        return false;
    // GetHasData, with the slot looked up once.
    const int slot = sqliteRecord->SlotOf(field);
    // A slot that holds no value is refused; the record-number slot alone is exempt from that
    // test.
    if (slot != sqliteRecord->DataSetData()->RecordNumberSlot() && !sqliteRecord->HasValueAt(slot))
        return false;
    value = sqliteRecord->GetActualValueAt(field, slot);
    return true;
}

} // namespace

TDLSQLDataSet::TDLSQLDataSet(QObject *parent) : TDLDataSet(parent), FCounting(*this)
{
    // The hook is shared by all datasets, so the static initialiser installs it once, when the
    // first one is constructed.
    static const bool hookInstalled = [] {
        SetStoredFieldValueHook(&StoredFieldValue);
        return true;
    }();
    Q_UNUSED(hookInstalled);
    // Nothing can be edited until ApplyEditability has judged a statement.
    FCanModify = false;
    SetCacheBlobs(true);
    // The handler is looked up when a load begins, not here, so it can be assigned or replaced
    // after construction.
    FLoad.OnLoadBegin = [this] {
        if (OnLoadBegin)
            OnLoadBegin(this);
    };
    // A close during a read can only cancel the pager and mark it doomed; it is freed here, once
    // the read no longer uses it and before OnLoadEnd runs.
    FLoad.OnScopeEnd = [this](bool loadEnded) {
        FreeDoomedPager();
        if (loadEnded && OnLoadEnd)
            OnLoadEnd(this);
    };
}
TDLSQLDataSet::~TDLSQLDataSet()
{
    // The order matters: the count stops first, then the dataset closes, and the pager and the
    // LIKE matcher are released while FDatabase is still set, because Finalize takes the
    // connection. DetachFromDatabase clears the pointer last.
    FDestroying = true;
    StopBackgroundCount();
    try {
        CloseForDestruction();
    } catch (...) {
        // The boundary of the destructor, which never raises.
    }
    FPager.reset();
    FLike.Finalize(FDatabase.data());
    DetachFromDatabase();
}

void TDLSQLDataSet::DetachFromDatabase()
{
    if (FDatabase)
        FDatabase->UnregisterCursorHolder(this);
    QObject::disconnect(FDatabaseGone);
    // The loader was built on this connection, so it goes together with the pointer.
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
    // Assigning the same connection again is a no-op and leaves an open dataset open. Otherwise
    // everything tied to the old connection is closed and released before FDatabase changes, since
    // closing and finalizing still need the old one.
    if (value == FDatabase.data())
        return;
    if (FDatabase)
        FDatabase->UnregisterCursorHolder(this);
    QObject::disconnect(FDatabaseGone);
    // A pending edit is discarded, not posted, when the connection changes.
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
        Cancel();
    Close();
    FPager.reset();
    FLike.Finalize(FDatabase.data());
    FLoader.reset();
    FDatabase = value;
    if (value) {
        // The removal of the connection detaches the dataset (and closes it).
        FDatabaseGone = connect(value, &QObject::destroyed, this, [this] {
            // The pointer is cleared first so that the Close below no longer reaches the
            // connection being destroyed. For the same reason the matcher is told to Forget
            // instead of Finalize, which would take the connection.
            FDatabase = nullptr;
            FPager.reset();
            FLike.Forget();
            FLoader.reset();
            Close();
        });
        FLoader = std::make_unique<TSQLiteResultLoader>(value);
        value->RegisterCursorHolder(this);
    }
}

void TDLSQLDataSet::SetSQLStr(const QString &value)
{
    // Setting the same text keeps the dataset open. A new text closes it and drops what was
    // derived from the old one; Uninitialize makes the next EnsureInitialized start over.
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
    // A missing connection is an error, but a closed one is simply opened, so callers may go on to
    // use FDatabase directly.
    if (!FDatabase)
        throw ECustomException(QStringLiteral("Database not assigned."));
    if (!FDatabase->Connected())
        FDatabase->SetConnected(true);
}

void TDLSQLDataSet::SetSmartBuffering(bool value)
{
    // The field serves stores created later by CreateDataSetData; a store that already exists is
    // told directly.
    FSmartBuffering = value;
    if (auto *store = dynamic_cast<TDLBufferedData *>(DataSetData()))
        store->SetSmartBuffering(value);
}

void TDLSQLDataSet::SetKeysetPaging(bool value)
{
    if (value == FKeysetPaging)
        return;
    // The pager is dropped so that one started under the old setting does not serve further pages.
    FKeysetPaging = value;
    DropPager();
}

// --- Scripts ---------------------------------------------------------------------------------------

void TDLSQLDataSet::BindStatementParams(TSQLiteSQLHandle *handle)
{
    // This class has no parameter list of its own: nothing is bound here, and GetPagerParams
    // returns null.
    Q_UNUSED(handle);
}

const TParams *TDLSQLDataSet::GetPagerParams()
{
    return nullptr;
}

void TDLSQLDataSet::ExecuteScript()
{
    // Runs the text one statement at a time, each turn preparing the next one and executing it.
    // The loop ends only because Prepare moves the handle forward even when it yields no
    // statement. FAborted is tested between statements, so an abort lets the running statement
    // finish.
    CheckDatabase();
    FAborted = false;
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    // FSQLHandle only borrows the handle. The guard clears it on exceptions as well, and runs
    // before the local owner is destroyed, so the member never dangles.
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
        // Counting down keeps the indexes of the fields still to be visited valid after
        // DeleteField.
        const TField *field = Field(i);
        if (!field->Visible() && field->FieldName().startsWith(QLatin1String("tallowin.")) &&
            field->FieldName().contains(QLatin1String("_rowid_")))
            DeleteField(i);
    }
    EnsureInitialized();
    // FKeepOrderClause holds for one reopening: it saves the clause here and in InternalClose, and
    // is reset at the end of this method.
    if (!FKeepOrderClause)
        FOrderClause.clear();
    CheckDatabase();
    // Several statements: the earlier ones run, the dataset opens on the last one.
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    QString last;
    // The variable last holds a statement until another one follows. With "A; B; C", A and B are
    // executed and C is left for OpenStatement. A turn that prepares nothing, such as an empty
    // statement, leaves last as it was.
    while (!handle->Complete()) {
        FDatabase->Prepare(sqliteHandle);
        if (!sqliteHandle->Prepared())
            continue;
        if (!last.isEmpty())
            FDatabase->Execute(last, GetPagerParams());
        last = sqliteHandle->CurrentStatement();
    }
    // The script's handle is released before OpenStatement creates one of its own. A text without
    // any statement opens nothing.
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
        // Only a simple SELECT is analysed. For anything else both arrays stay empty, the text is
        // not rewritten, and editability is decided without known tables.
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
    // Tables may not be known without fields, because the editability decision below works on both
    // arrays together.
    if (!FTableInfoRecs.isEmpty() && FFieldInfoRecs.isEmpty())
        throw EAssertionFailed(QStringLiteral("Table records without field records: ") + text);
    FCurrentSQL = text;
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FCurrentSQL);
    // While this is set, InternalInitFieldDefs describes this very statement instead of preparing
    // the whole text again.
    FSQLHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    auto forgetHandle = qScopeGuard([this] { FSQLHandle = nullptr; });
    // This has to come before the base class opens: CreateDataSetData chooses the editable or the
    // read-only store by FCanModify.
    ApplyEditability(DecideEditability(FFieldInfoRecs, FTableInfoRecs,
                                       ReadEditabilityFacts(*FDatabase, FFieldInfoRecs, FTableInfoRecs, FCurrentSQL)));
    FEofReached = false;
    FLastRecordLoaded = -1;
    FLastRecNo = 0;
    FDatabase->Prepare(FSQLHandle);
    TDLDataSet::InternalOpen();
    // In a refresh, the row count and end-of-rows flag just cleared are taken over from the
    // refresh state, so the dataset does not start counting anew.
    if (FRefresh) {
        FLastRecNo = CheckedInt(FRefresh->LastRecNo);
        FEofReached = FRefresh->Eof;
    }
    NoteChangesSeen();
    // The handle is released by hand because it has to go before rows are loaded, whereas the
    // guard would act only on return.
    forgetHandle.dismiss();
    FSQLHandle = nullptr;
    handle.reset();
    const auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
    // Loads the first portion, from offset 0 up to the store's limit; the store asks for later
    // ones through OnLoadRecords.
    LoadRecords(0, store ? store->Limit() : DefaultRecordLimit);
}
QString TDLSQLDataSet::AddRowIDAliases(const QString &sql)
{
    // The qualified name reaches the namespace function rather than this method. The loop below
    // relies on the field records being marked Hidden for the row-id columns.
    const QString rewritten = Tallowin::AddRowIDAliases(*FDatabase, sql, FFieldInfoRecs, FTableInfoRecs);
    // Persistent fields get the hidden row-id columns as fields of their own.
    for (const TFieldInfoRec &record : FFieldInfoRecs) {
        // Default fields are skipped, as are datasets without fields yet: both get their fields
        // from the statement itself. A field already present is not added twice.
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

// During an open, the statement already prepared is described. Otherwise every statement of the
// text is prepared but none executed, and the last one that returns a cursor supplies the
// definitions.
void TDLSQLDataSet::InternalInitFieldDefs()
{
    DataAccessAssert(FDatabase != nullptr, "Field definitions need a connection");
    if (FSQLHandle) {
        SetSQLiteFieldDefs(FLoader->InitializeFieldDefs(FSQLHandle, this));
        return;
    }
    EnsureInitialized();
    CheckDatabase();
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(FSQLStr);
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    while (!handle->Complete()) {
        FDatabase->Prepare(sqliteHandle);
        if (sqliteHandle->Prepared() && FDatabase->HasSQLCursor(sqliteHandle->CurrentStatement()))
            SetSQLiteFieldDefs(FLoader->InitializeFieldDefs(sqliteHandle, this));
    }
}

void TDLSQLDataSet::CreateFields()
{
    // Origins are set after the fields exist and name the source column: for "SELECT a AS b" the
    // field b gets the origin a.
    TDLDataSet::CreateFields();
    for (const TFieldInfoRec &record : FFieldInfoRecs) {
        if (TField *field = FindField(record.FinalName))
            field->SetOrigin(record.FieldName);
    }
}

// Names match without regard to case. The pointer leads into FSQLiteFieldDefs, so it must not be
// kept across a change of that list; null means no such definition.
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
    // Each column has a definition in two parallel lists, the base class's and the SQLite one.
    // Both are marked so that they agree, and a list without the name is passed over.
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
    // SQLite row ids are 64-bit integers, hence the large integer field. It is hidden and
    // read-only, and the caller owns it until it is added to a dataset.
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
    // Brings fields and definitions in line with the analysed columns: creates a field where none
    // exists, adds a missing definition, then applies the read-only, hidden and required marks to
    // new and existing fields alike.
    for (int i = 0; i < FFieldInfoRecs.size(); ++i) {
        const TFieldInfoRec &record = FFieldInfoRecs[i];
        TField *field = FindField(record.FinalName);
        if (!field) {
            TFieldType declaredAs = TFieldType::ftUnknown;
            int size = 0;
            // A scale of -1 means none was declared; it is then not passed on to the field.
            int scale = -1;
            if (!record.DeclaredType.isEmpty())
                FDatabase->TypeMappings().SQLStrToDataType(record.DeclaredType, declaredAs, size, scale);
            // A column of unknown type becomes a wide memo instead of being dropped; a type
            // without a field class is skipped.
            const TFieldFactory factory =
                FieldClass(record.DataType == TFieldType::ftUnknown ? TFieldType::ftWideMemo : record.DataType);
            if (!factory)
                continue;
            std::unique_ptr<TField> created = factory();
            created->SetFieldName(record.FinalName);
            created->SetOrigin(record.FieldName);
            created->SetSize(size);
            // For float fields the declared size also serves as the precision.
            if (auto *floatField = dynamic_cast<TFloatField *>(created.get()))
                floatField->SetPrecision(size);
            if (auto *dlFloat = dynamic_cast<TDLFloatField *>(created.get()); dlFloat && scale >= 0)
                dlFloat->SetScale(scale);
            // Inserting at the record's position, rather than appending, lets the field order
            // follow the column order.
            field = InsertField(i, std::move(created));
        }
        // Generated columns and the hidden row-id columns are the engine's to fill.
        if (record.Generated || record.Hidden)
            field->SetReadOnly(true);
        // A field without a definition gets one built from the field's own properties and the
        // declared type, entered in both lists.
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
            // An empty declared type may already have been cached for this field before its
            // definition existed.
            FDeclaredTypes.clear();
        }
        if (record.Hidden) {
            field->SetVisible(false);
            MarkFieldDefRequired(field->FieldName(), true);
        }
        // Either the flag or the attribute makes a field required. The setting is overwritten in
        // both directions, so a field loses the mark if its definition lacks it.
        if (const TSQLiteFieldDef *definition = SQLiteFieldDef(field->FieldName()))
            field->SetRequired(definition->Required || definition->Attributes.count(TFieldAttribute::faRequired));
    }
}

TFieldType TDLSQLDataSet::DataTypeToSupportedDataType(TFieldType dataType) const
{
    // The base class decides when there is no connection or the type is supported. Of the
    // unsupported types, the wide text ones fall back to ftString and the rest become ftUnknown.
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
    // The kind of store is fixed at creation, so a later change of FCanModify does not affect a
    // store that already exists.
    if (FCanModify)
        store = std::make_unique<TDLBufferedEditableData>(this);
    else
        store = std::make_unique<TDLBufferedReadOnlyData>(this);
    store->SetLimit(DefaultRecordLimit);
    store->SetSmartBuffering(FSmartBuffering);
    // The store counts in 64 bits and LoadRecords in int; a range that does not fit raises instead
    // of wrapping.
    store->OnLoadRecords = [this](TDLBufferedData *, qint64 offset, qint64 limit) {
        LoadRecords(CheckedInt(offset), CheckedInt(limit));
    };
    return store;
}

// --- Closing ---------------------------------------------------------------------------------------

void TDLSQLDataSet::InternalClose()
{
    // The background count is stopped before the base class closes.
    StopBackgroundCount();
    TDLDataSet::InternalClose();
    // Three cases. During a read the pager is still in use, so it is only cancelled and left for
    // the load scope's end to free. During a refresh it is kept for the reopening but invalidated,
    // being told whether rows may have moved. Otherwise it is destroyed at once.
    if (FLoad.Reading() && FPager) {
        FPager->Cancel();
        FLoad.SetPagerDoomed(true);
    } else if (FRefresh) {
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
    FLike.Finalize(FDatabase.data());
}

// --- Cursor holder ---------------------------------------------------------------------------------

void TDLSQLDataSet::ReleaseCursor()
{
    // A pager in the middle of a load keeps its cursor, because the running read still steps
    // through it.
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
    // A deferred value is fetched later by the row's key, so there must be an origin key and
    // exactly one table.
    if (OriginKeyFieldNames().isEmpty() || FTableInfoRecs.size() != 1)
        return false;
    // A view's key is all its columns: a deferred one could never be found again by its key.
    if (FDeferKeyNames != KeyFieldNames()) {
        // The key fields are examined again only when the key names change. With the key
        // "id;photo", a blob field photo forbids deferring; with "id" alone, large values may
        // wait.
        FDeferKeyNames = KeyFieldNames();
        FKeyHoldsLargeValues = false;
        for (const QString &name : FDeferKeyNames.split(u';', Qt::SkipEmptyParts)) {
            const TField *field = FindField(DequoteIdentifier(name.trimmed()));
            if (field && (field->IsBlob() || field->DataType() == TFieldType::ftGraphic))
                FKeyHoldsLargeValues = true;
        }
    }
    return !FKeyHoldsLargeValues;
}

QString TDLSQLDataSet::KeyWhereClause(TParams &params)
{
    // Without a connection there is no schema to consult, and the clause is empty.
    return Schema() ? Tallowin::GetKeyWhereClause(*Schema(), *this, params) : QString();
}

void TDLSQLDataSet::FieldValueLoaded(TField *field)
{
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

// Answers that no table columns are available and leaves the array untouched.
bool TDLSQLDataSet::TableColumns(TFieldRecordArray &columns)
{
    Q_UNUSED(columns);
    return false;
}

// --- Filters in the statement ---------------------------------------------------------------------

const QString &TDLSQLDataSet::ServerFilterCondition() const
{
    // The translated filter is kept until the filter text changes. Without a connection the result
    // is empty and stays marked unknown, so the next call tries again even with the same text.
    if (!FFilterConditionKnown || FFilterConditionText != Filter()) {
        FFilterConditionText = Filter();
        FFilterCondition = FDatabase ? FixFilterExpression(Filter(), this) : QString();
        FFilterConditionKnown = FDatabase != nullptr;
    }
    return FFilterCondition;
}

void TDLSQLDataSet::UpdateServerFilterCondition(const QString &columnsSQL)
{
    // Unlike ServerFilterCondition, this rebuilds the condition even when the filter text is
    // unchanged, because the columns it was translated against may differ.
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
        // The statement is only prepared, to learn its columns; no row is read.
        FDatabase->Prepare(sqliteHandle);
        if (sqliteHandle->Prepared())
            SetSQLiteFieldDefs(FLoader->InitializeFieldDefs(sqliteHandle, this));
    }
    FFilterCondition = FixFilterExpression(Filter(), this);
}

// --- LIKE for client filters -----------------------------------------------------------------------

void TDLSQLDataSet::CustomLike(const QVariant &value, const QVariant &pattern, bool &result)
{
    // Null values and patterns arrive as empty strings. The matcher keeps resources on the
    // connection between calls; InternalClose, SetDatabase and the destructor release them.
    result = FLike.Matches(FDatabase.data(), value.toString(), pattern.toString());
}

// --- Stored values ---------------------------------------------------------------------------------

TDLSQLiteRecData *TDLSQLDataSet::ActiveSQLiteRecord() const
{
    TDLRecData *record = nullptr;
    // Returns null for a closed dataset, a missing active record or a record of another class.
    // Callers borrow the pointer and must not hold it across calls that may replace the record.
    if (!Active() || !const_cast<TDLSQLDataSet *>(this)->TryGetActiveRecData(record) || !record)
        return nullptr;
    return AsSQLiteRecData(record);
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
    // Without a store, a current row or a SQLite record, the field's own old value is used.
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
    // Cleared first, so that a false result does not leave the caller with earlier text.
    text.clear();
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    return record && StoredValueText(*record, *field, text);
}

void TDLSQLDataSet::SetFieldAsStoredText(TField *field, const QString &value)
{
    // Writes to the record directly, past the field's own conversion, so the editing check and the
    // change event have to be done here. Without a SQLite record the field is set the ordinary
    // way.
    TDLSQLiteRecData *record = ActiveSQLiteRecord();
    if (!record) {
        field->SetAsString(value);
        return;
    }
    CheckEditing();
    SetStoredValueText(*record, *field, value);
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(field));
}

void TDLSQLDataSet::SetSQLiteFieldDefs(TSQLiteFieldDefs definitions)
{
    FSQLiteFieldDefs = std::move(definitions);
    // The cached types were looked up in the old definitions.
    FDeclaredTypes.clear();
}

QString TDLSQLDataSet::FindDeclaredType(const QString &fieldName) const
{
    // An empty result means either no such definition or a column declared without a type;
    // HasDeclaredType treats both as undeclared.
    for (const TSQLiteFieldDef &definition : FSQLiteFieldDefs) {
        if (definition.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return definition.FullSQLType;
    }
    return QString();
}

const QString *TDLSQLDataSet::CachedDeclaredType(const TField *field) const
{
    // Every stored-value check of every cell asks this: the answer is kept per field position.
    const quint64 epoch = TField::FieldNamesEpoch();
    // A change of the epoch discards all entries, since they were found by field name.
    if (epoch != FDeclaredTypesEpoch) {
        FDeclaredTypes.clear();
        FDeclaredTypesEpoch = epoch;
    }
    // A field that is not at its index in this dataset is not cached; null sends the callers to
    // the slower search by name.
    const int index = field->Index();
    if (index < 0 || index >= FieldCount() || Field(index) != field)
        return nullptr;
    // A changed field count resets the whole cache, since positions may have shifted.
    if (FDeclaredTypes.size() != static_cast<size_t>(FieldCount()))
        FDeclaredTypes.assign(static_cast<size_t>(FieldCount()), TDeclaredTypeEntry());
    TDeclaredTypeEntry &entry = FDeclaredTypes[static_cast<size_t>(index)];
    // An entry is filled on first use, and again when a different field has taken its position.
    // The returned pointer holds only until the cache is next cleared.
    if (entry.Field != field) {
        entry.Type = FindDeclaredType(field->FieldName());
        entry.Field = field;
    }
    return &entry.Type;
}

QString TDLSQLDataSet::GetDeclaredType(TField *field) const
{
    if (!field)
        return QString();
    const QString *cached = CachedDeclaredType(field);
    return cached ? *cached : FindDeclaredType(field->FieldName());
}

bool TDLSQLDataSet::HasDeclaredType(const TField *field) const
{
    const QString *cached = CachedDeclaredType(field);
    return cached ? !cached->isEmpty() : !FindDeclaredType(field->FieldName()).isEmpty();
}

bool TDLSQLDataSet::IsSuspiciousValue(TField *field) const
{
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    return record && IsSuspiciousStoredValue(*record, *field, HasDeclaredType(field));
}

bool TDLSQLDataSet::HasWholeValue(TField *field)
{
    // The fetch is tried only when the value is incomplete and there is an origin key to find the
    // row by.
    return HasFullData(field) || (!OriginKeyFieldNames().isEmpty() && RequestFullData(field));
}

TDLSQLiteRecData *TDLSQLDataSet::StorageClassRecord(TField *field)
{
    // The common gate of the SuspiciousValueAs methods: null means the field is to be shown in the
    // ordinary way. The storage-class test comes before HasWholeValue, so values that need no
    // special rendering cause no fetch.
    TDLSQLiteRecData *record = field ? ActiveSQLiteRecord() : nullptr;
    if (!record || !ShowsStorageClass(*record, *field, HasDeclaredType(field)) || !HasWholeValue(field))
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
    // The result tells an empty text apart from no text: a record whose text is empty still
    // returns true.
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
    // Here success depends on the value, not the record: an invalid QVariant returns false even
    // when a record was found.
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
    // The inherited text is the answer for non-GUID fields and missing records, and is also handed
    // to StoredGUIDText.
    const QString inherited = TDLDataSet::GetGUIDFieldAsString(field, quote);
    TDLSQLiteRecData *record = field && field->DataType() == TFieldType::ftGuid ? ActiveSQLiteRecord() : nullptr;
    return record ? StoredGUIDText(*record, *field, quote, inherited) : inherited;
}

} // namespace Tallowin
