#include "datasets/TDLTable.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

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
    FMasterLink.OnMasterChange = nullptr;
    FMasterLink.OnMasterDisable = nullptr;
    FMasterLink.SetDataSource(nullptr);
}

void TDLTable::SetTableName(const QString &value)
{
    CheckInactive();
    FTableName = value;
    Uninitialize();
    StoreSQLStr(QString());
    FIndexName.clear();
    FFieldsIndex = false;
    FDescFields.clear();
}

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
    if (value && IsLinkedTo(value))
        throw ECustomException(QStringLiteral("Circular reference"));
    if (value != FMasterLink.DataSource())
        DataEvent(TDataEvent::dePropertyChange, 0);
    FMasterLink.SetDataSource(value);
}

bool TDLTable::Exists()
{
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
    FDetailFieldsList = NameItems(FFieldsIndex ? FIndexName : FPrimaryIndexFields);
    BuildTableSQL();
    TDLSQLDataSet::Initialize();
}

QString TDLTable::MasterDetailCondition()
{
    FMasterParams.Clear();
    TDataSet *master = FMasterLink.DataSet();
    if (!master || !master->Active() || FMasterFieldsList.isEmpty())
        return QString();
    QString where;
    for (int i = 0; i < FMasterFieldsList.size(); ++i) {
        if (i >= FDetailFieldsList.size())
            throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(i));
        where += i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        TField *masterField = master->FieldByName(FMasterFieldsList[i]);
        const QString detail = QuoteIdentifier(FDetailFieldsList[i]);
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

void TDLTable::BuildTableSQL()
{
    QStringList rowIDs;
    if (Schema())
        Schema()->GetRowIDFields(FTableName, rowIDs);
    QStringList columns;
    for (const auto &field : Fields()) {
        if (field->FieldKind() != TFieldKind::fkData || rowIDs.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        columns.append(field->FieldName());
    }
    const QString base = Schema() ? Schema()->GetSelectSQL(FTableName, columns)
                                  : QStringLiteral("select * from ") + QuoteQualifiedName(FTableName);
    const QString where = MasterDetailCondition();
    QString order;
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
    if (FLimit >= 0 || FOffset > 0)
        range = QStringLiteral("\r\n") + QStringLiteral(" LIMIT %1, %2 ").arg(FOffset).arg(FLimit);
    const QString sql = base + where + order + range;
    StoreSQLStr(sql);
    SetCurrentSQL(sql);
}

const TParams *TDLTable::GetPagerParams()
{
    return FMasterParams.Count() > 0 ? &FMasterParams : nullptr;
}

// --- Indexes ---------------------------------------------------------------------------------------

QStringList TDLTable::IndexFieldList() const
{
    if (FFieldsIndex && !FIndexName.isEmpty())
        return NameItems(FIndexName);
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
    FPrimaryIndexFields.clear();
    for (const TIndexDefinition &definition : FIndexDefs) {
        if (definition.Options & TIndexOption::ixPrimary)
            FPrimaryIndexFields = definition.Fields;
    }
}

void TDLTable::GetIndexNames(QStringList &list)
{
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

// --- Master changes --------------------------------------------------------------------------------

void TDLTable::MasterChanged()
{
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
    return FieldDefs().Count() > 0 && Schema() && Schema()->IsRowIDField(FTableName, FieldDefs()[0].Name);
}

void TDLTable::AddMissingFields()
{
    TDLSQLDataSet::AddMissingFields();
    if (FieldCount() > 0 && FirstDefinitionIsRowID()) {
        if (TField *rowID = FindField(FieldDefs()[0].Name)) {
            rowID->SetReadOnly(true);
            rowID->SetVisible(FShowRowID);
        }
    }
}

void TDLTable::InternalOpen()
{
    TDLSQLDataSet::InternalOpen();
    FIsWithoutRowID = Schema() && Schema()->IsWithoutRowID(FTableName);
    FIsStrict = Schema() && Schema()->IsStrict(FTableName);
}

void TDLTable::InternalClose()
{
    TDLSQLDataSet::InternalClose();
    Uninitialize();
}

// --- Dropping and emptying -------------------------------------------------------------------------

namespace {

/// The index columns of a definition. An index's case-insensitive and descending options apply
/// to each of its columns.
void AddIndexColumns(const TIndexDefinition &definition, TSQLNodeList<TIndexColumn> &columns)
{
    for (const QString &name : NameItems(definition.Fields)) {
        auto column = std::make_unique<TIndexColumn>();
        column->SetColumnName(name);
        if (definition.Options & TIndexOption::ixCaseInsensitive)
            column->SetCollation(QStringLiteral("NOCASE"));
        if (definition.Options & TIndexOption::ixDescending)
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
    const QString schema = name.Schema.isEmpty() ? QStringLiteral("main") : DequoteIdentifier(name.Schema);
    const QString table = DequoteIdentifier(name.Name);
    TCreateTableStmt create;
    create.SetDatabaseName(schema);
    create.SetTableName(table);
    for (const TFieldDef &definition : FieldDefs()) {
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
        if (definition.Required)
            column->SetNotNull(true);
        create.ColumnDefs().Add(std::move(column));
    }
    for (const TIndexDefinition &definition : FIndexDefs) {
        if (definition.Options & TIndexOption::ixPrimary) {
            create.SetPrimaryKeyConstraintName(definition.Name);
            AddIndexColumns(definition, create.PrimaryKeyColumns());
            break;
        }
    }
    create.SetWithoutRowid(FIsWithoutRowID);
    create.SetStrict(FIsStrict);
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
    const bool wasOpen = Active();
    if (wasOpen) {
        CheckBrowseMode();
        Close();
    }
    CheckDatabase();
    Database()->Execute(QStringLiteral("DELETE FROM ") + QuoteQualifiedName(FTableName));
    if (wasOpen) {
        Open();
        DataEvent(TDataEvent::deDataSetChange, 0);
    }
}

} // namespace Tallowin
