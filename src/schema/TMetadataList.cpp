/*
 * Keeps the open databases as pairs of a connection in FDatabases and a model in the list itself,
 * and tracks which item, owning object and database are selected. OpenDatabase builds a pair and
 * hooks its events; closing frees the model before the connection it uses. The three selection
 * setters call one another until item, object and database agree. Around a refresh, the selected
 * item's name and JSON are saved beforehand and used afterwards to select it again.
 */
#include "schema/TMetadataList.h"

#include "foundation/JSONSerialization.h"
#include "foundation/TUpdateScope.h"
#include "schema/IMetadataListSettings.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QScopeGuard>

#include <algorithm>

namespace Tallowin {

namespace {

// Holds the pointer behind Instance(). The constructor overwrites it, so the latest list built is
// the one found.
TMetadataList *&InstanceSlot()
{
    static TMetadataList *instance = nullptr;
    return instance;
}

/// The path by which this file system knows the file: symbolic links and "." steps resolved
/// where the file exists, else the absolute clean path.
QString CanonicalPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // An empty canonical path is how QFileInfo reports a file that does not exist, such as a
    // database about to be created.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// These are the objects at which OwnerObjectOf stops climbing; a field or an index belongs to one
// of them instead.
bool IsSchemaObject(const QObject *object)
{
    return dynamic_cast<const TBaseTableInfo *>(object) || dynamic_cast<const TBaseViewInfo *>(object) ||
           dynamic_cast<const TSQLiteVirtualTableInfo *>(object);
}

} // namespace

TMetadataList::TMetadataList(TSQLite3Driver *driver, IMetadataListSettings *settings, QObject *parent)
    : TQeltObjectList<TDLSQLiteMetadata>(parent), FDriver(driver), FSettings(settings),
      FNotifier(std::make_unique<TNotifyPropertyChanged>())
{
    InstanceSlot() = this;
    // The open connections follow the settings' type mappings.
    if (FSettings)
        FSettings->SetOnTypeMappingsChanged([this] {
            // The callback captures this list, so the destructor has to replace it with an empty
            // one.
            for (const auto &database : FDatabases)
                FSettings->ApplyTypeMappings(*database);
        });
}

TMetadataList::~TMetadataList()
{
    // From here on the selection setters change fields without announcing anything.
    FDestroying = true;
    if (FSettings)
        FSettings->SetOnTypeMappingsChanged({});
    // Otherwise the death of the current item would still reach ObjectDestroyed.
    QObject::disconnect(FCurrentItemDestroyed);
    // A list built later may have taken the slot, and its entry must survive.
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
    FLayouts.clear();
    // The models are freed later, by the base class, so each lets go of its connection before
    // FDatabases frees it.
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetDatabase(nullptr);
    FDatabases.clear();
}

TMetadataList *TMetadataList::Instance()
{
    return InstanceSlot();
}

// --- opening and closing ---------------------------------------------------------------------

TDLSQLiteMetadata *TMetadataList::OpenDatabase(const QString &fileName, const QString &alias, bool openReadOnly,
                                               const QByteArray &encryptionKey, QStringList &failures)
{
    // A file that is already open skips the whole block: alias, key and read-only flag are then
    // ignored and its model just becomes current.
    TDLSQLiteMetadata *metadata = GetMetadata(fileName);
    if (!metadata) {
        auto database = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, FDriver);
        // The plain pointer stays usable after the unique_ptr has been moved into FDatabases.
        TDLSQLiteDatabase *connection = database.get();
        // A database that does not open is taken out of the list again.
        TClosingScope undo([&] {
            if (!connection->Connected()) {
                // Once the model is in the list both halves are removed together. Before that only
                // the connection can be in FDatabases, and if it is not there yet, nothing is
                // erased and the local unique_ptr frees it.
                if (metadata && IndexOf(metadata) >= 0)
                    RemoveDatabase(metadata);
                else
                    std::erase_if(FDatabases, [connection](const auto &owned) { return owned.get() == connection; });
            }
        });
        connection->SetFileName(fileName);
        connection->SetAliasName(alias);
        // The file name, key, collation flag and type mappings are all set before
        // SetConnected(true) below.
        if (!encryptionKey.isEmpty())
            connection->SetEncryptionKeys(QStringLiteral("main"), encryptionKey);
        connection->SetAutoInstallGenericCollations(FSettings && FSettings->AutoInstallGenericCollations());
        if (FSettings)
            FSettings->ApplyTypeMappings(*connection);
        auto model = std::make_unique<TDLSQLiteMetadata>();
        model->AfterRefresh = [this](QObject *sender) { MetadataAfterRefresh(sender); };
        model->BeforeRefresh = [this](QObject *sender) { MetadataBeforeRefresh(sender); };
        model->OnRenameAlias = [this](QObject *sender) { MetadataRenameAlias(sender); };
        // The connection must be set before Add: the qnAdded branch of NotifyObservers hooks
        // AfterExecute only on a model that already has one.
        model->SetDatabase(connection);
        metadata = model.get();
        FDatabases.push_back(std::move(database));
        Add(std::move(model));
        connection->SetOpenReadOnly(openReadOnly);
        connection->SetConnected(true);
        if (FSettings)
            FSettings->ApplyExtensionProfiles(*connection, failures);
        AlphaSort();
        // Passing the list itself as the item means that no single model was added or removed, so
        // the handlers stay untouched.
        NotifyObservers(this, TQeltCollectionNotification::qnListModified);
        undo.Dismiss();
    }
    SetCurrentMetadata(metadata);
    return metadata;
}

