/*
 * Turns the settings of a dataset over one SQLite table into the SELECT that reads it, and
 * creates, empties and drops that table. Setters store a value and discard the initialized state;
 * on an open table they also refresh or reopen. Initialize resolves the master and detail field
 * lists, then BuildTableSQL joins base SELECT, master condition, filter, order and range.
 * FIndexName holds either an index name or a list of sort fields, told apart by FFieldsIndex, so
 * the two must change together. FIndexDefs caches the index definitions used for pairing, sorting
 * and CreateTable.
 */
#include "datasets/TDLTable.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <algorithm>

namespace Tallowin {

namespace {

// Blank items are dropped, so "A; B;;" gives A and B. Callers pair master and detail fields by
// position in these lists, so a dropped item moves the later ones up.
QStringList NameItems(const QString &text)
{
    QStringList items;
    for (const QString &item : SplitIdentifierList(text, QLatin1Char(';'))) {
        const QString name = DequoteIdentifier(item.trimmed());
        if (!name.isEmpty())
            items.append(name);
    }
    return items;
}

} // namespace

TDLTable::TDLTable(QObject *parent) : TDLSQLDataSet(parent)
{
    FMasterLink.OnMasterChange = [this] { MasterChanged(); };
    FMasterLink.OnMasterDisable = [this] { MasterDisabled(); };
}

TDLTable::~TDLTable()
{
    // The callbacks go before the source is detached, so that detaching cannot start a refresh on
    // a table that is being destroyed.
    FMasterLink.OnMasterChange = nullptr;
    FMasterLink.OnMasterDisable = nullptr;
    FMasterLink.SetDataSource(nullptr);
}

void TDLTable::SetTableName(const QString &value)
{
    // The table must be closed. The index and sort settings name columns of the old table, so they
    // are cleared with the stored SQL; limit, offset and master link are not touched here.
    CheckInactive();
    FTableName = value;
    Uninitialize();
    StoreSQLStr(QString());
    FIndexName.clear();
    FFieldsIndex = false;
    FDescFields.clear();
}

// Uninitialize comes before Refresh, so that the refresh works from a rebuilt SELECT and not the
// old one. The cursor then goes to the first row, because a new order gives the old position
// another meaning; SetLimit and SetOffset refresh without this move.
void TDLTable::RefreshIfOpen()
{
    Uninitialize();
    if (Active()) {
        Refresh();
        First();
    }
}

void TDLTable::SetIndexName(const QString &value)
{
    if (Active())
        CheckBrowseMode();
    if (FIndexName == value && !FFieldsIndex)
        return;
    FIndexName = value;
    FFieldsIndex = false;
    RefreshIfOpen();
}

void TDLTable::SetIndexFieldNames(const QString &value)
{
    if (Active())
        CheckBrowseMode();
    // An empty value returns to index-name mode with no index chosen. The comparison below needs
    // both parts equal, because the same text may be an index name in one mode and a field list in
    // the other.
    const bool fieldsIndex = !value.isEmpty();
    if (FIndexName == value && FFieldsIndex == fieldsIndex)
        return;
    FIndexName = value;
    FFieldsIndex = fieldsIndex;
    RefreshIfOpen();
}

void TDLTable::SetDescFields(const QString &value)
{
    if (Active())
        CheckBrowseMode();
    if (FDescFields == value)
        return;
    FDescFields = value;
    RefreshIfOpen();
}

void TDLTable::SetLimit(int value)
{
    if (value == FLimit)
        return;
    FLimit = value;
    Uninitialize();
    if (Active())
        Refresh();
}

void TDLTable::SetOffset(int value)
{
    if (value == FOffset)
        return;
    FOffset = value;
    Uninitialize();
    if (Active())
        Refresh();
}

void TDLTable::SetShowRowID(bool value)
{
    if (value == FShowRowID)
        return;
    FShowRowID = value;
    // The flag is read while field definitions and fields are built, so a refresh would not apply
    // it; an open table is closed and opened again.
    if (Active()) {
        Close();
        Open();
    }
}

void TDLTable::SetMasterFields(const QString &value)
{
    if (value != FMasterLink.FieldNames())
        DataEvent(TDataEvent::dePropertyChange, 0);
    FMasterLink.SetFieldNames(value);
}

void TDLTable::SetMasterSource(TDataSource *value)
{
    // Checked before anything changes, so a rejected source leaves the present link as it was.
    if (value && IsLinkedTo(value))
        throw ECustomException(QStringLiteral("Circular reference"));
    if (value != FMasterLink.DataSource())
        DataEvent(TDataEvent::dePropertyChange, 0);
    FMasterLink.SetDataSource(value);
}

bool TDLTable::Exists()
{
    // An open table counts as existing without a look at the schema; a closed one without a
    // database or schema counts as missing.
    if (Active())
        return true;
    return Database() && Schema() && Schema()->TableExists(FTableName);
}

// --- The SELECT ------------------------------------------------------------------------------------

void TDLTable::Initialize()
{
    CheckDatabase();
    FPrimaryIndexFields.clear();
    FMasterFieldsList = NameItems(FMasterLink.FieldNames());
    // With sort fields set, the master fields pair with those fields by position and no index
    // definitions are needed.
    if (FFieldsIndex) {
        FDetailFieldsList = NameItems(FIndexName);
    } else {
        // A detail table linked without sort fields pairs the master fields with its index: the
        // one named, else the primary one; so the definitions are read before the SELECT is built.
        // Every master move rebuilds the SELECT: the definitions are read again only when the
        // table or its schema changed since they were read.
        if (!FMasterFieldsList.isEmpty()) {
            if (FIndexDefsReadFor != IndexDefsKey())
                UpdateIndexDefs();
            else
                FPrimaryIndexFields = PrimaryIndexFieldsOf(FIndexDefs);
        }
        // An index name that matches no definition also gives an empty list, so the pairing then
        // falls back to the primary index, as it does when no index is named.
        const QStringList named = FIndexName.isEmpty() ? QStringList() : IndexFieldList();
        FDetailFieldsList = named.isEmpty() ? NameItems(FPrimaryIndexFields) : named;
    }
    // Must follow the field lists above, which the master condition reads, and precede the base
    // initialization, which then finds the new SQL in place.
    BuildTableSQL();
    TDLSQLDataSet::Initialize();
}

// Builds the WHERE clause that limits the rows to the master's current one, and fills
// FMasterParams with the values to bind. Take master fields A and B, paired with X and Y: if A is
// null and B is 5, the clause is WHERE (X IS NULL) AND (Y = ?1).
QString TDLTable::MasterDetailCondition()
{
    FMasterParams.Clear();
    TDataSet *master = FMasterLink.DataSet();
    // Without an open master there is no condition at all, so the table shows its rows
    // unrestricted and not an empty set.
    if (!master || !master->Active() || FMasterFieldsList.isEmpty())
        return QString();
    QString where;
    for (int i = 0; i < FMasterFieldsList.size(); ++i) {
        // More master fields than detail fields is an error; ignoring the surplus would quietly
        // show rows of other masters. Surplus detail fields are simply not used.
        if (i >= FDetailFieldsList.size())
            throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(i));
        where += i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        TField *masterField = master->FieldByName(FMasterFieldsList[i]);
        const QString detail = QuoteIdentifier(FDetailFieldsList[i]);
        // In SQL a comparison with = NULL is never true, so a null master value needs IS NULL. It
        // adds no parameter, which is why the numbers follow the parameter count and not the field
        // position.
        if (masterField->IsNull()) {
            where += QStringLiteral("(") + detail + QStringLiteral(" IS NULL ") + QStringLiteral(")");
        } else {
            // The master's value is bound as a parameter, never written into the statement.
            where += QStringLiteral("(") + detail + QStringLiteral(" = ?") +
                     QString::number(FMasterParams.Count() + 1) + QStringLiteral(")");
            FMasterParams.Add(QString(), masterField->AsString());
        }
    }
    return where;
}

