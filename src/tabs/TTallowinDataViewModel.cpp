/*
 * Keeps a grid dataset in step with the selected table or view. Selecting an object points the
 * dataset at it and queues a reload; setting changes and a repeating poll queue one through the
 * same RequestRefresh, which leads to DoRefresh and RunRefresh, while Refresh calls RunRefresh
 * directly. RunRefresh either rebuilds the fields through ApplyColumnLayout and
 * RebuildDataSetFields or just reads the rows again, then tries to put the cursor back. The
 * versions and change count it records are the baseline CheckForChanges compares with. The second
 * RebuildDataSetFields does the field work for an SQL query.
 */
#include "tabs/TTallowinDataViewModel.h"

#include "datasets/FieldValueLiterals.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLRecData.h"
#include "datasets/TSQLiteResultLoader.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TUpdateScope.h"
#include "schema/TCloneableItem.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "shell/TTallowinSettings.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/Localization.h"

#include <QScopeGuard>

namespace Tallowin {

namespace {

// How far a reload looks for the row the cursor was on.
constexpr int RelocateRowLimit = 5000;
constexpr std::uint32_t PollInterval = 100;
// The wait before a postponed reload looks again; RunRefresh postpones itself anew as long as the
// obstacle remains.
constexpr std::uint32_t RetryDelay = 50;

// One environment shared by all the view models, created on first use, so it exists whichever of
// them or SetEnvironment asks first.
TTallowinDataViewModel::TEnvironment &Environment()
{
    static TTallowinDataViewModel::TEnvironment environment;
    return environment;
}

// The schema model an item belongs to, following the owners up.
TDLSQLiteMetadata *OwningMetadata(QObject *item)
{
    for (QObject *object = item; object;) {
        if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(object))
            return metadata;
        auto *schemaItem = dynamic_cast<TCloneableItem *>(object);
        // The item's owner comes before its QObject parent; the parent serves objects that have no
        // owner or are not cloneable items. The walk ends with null at an object that has neither.
        object = schemaItem && schemaItem->Owner() ? schemaItem->Owner() : object->parent();
    }
    return nullptr;
}

// Blank parts are dropped after trimming too: "id; name;" gives id and name. An empty text gives
// an empty list, which callers treat as no key.
QStringList SplitKeyFields(const QString &keyFields)
{
    QStringList names;
    for (const QString &part : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = DequoteIdentifier(part.trimmed());
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool ContainsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The name of the row-id column the table's SELECT reads before the table's columns; empty when
// it reads none.
QString RowIDDefinition(TTallowinDataTable &dataSet)
{
    if (dataSet.FieldDefs().IsEmpty() || !dataSet.Database())
        return QString();
    const QString name = dataSet.FieldDefs()[0].Name;
    const bool rowIDName = name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
                           name.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0 ||
                           name.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0;
    // A table may have an ordinary column with one of these names, so the name alone does not
    // settle it. The name test comes first, which spares the schema query for other tables.
    return rowIDName && dataSet.Database()->SchemaQueries().IsRowIDField(dataSet.TableName(), name) ? name : QString();
}

// The order list decides which fields are created and in what sequence; columns decides only which
// of them are visible. A name without a definition is skipped, so a key column the table does not
// deliver does no harm here.
void CreateFieldsInOrder(TDLSQLDataSet &dataSet, const QStringList &order, const QStringList &columns)
{
    const TFieldTypes supported = TDLBufferedData::StoredTypes();
    const TSQLiteFieldDefs &sqliteDefs = dataSet.SQLiteFieldDefs();
    const TFieldDefs definitions = dataSet.FieldDefs();
    for (const QString &name : order) {
        if (name.compare(RecordNumberFieldName, Qt::CaseInsensitive) == 0) {
            TField *number = dataSet.AddField(RecordNumberFieldName, TFieldType::ftLargeint);
            number->SetDisplayLabel(QStringLiteral("RecNo"));
            number->SetReadOnly(true);
            continue;
        }
        const int index = definitions.IndexOf(name);
        if (index < 0)
            continue;
        const TFieldDef &definition = definitions[index];
        // A type the row buffer cannot store becomes a wide string field.
        const TFieldType type =
            supported.count(definition.DataType) != 0 ? definition.DataType : TFieldType::ftWideString;
        // Stays -1 when no SQLite definition has this name, which leaves the display format below
        // empty.
        int scale = -1;
        for (const TSQLiteFieldDef &sqliteDef : sqliteDefs) {
            if (sqliteDef.Name.compare(definition.Name, Qt::CaseInsensitive) == 0) {
                scale = sqliteDef.Scale;
                break;
            }
        }
        TField *field = dataSet.AddField(definition.Name, type, definition.Size);
        // A scale of 2 gives "0.00"; a scale of 0 or -1 gives an empty format.
        const QString format = scale > 0 ? QStringLiteral("0.") + QString(scale, QLatin1Char('0')) : QString();
        if (auto *currency = dynamic_cast<TDLCurrencyField *>(field))
            currency->SetScale(scale);
        else if (auto *floating = dynamic_cast<TDLFloatField *>(field)) {
            floating->SetScale(scale);
            floating->SetDisplayFormat(format);
        } else if (type == TFieldType::ftFloat)
            field->SetDisplayFormat(format);
        field->SetReadOnly(definition.Attributes.contains(TFieldAttribute::faReadonly));
        // With an empty columns list, fields not marked hidden are shown. With a saved list of
        // just "name" and the key "id", both fields are created but "id" stays invisible, there
        // for the cursor and not for the user.
        field->SetVisible(!definition.Attributes.contains(TFieldAttribute::faHiddenCol) &&
                          (columns.isEmpty() || ContainsName(columns, definition.Name)));
    }
}

} // namespace

// --- TTallowinDataTable ----------------------------------------------------------------------------

void TTallowinDataTable::UpdateFieldDefs()
{
    FieldDefs().Clear();
    InternalInitFieldDefs();
}

void TTallowinSQLQuery::UpdateFieldDefs()
{
    FieldDefs().Clear();
    InternalInitFieldDefs();
}

// --- RebuildDataSetFields --------------------------------------------------------------------------

void RebuildDataSetFields(TTallowinDataTable &dataSet, const QStringList &columns, const QString &keyFields,
                          bool showRecordNumbers)
{
    {
        TControlsDisabled disabled(dataSet);
        dataSet.Close();
        dataSet.ClearFields();
        dataSet.UpdateFieldDefs();

        // A list naming a column the table no longer has is not used at all.
        QStringList useColumns = columns;
        // The record-number column is exempt from this test, since it is created by
        // CreateFieldsInOrder and is not among the table's definitions.
        for (const QString &name : columns) {
            if (name.compare(RecordNumberFieldName, Qt::CaseInsensitive) != 0 &&
                dataSet.FieldDefs().IndexOf(name) < 0) {
                useColumns.clear();
                break;
            }
        }
        // The row id the table's SELECT reads first is the table's own field: in the default order
        // it puts it first, shown as ShowRowID says; a saved list gets it hidden at the end.
        const QString rowID = RowIDDefinition(dataSet);
        QStringList order = useColumns;
        if (order.isEmpty()) {
            // The flag counts only for the default order. A saved list shows record numbers when
            // it names that column itself.
            if (showRecordNumbers)
                order.append(RecordNumberFieldName);
            // When the table's SELECT reads no row id, rowID is empty and no definition is left
            // out.
            for (const TFieldDef &definition : dataSet.FieldDefs()) {
                if (definition.Name != rowID)
                    order.append(definition.Name);
            }
        }
        // The key columns are always read, so the cursor can be put back by key.
        for (const QString &key : SplitKeyFields(keyFields)) {
            // A saved list "name" with the key "id" becomes "name", "id". In the default order a
            // key that is the row id is not added, because that column was left out above on
            // purpose.
            if (!ContainsName(order, key) && (!useColumns.isEmpty() || key.compare(rowID, Qt::CaseInsensitive) != 0))
                order.append(key);
        }
        CreateFieldsInOrder(dataSet, order, useColumns);
        dataSet.UpdateFieldDefs();
        // The grid reads every cell through the dataset's actual display value.
        try {
            dataSet.Open();
        } catch (...) {
            // With the built fields cleared, the second Open works without them. If it fails as
            // well, the exception goes to the caller, and ApplyColumnLayout then tries again
            // without the saved list.
            dataSet.Close();
            dataSet.ClearFields();
            dataSet.Open();
        }
    }
    // Placed after the block, so this function's own hold on the controls has ended before the
    // cursor moves.
    dataSet.First();
}

void RebuildDataSetFields(TTallowinSQLQuery &dataSet, bool showRecordNumbers)
{
    dataSet.Close();
    dataSet.ClearFields();
    // Fields are built by hand just to put the record number in front; otherwise Open starts with
    // none and the dataset supplies its own.
    if (showRecordNumbers) {
        TControlsDisabled disabled(dataSet);
        dataSet.UpdateFieldDefs();
        QStringList order{RecordNumberFieldName};
        for (const TFieldDef &definition : dataSet.FieldDefs())
            order.append(definition.Name);
        CreateFieldsInOrder(dataSet, order, {});
    }
    // A query that cannot open leaves no fields behind.
    TClosingScope undo([&dataSet] {
        dataSet.Close();
        dataSet.ClearFields();
    });
    dataSet.Open();
    // Reached only when Open succeeded; without this the scope's end would close the query and
    // remove its fields again.
    undo.Dismiss();
    dataSet.First();
}

// --- TTallowinDataViewModel ------------------------------------------------------------------------

TTallowinDataViewModel::TTallowinDataViewModel(QObject *parent)
    : TViewModel(parent), FDataSet(std::make_unique<TTallowinDataTable>()), FAsync(CreateAsync(this))
{
    FDataSet->SetKeysetPaging(true);
    SetTitle(Localize(QStringLiteral("Data")));
    // Matches the initial value of FShowImages; SetShowImages keeps the two in step from then on.
    FDataSet->SetCacheBlobs(false);
    // The callback holds a guarded pointer, so a tick that comes after the view model is gone does
    // nothing.
    QPointer<TTallowinDataViewModel> self = this;
    FAsync->DoEvery(
        [self]() {
            if (self) {
                // The poll never reports: the next tick looks again.
                RunSwallowingFailure([&] { self->CheckForChanges(); });
            }
            return true;
        },
        PollInterval);
}

TTallowinDataViewModel::~TTallowinDataViewModel()
{
    // The tasks use the dataset and this object, so they are stopped before either goes away.
    FAsync->StopAllTasks();
    FAsync.reset();
    FDataSet.reset();
}

void TTallowinDataViewModel::SetEnvironment(TEnvironment environment)
{
    // Existing view models follow the new functions too, because they look them up at each check.
    Environment() = std::move(environment);
}

void TTallowinDataViewModel::SetCurrentObject(QObject *value)
{
    if (value == FCurrentObject.data())
        return;
    FCurrentObject = value;
    LoadCurrentObject();
    // Read after LoadCurrentObject, which may have moved the dataset to another database. The rows
    // themselves come later, and the reload records its own baseline.
    if (TDLSQLiteDatabase *database = FDataSet->Database()) {
        FLastSchemaVersion = database->GetSchemaVersion();
        FLastDataVersion = database->GetDataVersion();
        FLastChanges = database->GetTotalChanges();
    }
    NotifyPropertyChanged(QStringLiteral("CurrentObject"));
}

void TTallowinDataViewModel::ValueSettingChanged(const char *propertyName)
{
    // A closed dataset, or one with a row being edited, is not reloaded; the change is then only
    // announced.
    if (OpenAndBrowsing())
        RequestRefresh();
    NotifyPropertyChanged(QString::fromLatin1(propertyName));
}

void TTallowinDataViewModel::SetShowImages(bool value)
{
    if (value == FShowImages)
        return;
    FShowImages = value;
    // Set before the reload is queued, so the rows are read again under the new blob setting.
    FDataSet->SetCacheBlobs(value);
    ValueSettingChanged("ShowImages");
}

void TTallowinDataViewModel::SetMaxBlobSize(int value)
{
    if (value == FMaxBlobSize)
        return;
    FMaxBlobSize = value;
    ValueSettingChanged("MaxBlobSize");
}

void TTallowinDataViewModel::SetShowRecordNumbers(bool value)
{
    if (value == FShowRecordNumbers)
        return;
    FShowRecordNumbers = value;
    // The record number is a field of its own, so re-reading rows is not enough: the flag sends
    // RunRefresh down the path that rebuilds the fields. It stays set until a reload finishes.
    FShowRecordNumbersChanged = true;
    ValueSettingChanged("ShowRecordNumbers");
}

void TTallowinDataViewModel::SetNumTimeType(StorageTypes::TNumTimeType value)
{
    if (value == FNumTimeType)
        return;
    FNumTimeType = value;
    ValueSettingChanged("NumTimeType");
}

void TTallowinDataViewModel::SetBooleanValues(const QString &value)
{
    if (value == FBooleanValues)
        return;
    FBooleanValues = value;
    ValueSettingChanged("BooleanValues");
}

void TTallowinDataViewModel::TypeMappingsChanged(QObject *)
{
    if (!OpenAndBrowsing())
        return;
    // Makes the reload create the fields again, since a plain re-read would keep the old field
    // types.
    FTypeMappingsChanged = true;
    RequestRefresh();
}

void TTallowinDataViewModel::MetadataChange(QObject *sender)
{
    if (!AutoRefreshData() || FRefreshPending || !OpenAndBrowsing())
        return;
    auto *metadata = qobject_cast<TDLSQLiteMetadata *>(sender);
    // Models of other databases may signal here as well; those do not concern the rows shown.
    if (!metadata || metadata->Database() != FDataSet->Database())
        return;
    // The versions are still compared there, so a signal without a real change causes no reload.
    CheckForChanges();
}

void TTallowinDataViewModel::Refresh(QObject *)
{
    // Skips the deferred queue, though RunRefresh may still postpone the work.
    RunRefresh(true);
}

bool TTallowinDataViewModel::OpenAndBrowsing() const
{
    // Demanding browse state keeps automatic reloads away from a row that is being edited or
    // inserted.
    return FDataSet->Active() && FDataSet->State() == TDataSetState::dsBrowse;
}

bool TTallowinDataViewModel::AutoRefreshData() const
{
    TTallowinSettings *settings = ApplicationSettings();
    // Without application settings, automatic refresh counts as off.
    return settings && settings->AutoRefreshData();
}

QString TTallowinDataViewModel::KeyFieldNames() const
{
    auto *item = qobject_cast<TMetadataBaseItem *>(FCurrentObject.data());
    TDLSQLiteDatabase *database = FDataSet->Database();
    return item && database ? database->SchemaQueries().GetKeyFieldNames(item->Name()) : QString();
}

QString TTallowinDataViewModel::AliasName() const
{
    return FMetadata ? FMetadata->AliasName() : QString();
}

void TTallowinDataViewModel::LoadCurrentObject()
{
    QObject *object = FCurrentObject.data();
    if (!object) {
        FDataSet->Close();
        return;
    }
    auto *item = qobject_cast<TMetadataBaseItem *>(object);
    TDLSQLiteMetadata *metadata = item ? OwningMetadata(item) : nullptr;
    // An object that is not a named schema item of some model leaves the dataset as it is.
    if (!item || !metadata || item->Name().isEmpty())
        return;
    FMetadata = metadata;
    FDataSet->Close();
    FDataSet->SetDatabase(metadata->Database());
    FDataSet->SetTableName(QuoteQualifiedName(item->Name()));
    // A filter written for the previous table may name columns this one lacks, so it is dropped
    // before the new rows are read.
    FDataSet->SetFilterText(QString());
    FDataSet->SetFiltered(false);
    FReportNextFailure = true;
    RequestRefresh();
}

void TTallowinDataViewModel::RequestRefresh()
{
    // Several requests before the queued call runs end in one reload: changing three settings in a
    // row reads the rows once.
    FRefreshPending = true;
    FAsync->DoLater(TThreadMethod(this, &TTallowinDataViewModel::DoRefresh), TTaskOption::toIfNotQueued);
}

void TTallowinDataViewModel::RetryRefreshLater()
{
    // The flag stays true during the wait, so the poll does not queue a reload of its own.
    FRefreshPending = true;
    FAsync->DoAfter(TThreadMethod(this, &TTallowinDataViewModel::DoRefresh), RetryDelay, TTaskOption::toIfNotQueued);
}

void TTallowinDataViewModel::CheckForChanges()
{
    // The cheap tests come first, so most of the conditions that rule out a reload are settled
    // before the database is asked for its versions.
    const TEnvironment &environment = Environment();
    if (environment.MainFormActive && !environment.MainFormActive())
        return;
    if (!AutoRefreshData())
        return;
    if (FRefreshPending || !OpenAndBrowsing())
        return;
    TDLSQLiteDatabase *database = FDataSet->Database();
    if (!database)
        return;
    // One differing value is enough. The baseline is not moved here, so a change noticed while a
    // cell editor is open is noticed again at the next tick.
    if (database->GetSchemaVersion() == FLastSchemaVersion && database->GetDataVersion() == FLastDataVersion &&
        database->GetTotalChanges() == FLastChanges)
        return;
    // Typing in a cell is never interrupted; the next tick looks again.
    if (environment.CellEditorActive && environment.CellEditorActive())
        return;
    RequestRefresh();
}

void TTallowinDataViewModel::DoRefresh()
{
    // Copied first because RunRefresh clears the flag once it starts work. If it postpones
    // instead, the flag survives and the retry still reports.
    const bool report = FReportNextFailure;
    RunRefresh(report);
}

void TTallowinDataViewModel::RunRefresh(bool reportFailure)
{
    // 1. A reload that comes due under a dialog waits for the main window: it stays pending and
    // looks again shortly, so the rows come once the dialog closes (the change poll stops while
    // a reload is pending, so nothing else would run it).
    const TEnvironment &environment = Environment();
    if (environment.MainFormActive && !environment.MainFormActive()) {
        RetryRefreshLater();
        return;
    }
    // 2.
    TDLSQLiteDatabase *database = FDataSet->Database();
    if (!database)
        return;
    // 3.
    if (FDataSet->IsLoading() || FRefreshing) {
        // FRefreshing also catches a Refresh called from the before-refresh handler, which would
        // otherwise start a second reload inside the first.
        RetryRefreshLater();
        return;
    }
    // 4.
    FRefreshPending = false;
    FReportNextFailure = false;
    QString keyFields;
    // A failure leaves the key empty: the reload goes on, without finding the row again by key.
    RunSwallowingFailure([&] { keyFields = KeyFieldNames(); });
    // 5. Key values that cannot be read only lose the cursor position.
    QVariantList keyValues;
    if (!keyFields.isEmpty() && FDataSet->Active() && !FDataSet->IsEmpty()) {
        RunSwallowingFailure([&] { keyValues = GetFieldValues(*FDataSet, keyFields); });
    }
    // 6.
    const int recNo = FDataSet->Active() ? FDataSet->RecNo() : -1;
    const bool countValid = FDataSet->Active() && FDataSet->ValidRecordCount();
    // Read before the rows. A change that lands between this reading and the reload then differs
    // from the baseline at the next tick, giving one reload too many rather than a missed change.
    QString schemaVersion;
    QString dataVersion;
    qint64 changes = 0;
    // A database that cannot answer keeps no baseline; the reload below reports why.
    RunSwallowingFailure([&] {
        schemaVersion = database->GetSchemaVersion();
        dataVersion = database->GetDataVersion();
        changes = database->GetTotalChanges();
    });
    // 7.
    FRefreshing = true;
    FOnBeforeRefresh(this);
    FDataSet->DisableControls();
    // 9. Always, last.
    const auto finish = qScopeGuard([&] {
        FRefreshing = false;
        // The after handler runs once FRefreshing is off, with the controls still disabled and the
        // old baseline still in place.
        FOnAfterRefresh(this);
        // Moved only here, because the comparisons in the try block need the previous baseline.
        FLastSchemaVersion = schemaVersion;
        FLastDataVersion = dataVersion;
        FLastChanges = changes;
        FTypeMappingsChanged = false;
        FShowRecordNumbersChanged = false;
        FDataSet->EnableControls();
        // Failed reloads count too, as this runs on both outcomes.
        ++FRefreshCount;
    });
    // 8.
    try {
        if (FDataSet->Active()) {
            FDataSet->SetKeepOrderClause(true);
            // Columns may have changed in these cases, so the fields are rebuilt. With a schema
            // version of "12" before and "13" now the dataset is closed and laid out anew; with
            // "12" both times and no flag set the rows are just read again.
            if (schemaVersion != FLastSchemaVersion || FTypeMappingsChanged || FShowRecordNumbersChanged) {
                FDataSet->Close();
                ApplyColumnLayout();
                FDataSet->RestoreCursor(keyFields, keyValues, countValid, recNo);
            } else {
                // An empty stored version means there is no baseline, so a difference from it
                // would say nothing about the rows.
                if (!FLastDataVersion.isEmpty() && dataVersion != FLastDataVersion)
                    FDataSet->RowsMayHaveMoved();
                FDataSet->Refresh();
                if (!keyFields.isEmpty() && !keyValues.isEmpty()) {
                    // A single key goes in as the bare value, a composite one as a list: the key
                    // "id" with 7 gives 7, the key "a;b" with 1 and 2 gives the list of both.
                    const QVariant values = keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues);
                    // The limit keeps a long table from being searched to its end for a row that
                    // has been deleted.
                    FDataSet->LocateWithin(keyFields, values, RelocateRowLimit, TLocateOptions());
                }
            }
        } else
            ApplyColumnLayout();
    } catch (...) {
        // Closing also makes OpenAndBrowsing false, so the poll does not repeat a failing reload
        // at every tick.
        FDataSet->Close();
        // The automatic reload stays silent; a reload the user asked for shows why it failed.
        if (reportFailure)
            HandleCurrentException();
    }
}

void TTallowinDataViewModel::ApplyColumnLayout()
{
    TDLSQLiteDatabase *database = FDataSet->Database();
    if (!database)
        return;
    TTallowinSettings *settings = ApplicationSettings();
    TColumnsCache *cache = settings ? settings->ColumnsCache() : nullptr;
    const QString alias = AliasName();
    const QString tableName = FDataSet->TableName();
    // Stays empty without a cache or a saved entry, which RebuildDataSetFields takes as the
    // default layout.
    QStringList columns;
    if (cache) {
        if (TColumnsCacheItem *item = cache->Find(alias, tableName))
            columns = item->Columns();
    }
    // Outside the try block, so a failure here goes to RunRefresh and does not count against the
    // saved columns.
    const QString keyFields = KeyFieldNames();
    try {
        RebuildDataSetFields(*FDataSet, columns, keyFields, FShowRecordNumbers);
    } catch (...) {
        try {
            // The second attempt drops the key columns as well as the saved list, leaving nothing
            // but the table's own columns and the record number.
            RebuildDataSetFields(*FDataSet, QStringList(), QString(), FShowRecordNumbers);
        } catch (...) {
            // The default layout fails too: the saved list was not the cause (a lock, a gone
            // table), so it stays.
            HandleCurrentException();
            return;
        }
        // Reached only when the default layout opened after the first attempt failed. The list is
        // emptied so that the next load does not fail on it again.
        if (cache && !columns.isEmpty())
            cache->SetColumns(alias, tableName, QStringList());
    }
}

} // namespace Tallowin