// Frees the model and then its connection. The metadata must be in the list, and its pointer is
// dead after Delete, which is why the connection is read first. The current database is reset
// without an announcement; callers choose the next selection.
void TMetadataList::RemoveDatabase(TDLSQLiteMetadata *metadata)
{
    TDLSQLiteDatabase *connection = metadata->Database();
    if (FCurrentMetadata == metadata)
        FCurrentMetadata = nullptr;
    Delete(IndexOf(metadata));
    std::erase_if(FDatabases, [connection](const auto &owned) { return owned.get() == connection; });
}

void TMetadataList::CloseCurrentDatabase()
{
    // The position is taken before the removal, because it decides which neighbour is selected
    // next.
    const int index = FCurrentMetadata ? IndexOf(FCurrentMetadata) : -1;
    if (index < 0)
        return;
    RemoveDatabase(FCurrentMetadata);
    // An empty list must leave here, since std::clamp needs an upper bound that is not below the
    // lower one.
    if (Count() == 0) {
        SetCurrentItem(nullptr);
        return;
    }
    // Selects the database before the closed one, or the new first. With three open, closing index
    // 2 selects 1, and closing index 0 clamps -1 to 0, the one that followed it.
    SetCurrentItem(Items(std::clamp(index - 1, 0, Count() - 1)));
}

void TMetadataList::CloseAllDatabases()
{
    // Deselecting comes first, so that no selection pointer refers to a model while Clear frees
    // it.
    SetCurrentItem(nullptr);
    // SetCurrentItem returns at once when no item was current, so these two are reset directly as
    // well.
    FCurrentMetadata = nullptr;
    FCurrentObject = nullptr;
    Clear();
    // The connections go last, because NotifyObservers still reaches them through a leaving model.
    FDatabases.clear();
}

// --- lookups ---------------------------------------------------------------------------------

TDLSQLiteMetadata *TMetadataList::GetMetadata(const QString &fileName) const
{
    // Every in-memory database is a database of its own.
    if (fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0)
        return nullptr;
    const QString wanted = CanonicalPath(fileName);
    for (int i = 0; i < Count(); ++i) {
        const TDLSQLiteDatabase *connection = Items(i)->Database();
        // A model without a connection has no file to compare and is passed over.
        if (connection && CanonicalPath(connection->FileName()) == wanted)
            return Items(i);
    }
    return nullptr;
}

TDLSQLiteMetadata *TMetadataList::FindAliasByFileName(const QString &fileName) const
{
    return GetMetadata(fileName);
}

// Letter case is ignored, and if two databases share an alias the first in list order is returned.
TDLSQLiteMetadata *TMetadataList::FindAlias(const QString &alias) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->AliasName().compare(alias, Qt::CaseInsensitive) == 0)
            return Items(i);
    }
    return nullptr;
}

TDLSQLiteDatabase *TMetadataList::DatabaseOf(const TDLSQLiteMetadata &metadata) const
{
    return metadata.Database();
}

void TMetadataList::SelectItem(const QString &aliasName, const QString &itemName)
{
    // An unknown alias or item name leaves the selection as it was.
    if (TDLSQLiteMetadata *metadata = FindAlias(aliasName)) {
        if (TMetadataBaseItem *item = metadata->FindObject(itemName))
            SetCurrentItem(item);
    }
}