// Assembles the statement from the fields and settings as they stand now. The master condition is
// built before the filter, because it decides whether the filter opens the WHERE clause or extends
// it.
void TDLTable::BuildTableSQL()
{
    QStringList rowIDs;
    if (Schema())
        Schema()->GetRowIDFields(FTableName, rowIDs);
    QStringList columns;
    for (const auto &field : Fields()) {
        // Only data fields are named in the SELECT, so calculated or lookup fields never reach the
        // engine. Row id columns are left out of the list, compared ignoring case as SQLite does
        // with column names.
        if (field->FieldKind() != TFieldKind::fkData || rowIDs.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        columns.append(field->FieldName());
    }
    const QString base = Schema() ? Schema()->GetSelectSQL(FTableName, columns)
                                  : QStringLiteral("select * from ") + QuoteQualifiedName(FTableName);
    QString where = MasterDetailCondition();
    if (Filtered() && !Filter().isEmpty()) {
        // The condition is worked out anew for this base SELECT before it is read. When joined to
        // a master condition it is put in parentheses: without them, a filter such as A = 1 OR B =
        // 2 would let rows of other masters through, since AND binds tighter than OR.
        UpdateServerFilterCondition(base);
        const QString &condition = ServerFilterCondition();
        if (!condition.isEmpty())
            where += where.isEmpty() ? QStringLiteral("\r\n WHERE ") + condition
                                     : QStringLiteral("\r\n AND (") + condition + QLatin1Char(')');
    }
    QString order;
    // Three cases in order of precedence: the sort fields, the columns of the named index, then
    // the primary index if FDefaultIndex is set. FDescFields counts only for sort fields: with A;B
    // sorted and b descending, the order is A, B DESC.
    if (FFieldsIndex && !FIndexName.isEmpty()) {
        const QStringList desc = NameItems(FDescFields);
        QStringList terms;
        for (const QString &name : IndexFieldList()) {
            QString term = QuoteIdentifier(name);
            if (desc.contains(name, Qt::CaseInsensitive))
                term += QStringLiteral(" DESC");
            terms.append(term);
        }
        order = terms.join(QStringLiteral(", "));
    } else if (!FIndexName.isEmpty()) {
        QStringList terms;
        for (const QString &name : IndexFieldList())
            terms.append(QuoteIdentifier(name));
        order = terms.join(QStringLiteral(", "));
    } else if (FDefaultIndex && !FPrimaryIndexFields.isEmpty()) {
        QStringList terms;
        for (const QString &name : NameItems(FPrimaryIndexFields))
            terms.append(QuoteIdentifier(name));
        order = terms.join(QStringLiteral(", "));
    }
    if (!order.isEmpty())
        order = QStringLiteral("\r\n ORDER BY ") + order;
    QString range;
    // SQLite reads this form as offset, then count: offset 20 and limit 10 skip 20 rows and return
    // up to 10. An offset alone still needs the clause, and a negative limit then means no upper
    // bound. A limit of 0 is a real limit and returns no rows.
    if (FLimit >= 0 || FOffset > 0)
        range = QStringLiteral("\r\n") + QStringLiteral(" LIMIT %1, %2 ").arg(FOffset).arg(FLimit);
    const QString sql = base + where + order + range;
    StoreSQLStr(sql);
    SetCurrentSQL(sql);
}

// --- Server filter ---------------------------------------------------------------------------------

bool TDLTable::GetServerFilter() const
{
    // Only a condition the SELECT really carries: any other filter is left to the base, which
    // evaluates it in memory, so that a filter is never dropped altogether.
    return Filtered() && !Filter().isEmpty() && !ServerFilterCondition().isEmpty();
}

const TParams *TDLTable::GetPagerParams()
{
    // Null when no value is bound, which includes a master row whose link fields are all null. The
    // pointer leads to a member that the next build of the SELECT clears and fills again.
    return FMasterParams.Count() > 0 ? &FMasterParams : nullptr;
}

// --- Indexes ---------------------------------------------------------------------------------------

QStringList TDLTable::IndexFieldList() const
{
    if (FFieldsIndex && !FIndexName.isEmpty())
        return NameItems(FIndexName);
    // Index names are compared exactly, including case, and only among the definitions already
    // read. No match gives an empty list, which BuildTableSQL treats as no sort order.
    for (const TIndexDefinition &definition : FIndexDefs) {
        if (definition.Name == FIndexName)
            return NameItems(definition.Fields);
    }
    return {};
}

void TDLTable::UpdateIndexDefs()
{
    CheckDatabase();
    FIndexDefs.clear();
    Schema()->UpdateIndexDefs(FTableName, FIndexDefs);
    // The key is stored only after the schema was read, so a read that throws does not record the
    // new key. Initialize compares this key to decide whether the definitions can be used again.
    FIndexDefsReadFor = IndexDefsKey();
    FPrimaryIndexFields = PrimaryIndexFieldsOf(FIndexDefs);
}

QString TDLTable::IndexDefsKey() const
{
    // The table name and schema version together, kept apart by a line break. Either one changing
    // makes the key differ, so a schema change under the same table name also causes a new read.
    return FTableName + QLatin1Char('\n') + (Database() ? Database()->SchemaVersion() : QString());
}

QString TDLTable::PrimaryIndexFieldsOf(const TIndexDefinitions &definitions)
{
    QString fields;
    for (const TIndexDefinition &definition : definitions) {
        if (definition.Options & TIndexOption::ixPrimary)
            fields = definition.Fields; // the last primary one
    }
    return fields;
}

void TDLTable::GetIndexNames(QStringList &list)
{
    // Reads the definitions afresh and ignores the cache key. The names are added to whatever the
    // list already holds.
    UpdateIndexDefs();
    for (const TIndexDefinition &definition : FIndexDefs)
        list.append(definition.Name);
}

int TDLTable::IndexFieldCount() const
{
    return static_cast<int>(IndexFieldList().size());
}

TField *TDLTable::IndexFields(int index) const
{
    const QStringList names = IndexFieldList();
    if (index < 0 || index >= names.size())
        throw ECustomException(QStringLiteral("Index field missing"));
    return FieldByName(names[index]);
}

void TDLTable::SetIndexFields(int index, const TField *value)
{
    IndexFields(index)->SetAsVariant(value->AsVariant());
}

// --- Master changes --------------------------------------------------------------------------------

void TDLTable::MasterChanged()
{
    // Comes before Uninitialize, so that browse mode is checked while the state of the old master
    // row still holds.
    if (Active())
        CheckBrowseMode();
    Uninitialize();
    if (Active()) {
        // Another master row means other detail rows: nothing learned of the old ones holds.
        RowsMayHaveMoved();
        Refresh();
    }
}

void TDLTable::MasterDisabled()
{
    DataEvent(TDataEvent::dePropertyChange, 0);
    Uninitialize();
    if (Active()) {
        RowsMayHaveMoved();
        Refresh();
    }
}

// --- Opening and fields ----------------------------------------------------------------------------

bool TDLTable::FirstDefinitionIsRowID()
{
    // Looks only at the first definition; a row id column further down is not recognized here, and
    // the two callers then leave the definitions and fields alone.
    return FieldDefs().Count() > 0 && Schema() && Schema()->IsRowIDField(FTableName, FieldDefs()[0].Name);
}

void TDLTable::InternalInitFieldDefs()
{
    TDLSQLDataSet::InternalInitFieldDefs();
    if (!FirstDefinitionIsRowID())
        return;
    MarkFieldDefRequired(FieldDefs()[0].Name, !FShowRowID);
}

void TDLTable::AddMissingFields()
{
    TDLSQLDataSet::AddMissingFields();
    if (FieldCount() == 0 || !FirstDefinitionIsRowID())
        return;
    const QString name = FieldDefs()[0].Name;
    // A row id field that already exists is used as it is; otherwise one is inserted at position
    // 0, where its definition stands. Either way it becomes read-only, and its visibility follows
    // FShowRowID.
    TField *rowID = FindField(name);
    if (!rowID)
        rowID = InsertField(
            0, NewRowIDField(name, QuoteQualifiedName(FTableName) + QLatin1Char('.') + QuoteIdentifier(name)));
    rowID->SetReadOnly(true);
    rowID->SetVisible(FShowRowID);
}

void TDLTable::DoOnNewRecord()
{
    TDataSet *master = FMasterLink.DataSet();
    // The link fields take the master's current values by position before the base handling runs,
    // so the new row already belongs to the master row when that handling begins.
    if (FMasterLink.Active() && master && !FMasterFieldsList.isEmpty()) {
        for (int i = 0; i < FMasterFieldsList.size(); ++i)
            SetIndexFields(i, master->FieldByName(FMasterFieldsList[i]));
    }
    TDLSQLDataSet::DoOnNewRecord();
}

// Returns the linked fields of both sides, with the detail side taken from one index. If no index
// fits, the master list is filled and the detail list stays empty, so a caller must not assume
// equal lengths.
void TDLTable::GetDetailLinkFields(std::vector<TField *> &masterFields, std::vector<TField *> &detailFields)
{
    masterFields.clear();
    detailFields.clear();
    TDataSet *master = FMasterLink.DataSet();
    if (!master || FMasterLink.FieldNames().isEmpty())
        return;
    for (const QString &name : NameItems(FMasterLink.FieldNames()))
        masterFields.push_back(master->FieldByName(name));
    UpdateIndexDefs();
    const auto find = [this](const auto &matches) -> const TIndexDefinition * {
        const auto found = std::find_if(FIndexDefs.cbegin(), FIndexDefs.cend(), matches);
        return found == FIndexDefs.cend() ? nullptr : &*found;
    };
    const TIndexDefinition *detailIndex = nullptr;
    if (!FFieldsIndex && !FIndexName.isEmpty())
        detailIndex = find([this](const TIndexDefinition &definition) { return definition.Name == FIndexName; });
    if (!detailIndex && FFieldsIndex)
        detailIndex = find([this](const TIndexDefinition &definition) {
            // The lists must agree in names, case and order: A;B matches an index on A; B but not
            // one on B;A.
            return NameItems(definition.Fields) == NameItems(FIndexName);
        });
    // The primary index is the last resort, also when a named index or a matching field list was
    // not found.
    if (!detailIndex)
        detailIndex =
            find([](const TIndexDefinition &definition) { return bool(definition.Options & TIndexOption::ixPrimary); });
    if (!detailIndex)
        return;
    for (const QString &name : NameItems(detailIndex->Fields))
        detailFields.push_back(FieldByName(name));
}

void TDLTable::InternalOpen()
{
    TDLSQLDataSet::InternalOpen();
    // Read at each opening and kept in members; CreateTable writes both options into the statement
    // it builds.
    FIsWithoutRowID = Schema() && Schema()->IsWithoutRowID(FTableName);
    FIsStrict = Schema() && Schema()->IsStrict(FTableName);
}

void TDLTable::InternalClose()
{
    TDLSQLDataSet::InternalClose();
    // Dropping the state after the base has closed makes the next opening build its SELECT from
    // the settings of that time.
    Uninitialize();
}

// --- Dropping and emptying -------------------------------------------------------------------------

namespace {

/// The index columns of a definition: a column compares ignoring case when it is one of the
/// definition's case-insensitive fields and sorts descending when it is one of its descending
/// fields; the whole-index options apply to every column.
void AddIndexColumns(const TIndexDefinition &definition, TSQLNodeList<TIndexColumn> &columns)
{
    const QStringList caseInsensitive = NameItems(definition.CaseInsFields);
    const QStringList descending = NameItems(definition.DescFields);
    for (const QString &name : NameItems(definition.Fields)) {
        // A column named in both lists gets both options: with fields A;B, case-insensitive B and
        // descending B, the result is A plain and B with NOCASE and DESC.
        auto column = std::make_unique<TIndexColumn>();
        column->SetColumnName(name);
        if ((definition.Options & TIndexOption::ixCaseInsensitive) ||
            caseInsensitive.contains(name, Qt::CaseInsensitive))
            column->SetCollation(QStringLiteral("NOCASE"));
        if ((definition.Options & TIndexOption::ixDescending) || descending.contains(name, Qt::CaseInsensitive))
            column->SetOrderDir(QStringLiteral("DESC"));
        columns.Add(std::move(column));
    }
}

} // namespace

void TDLTable::CreateTable()
{
    CheckInactive();
    CheckDatabase();
    if (FieldDefs().IsEmpty())
        InitFieldDefsFromFields();
    const TObjectName name = SplitObjectName(FTableName);
    // A table name without a schema goes to main, and the same schema is used for the indexes
    // below.
    const QString schema = name.Schema.isEmpty() ? QStringLiteral("main") : DequoteIdentifier(name.Schema);
    const QString table = DequoteIdentifier(name.Name);
    TCreateTableStmt create;
    create.SetDatabaseName(schema);
    create.SetTableName(table);
    for (const TFieldDef &definition : FieldDefs()) {
        // These are the names under which SQLite offers its built-in row id. Such a definition
        // becomes a column only if the dataset has a field of that name; otherwise it would create
        // an ordinary column that hides the built-in one.
        const bool rowIDName = definition.Name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
                               definition.Name.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0 ||
                               definition.Name.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0;
        if (rowIDName && !FindField(definition.Name))
            continue;
        auto column = std::make_unique<TColumnDef>();
        column->SetColumnName(definition.Name);
        column->TypeName().Names() = QStringList{Database()->TypeMappings().DataTypeToSQLStr(definition.DataType)};
        if (definition.Size != 0)
            column->TypeName().SetSize(QString::number(definition.Size));
        if (definition.Precision != 0)
            column->TypeName().SetPrecision(QString::number(definition.Precision));
        if (const TSQLiteFieldDef *sqliteDefinition = SQLiteFieldDef(definition.Name);
            sqliteDefinition && sqliteDefinition->Scale > 0)
            column->TypeName().SetScale(QString::number(sqliteDefinition->Scale));
        if (definition.Required)
            column->SetNotNull(true);
        create.ColumnDefs().Add(std::move(column));
    }
    // The primary index becomes the PRIMARY KEY inside CREATE TABLE, and only the first one found
    // is used. The loop below skips primary definitions, so none is created a second time as a
    // plain index.
    for (const TIndexDefinition &definition : FIndexDefs) {
        if (definition.Options & TIndexOption::ixPrimary) {
            create.SetPrimaryKeyConstraintName(definition.Name);
            AddIndexColumns(definition, create.PrimaryKeyColumns());
            break;
        }
    }
    create.SetWithoutRowid(FIsWithoutRowID);
    create.SetStrict(FIsStrict);
    // The table's statement comes first in the script, because the index statements after it need
    // the table to exist.
    QString script = create.Text() + QLatin1Char(';');
    for (const TIndexDefinition &definition : FIndexDefs) {
        if (definition.Options & TIndexOption::ixPrimary)
            continue;
        TCreateIndexStmt index;
        index.SetDatabaseName(schema);
        index.SetTableName(table);
        index.SetIndexName(definition.Name);
        index.SetUnique(bool(definition.Options & TIndexOption::ixUnique));
        AddIndexColumns(definition, index.Columns());
        script += index.Text() + QLatin1Char(';');
    }
    Database()->Execute(script);
    // The SELECT and then the field definitions are built again, so that both describe the table
    // as it was created.
    Initialize();
    InternalInitFieldDefs();
}

void TDLTable::DeleteTable()
{
    CheckInactive();
    CheckDatabase();
    Database()->Execute(QStringLiteral("DROP TABLE ") + QuoteQualifiedName(FTableName));
}

void TDLTable::EmptyTable()
{
    // Remembered before closing, because only a table that was open is opened again and reports
    // the change.
    const bool wasOpen = Active();
    if (wasOpen) {
        CheckBrowseMode();
        Close();
    }
    CheckDatabase();
    // Deletes every row of the table: the master link, filter, limit and offset of this dataset do
    // not narrow it.
    Database()->Execute(QStringLiteral("DELETE FROM ") + QuoteQualifiedName(FTableName));
    if (wasOpen) {
        Open();
        DataEvent(TDataEvent::deDataSetChange, 0);
    }
}

} // namespace Tallowin
