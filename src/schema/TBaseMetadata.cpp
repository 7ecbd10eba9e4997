/*
 * Holds the tables and views of one database and answers lookups and totals by walking those
 * lists. A refresh runs from RefreshSchema through the virtual RefreshAll to the loaders, which
 * collect their errors in one string list that is turned into a single exception at the end. The
 * loaders and DDL getters here are neutral defaults for an engine's model to override. The user
 * and system lists hold plain pointers into the table list, so they must let go of a table before
 * it is freed.
 */
#include "schema/TBaseMetadata.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"

namespace Tallowin {

namespace {

// The name completed with "main" when it has no schema, each part quoted only where needed.
QString LookupName(const QString &name)
{
    return QualifyWithMainSchema(name);
}

} // namespace

TBaseMetadata::TBaseMetadata(QObject *parent)
    : QObject(parent), FTables(std::make_unique<TBaseTableInfoList>()),
      FUserTables(std::make_unique<TBaseTableInfoList>(false)),
      FSystemTables(std::make_unique<TSystemTableInfoList>(false)), FViews(std::make_unique<TBaseViewInfoList>())
{
    // Only the two owning lists are observed; sorting a table into the user or system list is no
    // change of owner.
    FTables->AddObserver(this, &TBaseMetadata::ItemsChanged);
    FViews->AddObserver(this, &TBaseMetadata::ItemsChanged);
}

TBaseMetadata::~TBaseMetadata()
{
    FTables->RemoveObserver(this, &TBaseMetadata::ItemsChanged);
    FViews->RemoveObserver(this, &TBaseMetadata::ItemsChanged);
    // The derived lists refer to the tables: they go first.
    FUserTables.reset();
    FSystemTables.reset();
}

int TBaseMetadata::IndexCount() const
{
    int count = 0;
    for (const TBaseTableInfo *table : *FTables)
        count += table->Indexes()->Count();
    return count;
}

int TBaseMetadata::TriggerCount() const
{
    int count = 0;
    for (const TBaseTableInfo *table : *FTables)
        count += table->Triggers()->Count();
    return count;
}

TBaseTableInfo *TBaseMetadata::FindTable(const QString &tableName) const
{
    // Both sides are completed the same way, so "orders" finds "main.Orders" but not
    // "temp.orders", which keeps its own schema.
    const QString wanted = LookupName(tableName);
    for (TBaseTableInfo *table : *FTables)
        if (SameObjectName(LookupName(table->TableName()), wanted))
            return table;
    return nullptr;
}

TBaseViewInfo *TBaseMetadata::FindView(const QString &viewName) const
{
    const QString wanted = LookupName(viewName);
    for (TBaseViewInfo *view : *FViews)
        if (SameObjectName(LookupName(view->ViewName()), wanted))
            return view;
    return nullptr;
}

TMetadataBaseItem *TBaseMetadata::FindObject(const QString &objectName) const
{
    // Tables are searched first, so a table hides a view of the same name.
    if (TBaseTableInfo *table = FindTable(objectName))
        return table;
    return FindView(objectName);
}

void TBaseMetadata::RemoveTable(TBaseTableInfo *table)
{
    // Both derived lists release the pointer first, since Remove frees the table and would leave
    // it dangling there.
    FUserTables->Extract(table);
    FSystemTables->Extract(table);
    FTables->Remove(table);
}

void TBaseMetadata::SplitTables()
{
    // Emptied first, otherwise a second call would list each table twice. The tables survive this
    // because these lists do not own them.
    FUserTables->Clear();
    FSystemTables->Clear();
    for (TBaseTableInfo *table : *FTables) {
        if (table->IsSystemTable())
            FSystemTables->Add(table);
        else
            FUserTables->Add(table);
    }
}

void TBaseMetadata::RefreshTables(QStringList &errors)
{
    Q_UNUSED(errors);
}

void TBaseMetadata::RefreshViews(QStringList &errors)
{
    Q_UNUSED(errors);
}

void TBaseMetadata::GetTableNames(QStringList &names, bool systemTables) const
{
    // The caller's list stays as it was, whereas the trigger name getters below empty theirs.
    Q_UNUSED(names);
    Q_UNUSED(systemTables);
}

void TBaseMetadata::GetViewNames(QStringList &names) const
{
    Q_UNUSED(names);
}

QString TBaseMetadata::GetTableDDL(const QString &fullName) const
{
    Q_UNUSED(fullName);
    return QString();
}

QString TBaseMetadata::GetViewDDL(const QString &fullName) const
{
    Q_UNUSED(fullName);
    return QString();
}

QString TBaseMetadata::GetObjectDDL(const QString &ownerName, const QString &objectName) const
{
    Q_UNUSED(ownerName);
    Q_UNUSED(objectName);
    return QString();
}

QString TBaseMetadata::GetTriggerDDL(const QString &ownerName, const QString &objectName, bool isTemporary) const
{
    Q_UNUSED(ownerName);
    Q_UNUSED(objectName);
    Q_UNUSED(isTemporary);
    return QString();
}

void TBaseMetadata::GetTriggerNames(const QString &tableName, QStringList &triggerNames) const
{
    Q_UNUSED(tableName);
    // Emptied so that names from an earlier call are not taken for this table's triggers.
    triggerNames.clear();
}

void TBaseMetadata::GetTemporaryTriggerNames(const QString &tableName, QStringList &triggerNames) const
{
    Q_UNUSED(tableName);
    triggerNames.clear();
}

bool TBaseMetadata::IsSystemTable(const QString &tableName) const
{
    Q_UNUSED(tableName);
    return false;
}

bool TBaseMetadata::IsTemporaryTable(const QString &tableName) const
{
    Q_UNUSED(tableName);
    return false;
}

bool TBaseMetadata::IsTemporaryView(const QString &viewName) const
{
    Q_UNUSED(viewName);
    return false;
}

std::unique_ptr<TBaseFieldInfo> TBaseMetadata::CreateFieldInfo() const
{
    return std::make_unique<TBaseFieldInfo>();
}

void TBaseMetadata::RefreshAll(QStringList &errors)
{
    RefreshTables(errors);
    // Must follow the table load, because the split sorts whatever the table list holds at that
    // moment. It also runs when loading reported errors, so the tables that did load are still
    // sorted.
    SplitTables();
    RefreshViews(errors);
}

void TBaseMetadata::Clear()
{
    // The derived lists go before the table list, whose clearing frees the tables they point to.
    FUserTables->Clear();
    FSystemTables->Clear();
    FTables->Clear();
    FViews->Clear();
    FIgnoreRefreshErrors = true;
    FIncludeSystemTables = false;
}

void TBaseMetadata::Refresh()
{
    RefreshSchema();
}

void TBaseMetadata::RefreshSchema()
{
    QStringList errors;
    // Every loader has finished before anything is thrown, so one failing object does not keep the
    // others from loading.
    RefreshAll(errors);
    if (errors.isEmpty())
        return;
    QString message = QStringLiteral("The following errors were encountered while refreshing schema: \r\n\r\n");
    // Each error ends with its own line break, so errors "a" and "b" add "a", CRLF, "b", CRLF
    // after the heading.
    for (const QString &error : std::as_const(errors))
        message += error + QStringLiteral("\r\n");
    throw ECustomException(message);
}

void TBaseMetadata::ItemsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    // Serves tables and views alike, as only the item and the action matter for ownership.
    FollowOwnerOf(item, action, this);
}

} // namespace Tallowin