void TMetadataList::GetCurrentItemName(QString &aliasName, QString &itemName) const
{
    // Cleared first, so the caller gets either both names or two empty strings.
    aliasName.clear();
    itemName.clear();
    const auto *item = dynamic_cast<const TMetadataBaseItem *>(FCurrentObject);
    if (!FCurrentMetadata || !item)
        return;
    aliasName = FCurrentMetadata->AliasName();
    itemName = item->Name();
}

void TMetadataList::AlphaSort()
{
    // Without settings, or with sorting off, the order stays as it is and observers are not told.
    if (!FSettings || !FSettings->SortDatabases())
        return;
    Sort([](const QObject *a, const QObject *b) {
        return static_cast<const TDLSQLiteMetadata *>(a)->AliasName().compare(
                   static_cast<const TDLSQLiteMetadata *>(b)->AliasName(), Qt::CaseInsensitive) < 0;
    });
    NotifyObservers(this, TQeltCollectionNotification::qnListModified);
}

// --- list notification -----------------------------------------------------------------------

void TMetadataList::NotifyObservers(QObject *item, TQeltCollectionNotification action)
{
    // Null when the item is the list itself, as with qnListModified; the call is then only passed
    // on to the base class.
    auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item);
    const bool leaving =
        action == TQeltCollectionNotification::qnRemoved || action == TQeltCollectionNotification::qnExtracted;
    if (metadata && leaving) {
        // Both entries of the alias are dropped, so a database opened later under the same alias
        // does not inherit them. The model must still be alive here, as its alias is read.
        FLayouts.remove(metadata->AliasName());
        FLayouts.remove(DiagramLayoutKey(metadata->AliasName()));
    }
    TQeltObjectList<TDLSQLiteMetadata>::NotifyObservers(item, action);
    if (!metadata)
        return;
    if (leaving) {
        // An extracted model can outlive its place in the list, and these handlers capture the
        // list, so they are taken off after the observers have been told.
        if (TDLSQLiteDatabase *connection = metadata->Database())
            connection->AfterExecute = nullptr;
        metadata->OnChange = nullptr;
    } else if (action == TQeltCollectionNotification::qnAdded) {
        if (TDLSQLiteDatabase *connection = metadata->Database()) {
            // The function-valued handler runs first, then the published event of the same name;
            // OnChange below keeps the same order.
            connection->AfterExecute = [this](TDLSQLiteDatabase *sender, const QString &sql) {
                if (AfterExecute)
                    AfterExecute(sender, sql);
                FAfterExecute(sender, sql);
            };
        }
        metadata->OnChange = [this](QObject *sender) {
            if (OnChange)
                OnChange(sender);
            FOnChange(sender);
        };
    }
}

// --- refresh and applying designs ------------------------------------------------------------

QString TMetadataList::ItemJSON(QObject *item) const
{
    // No item gives an empty string, which is also what the snapshot holds when nothing was
    // selected.
    if (!item)
        return {};
    return FSettings ? FSettings->ObjectToJSONString(item) : ObjectToJSONString(item);
}

void TMetadataList::MetadataBeforeRefresh(QObject *)
{
    // A name left by EditorAfterApplyChanges wins over the current object's, so an object that was
    // just created or renamed can be selected after the refresh.
    if (FSavedItemName.isEmpty()) {
        if (const auto *item = dynamic_cast<const TMetadataBaseItem *>(FCurrentObject))
            FSavedItemName = item->Name();
    }
    // Taken while the old content is still there; MetadataAfterRefresh compares against it.
    FCurrentItemJson = ItemJSON(FCurrentItem);
}

// Selects the saved object again after a reload. The selection is touched only if the model was
// modified or holds no tables, virtual tables or views, but the AfterRefresh events are raised in
// either case.
void TMetadataList::MetadataAfterRefresh(QObject *sender)
{
    auto *metadata = qobject_cast<TDLSQLiteMetadata *>(sender);
    if (!metadata)
        return;
    const bool hasObjects =
        metadata->Tables()->Count() > 0 || metadata->VirtualTables()->Count() > 0 || metadata->Views()->Count() > 0;
    if (metadata->Modified() || !hasObjects) {
        NotifyObservers(metadata, TQeltCollectionNotification::qnModified);
        // The database itself is selected when no name was saved or the object is gone.
        QObject *target = metadata;
        if (!FSavedItemName.isEmpty()) {
            if (TMetadataBaseItem *found = metadata->FindObject(FSavedItemName))
                target = found;
        }
        if (OnBeginUIUpdate)
            OnBeginUIUpdate(this);
        // The same object may have been reloaded in place with new content. SetCurrentItem ignores
        // an unchanged pointer, so the selection goes through null to make the next call announce
        // it.
        if (target == FCurrentItem && ItemJSON(target) != FCurrentItemJson)
            SetCurrentItem(nullptr);
        SetCurrentItem(target);
        if (OnEndUIUpdate)
            OnEndUIUpdate(this);
    }
    if (AfterRefresh)
        AfterRefresh(metadata);
    FAfterRefresh(metadata);
    // Emptied so that the next refresh saves the name of whatever is selected then.
    FSavedItemName.clear();
}

void TMetadataList::MetadataRenameAlias(QObject *)
{
    AlphaSort();
    // AlphaSort says nothing when sorting is off, and the new alias has to be announced then too.
    NotifyObservers(this, TQeltCollectionNotification::qnListModified);
}

// Opens an update that EditorAfterApplyChanges closes. Both act on the database current at the
// time of the call, so the current database must not change between them.
void TMetadataList::EditorBeforeApplyChanges(QObject *, QObject *, QObject *)
{
    FApplyingChanges = true;
    if (FCurrentMetadata)
        FCurrentMetadata->BeginUpdate();
}

// Saves the name of the edited object before EndUpdate, so that a refresh started there finds it
// in FSavedItemName.
void TMetadataList::EditorAfterApplyChanges(QObject *, QObject *, QObject *target)
{
    if (const auto *item = dynamic_cast<const TMetadataBaseItem *>(target)) {
        TObjectName name = SplitObjectName(item->Name());
        const auto *table = dynamic_cast<const TBaseTableInfo *>(target);
        const auto *view = dynamic_cast<const TBaseViewInfo *>(target);
        // A temporary object is looked up in the temp schema whatever its name said: a temporary
        // table T1 is saved with schema temp and name T1.
        if ((table && table->IsTemporary()) || (view && view->IsTemporary()))
            name.Schema = QStringLiteral("temp");
        FSavedItemName = QuoteObjectNameIfNeeded(name.Schema, name.Name);
    } else {
        FSavedItemName.clear();
    }
    // The flag drops only after EndUpdate has returned or thrown, so ApplyingChanges() is still
    // true during that call.
    const auto applied = qScopeGuard([this] { FApplyingChanges = false; });
    if (FCurrentMetadata)
        FCurrentMetadata->EndUpdate();
}

// --- the current selection -------------------------------------------------------------------

void TMetadataList::SetCurrentItem(QObject *value)
{
    if (value == FCurrentItem)
        return;
    // Only the current item is watched, so the old connection goes before the new one is made.
    QObject::disconnect(FCurrentItemDestroyed);
    FCurrentItem = value;
    if (value)
        FCurrentItemDestroyed =
            connect(value, &QObject::destroyed, this, [this](QObject *object) { ObjectDestroyed(object); });
    SetCurrentObject(OwnerObjectOf(value));
    if (!FDestroying)
        FNotifier->NotifyPropertyChanged(this, QStringLiteral("CurrentItem"));
}

void TMetadataList::ObjectDestroyed(QObject *object)
{
    // The destroyed signal comes from the QObject destructor, when the derived parts are gone, so
    // the pointer may be compared but not cast or read.
    if (object != FCurrentItem)
        return;
    FCurrentItem = nullptr;
    if (FCurrentObject == object)
        FCurrentObject = nullptr;
    // The current database stays selected unless it is the dying object itself;
    // SetCurrentItem(nullptr) would have cleared it too.
    if (FCurrentMetadata == object)
        FCurrentMetadata = nullptr;
    if (!FDestroying)
        FNotifier->NotifyPropertyChanged(this, QStringLiteral("CurrentItem"));
}

void TMetadataList::SetCurrentObject(QObject *value)
{
    const bool changed = value != FCurrentObject;
    FCurrentObject = value;
    if (changed && !FDestroying)
        FNotifier->NotifyPropertyChanged(this, QStringLiteral("CurrentObject"));
    TDLSQLiteMetadata *metadata = MetadataOf(FCurrentObject);
    // Without an owning object the item itself decides: a selected database yields itself through
    // MetadataOf.
    SetCurrentMetadata(metadata ? metadata : MetadataOf(FCurrentItem));
}

void TMetadataList::SetCurrentMetadata(TDLSQLiteMetadata *value)
{
    if (value == FCurrentMetadata)
        return;
    FCurrentMetadata = value;
    // The item follows only if it lies in another database. This check ends the mutual calls: when
    // SetCurrentItem started the chain, the item already belongs to value.
    if (MetadataOf(FCurrentItem) != value)
        SetCurrentItem(value);
    if (!FDestroying)
        FNotifier->NotifyPropertyChanged(this, QStringLiteral("CurrentMetadata"));
}

// Finds the table, view or virtual table an item belongs to. Such an object is its own owner, and
// other schema items climb through Owner(). Anything else is taken for one of the models' lists
// and searched for by address; null means that nothing matched.
QObject *TMetadataList::OwnerObjectOf(QObject *item) const
{
    if (!item)
        return nullptr;
    if (IsSchemaObject(item))
        return item;
    if (auto *schemaItem = dynamic_cast<TCloneableItem *>(item))
        return OwnerObjectOf(schemaItem->Owner());
    QObject *found = nullptr;
    for (int m = 0; m < Count(); ++m) {
        TDLSQLiteMetadata *metadata = Items(m);
        for (int t = 0; t < metadata->Tables()->Count(); ++t) {
            TBaseTableInfo *table = metadata->Tables()->Items(t);
            auto *sqliteTable = dynamic_cast<TSQLiteTableInfo *>(table);
            if (item == table->Fields() || item == table->Indexes() || item == table->Triggers() ||
                (sqliteTable && item == sqliteTable->ForeignKeys()))
                found = table;
        }
        for (int v = 0; v < metadata->Views()->Count(); ++v) {
            TBaseViewInfo *view = metadata->Views()->Items(v);
            auto *sqliteView = dynamic_cast<TSQLiteViewInfo *>(view);
            if (item == view->Fields() || (sqliteView && item == sqliteView->Triggers()))
                found = view;
        }
        // The same test serves a model and its attached databases, which both offer the ISQLiteDB
        // getters.
        const auto isListOf = [item](const ISQLiteDB &db) {
            return item == db.GetTables() || item == db.GetUserTables() || item == db.GetViews() ||
                   item == db.GetVirtualTables() || item == db.GetSystemTables() || item == db.GetShadowTables();
        };
        if (isListOf(*metadata))
            found = metadata;
        for (int a = 0; a < metadata->AttachedDatabases()->Count(); ++a) {
            // A list of an attached database counts as belonging to the model it is attached to.
            if (isListOf(*metadata->AttachedDatabases()->Items(a)))
                found = metadata;
        }
    }
    return found;
}

// Climbs from any object to its database. A schema item goes up through Owner(), while a list
// first jumps to its owner: the Indexes list of a table leads to that table, and the climb goes on
// from there.
TDLSQLiteMetadata *TMetadataList::MetadataOf(QObject *object) const
{
    if (!object)
        return nullptr;
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(object))
        return metadata;
    if (auto *schemaItem = dynamic_cast<TCloneableItem *>(object))
        return MetadataOf(schemaItem->Owner());
    QObject *owner = OwnerObjectOf(object);
    // An object that is its own owner would recurse without end, so it yields null.
    return owner && owner != object ? MetadataOf(owner) : nullptr;
}

// --- layout cache ----------------------------------------------------------------------------

QString TMetadataList::GetLayout(const QString &alias) const
{
    // The alias must match exactly, letter case included, unlike in FindAlias; an unknown one
    // gives an empty string.
    return FLayouts.value(alias);
}

void TMetadataList::SetLayout(const QString &alias, const QString &value)
{
    FLayouts.insert(alias, value);
}

QString TMetadataList::DiagramLayoutKey(const QString &alias)
{
    // The control character keeps the key apart from ordinary aliases: db gives db, U+0001,
    // erdiagram, which differs from the key of an alias dberdiagram.
    return alias + QChar(1) + QStringLiteral("erdiagram");
}

TLayoutCacheServiceFactory::TLayoutCacheServiceFactory()
    : TServiceFactoryFor<TMetadataList, ILayoutCache>([]() -> std::shared_ptr<TMetadataList> {
          // The list belongs to the main view model: the service refers to it without owning it.
          TMetadataList *instance = TMetadataList::Instance();
          // Aliasing an empty shared_ptr gives a pointer without a reference count: releasing it
          // frees nothing, and holding it does not keep the list alive.
          return instance ? std::shared_ptr<TMetadataList>(std::shared_ptr<void>(), instance) : nullptr;
      })
{}

// May run before a list exists, because the instance is looked up when the factory's function is
// called, not here.
void RegisterLayoutCacheService()
{
    RegisterServiceFactory(std::make_shared<const TLayoutCacheServiceFactory>());
}

} // namespace Tallowin
