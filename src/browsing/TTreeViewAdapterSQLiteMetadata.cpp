/*
 * Presents the open SQLite databases as a tree: it answers how many children a node has, which
 * child stands at an index, and what text, name and icon it shows. The structure is not stored but
 * worked out from the schema model and the display options on each call, so the count and item
 * methods must agree. Row counts come in from the record counter, are cached by alias and object
 * name, and are added to the text when a node is asked for it. A timed poll and a hook on the
 * connections both keep the busy icons current through one shared record of the state last shown.
 * List notifications drop cached counts and busy states whose objects have gone.
 */
#include "browsing/TTreeViewAdapterSQLiteMetadata.h"

#include "browsing/TRecordCounter.h"
#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "schema/TAttachedDatabase.h"
#include "schema/TBaseFieldInfo.h"
#include "schema/TBaseIndexInfo.h"
#include "schema/TBaseTriggerInfo.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/Localization.h"

#include <QSet>

namespace Tallowin {

namespace {

// One query serves all adapters. It lives inside the function, so it is built on first use and can
// be set before an adapter exists.
TTreeViewAdapterSQLiteMetadata::TMinimizedQuery &MinimizedQuery()
{
    static TTreeViewAdapterSQLiteMetadata::TMinimizedQuery query;
    return query;
}

// The adapter the connections' first-hold hook reaches; null when none is installed.
TTreeViewAdapterSQLiteMetadata *&HookTarget()
{
    static TTreeViewAdapterSQLiteMetadata *target = nullptr;
    return target;
}

// The hook is set on the class and not on one connection, so the adapter created last receives the
// notices of every database. The stored raw pointer only lets a destructor tell whether its own
// hook is still installed; the hook itself goes through the guarded pointer.
void InstallBusyHook(TTreeViewAdapterSQLiteMetadata *adapter)
{
    HookTarget() = adapter;
    const QPointer<TTreeViewAdapterSQLiteMetadata> target(adapter);
    TDLSQLiteDatabase::SetFirstHoldHook([target](TDLSQLiteDatabase *database) {
        if (target)
            target->DatabaseBusyStarted(database);
    });
}

// Runs action for every table (all of them), view and virtual table of the database.
template <class TAction> void ForEachCountedObject(const TDLSQLiteMetadata &metadata, TAction &&action)
{
    // The casts give the three lists one common type, which the braced list needs. Entries that
    // are null or not schema items are skipped by the cast below.
    for (const TQeltObjectListBase *list : {static_cast<const TQeltObjectListBase *>(metadata.Tables()),
                                            static_cast<const TQeltObjectListBase *>(metadata.Views()),
                                            static_cast<const TQeltObjectListBase *>(metadata.VirtualTables())}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (auto *item = qobject_cast<TMetadataBaseItem *>(list->Items(i)))
                action(*item);
        }
    }
}

// A kind of node by its class: the caption of a group list, or none for an item, and its image.
// Kinds are tested in table order; the first class that matches decides.
struct TNodeKind
{
    // Matched with cast(), which also accepts classes derived from this one.
    const QMetaObject *Class;
    // Untranslated text; GetName passes it through Localize on each call, so a change of language
    // needs no new table.
    const char *Caption;
    const char *Icon;
};

// Because a derived class also matches its base, a list class must stand above any class it
// derives from. Otherwise the base entry would win and give the wrong caption.
const TNodeKind GroupKinds[] = {
    {&TSystemTableInfoList::staticMetaObject, "System Tables", "pngTables"},
    {&TSQLiteTableInfoList::staticMetaObject, "Shadow Tables", "pngTables"},
    {&TBaseTableInfoList::staticMetaObject, "Tables", "pngTables"},
    {&TBaseViewInfoList::staticMetaObject, "Views", "pngViews"},
    {&TSQLiteVirtualTableInfoList::staticMetaObject, "Virtual Tables", "pngVirtualTables"},
    {&TBaseFieldInfoList::staticMetaObject, "Columns", "pngColumns"},
    {&TBaseIndexInfoList::staticMetaObject, "Indexes", "pngIndexes"},
    {&TBaseTriggerInfoList::staticMetaObject, "Triggers", "pngTrigger"},
    {&TSQLiteTriggerInfoList::staticMetaObject, "Triggers", "pngTrigger"},
};

// The captions are null because items are named from the schema, so only Class and Icon may be
// read from these entries.
const TNodeKind ItemKinds[] = {
    {&TBaseTableInfo::staticMetaObject, nullptr, "pngTable"},
    {&TBaseViewInfo::staticMetaObject, nullptr, "pngView"},
    {&TSQLiteVirtualTableInfo::staticMetaObject, nullptr, "pngVirtualTable"},
    {&TBaseIndexInfo::staticMetaObject, nullptr, "pngIndexes"},
    {&TBaseTriggerInfo::staticMetaObject, nullptr, "pngTrigger"},
};

// Returns null when no entry matches, and also for a null item, so callers must test the result
// before reading a caption or icon.
template <std::size_t N> const TNodeKind *KindOf(const TNodeKind (&kinds)[N], QObject *item)
{
    for (const TNodeKind &kind : kinds) {
        if (kind.Class->cast(item))
            return &kind;
    }
    return nullptr;
}

// The group lists of a database content in their tree order, as far as shown.
struct TGroupLists
{
    // Room for user tables, virtual tables, views, system tables and shadow tables.
    // GetDatabaseItem fills it without a bounds check, so another group needs a larger array.
    QObject *Lists[5] = {};
    int Count = 0;
};

} // namespace

// The counter gets no QObject parent because the unique_ptr owns it. Its callback captures this
// adapter, so the counter must not outlive it. Counting starts only when SetShowRecordCounts
// enables the counter.
TTreeViewAdapterSQLiteMetadata::TTreeViewAdapterSQLiteMetadata(QObject *parent)
    : TTreeViewAdapter(parent), FRecordCounter(std::make_unique<TRecordCounter>())
{
    FRecordCounter->SetOnRecordCount(
        [this](QObject *sender, const QString &aliasName, const QString &objectName, qint64 recordCount) {
            RecordCounterRecordCount(sender, aliasName, objectName, recordCount);
        });
    FAsync = CreateAsync(this);
    FAsync->DoEvery(StoreBoolFunc([this]() {
                        CheckBusyStates();
                        return true;
                    }),
                    BusyPollIntervalMs);
    InstallBusyHook(this);
}

// The order matters. The hook and the poll are stopped first so that neither reaches an adapter
// that is half taken down. SetMetadataList(nullptr) still uses the counter to unbind it from the
// list, so the counter is released last; its destructor waits for its file queues and drops the
// counts still in them.
TTreeViewAdapterSQLiteMetadata::~TTreeViewAdapterSQLiteMetadata()
{
    // A newer adapter may have replaced the hook, and then it must stay installed.
    if (HookTarget() == this) {
        TDLSQLiteDatabase::SetFirstHoldHook(nullptr);
        HookTarget() = nullptr;
    }
    FAsync->SetActive(false);
    FAsync.reset();
    FBusyShown.clear();
    FCountCache.clear();
    SetMetadataList(nullptr);
    FRecordCounter.reset();
}

// Applies to every adapter at once. With an empty query CheckBusyStates treats the window as not
// minimized and always polls.
void TTreeViewAdapterSQLiteMetadata::SetMinimizedQuery(TMinimizedQuery query)
{
    MinimizedQuery() = std::move(query);
}

// --- options -------------------------------------------------------------------------------------

void TTreeViewAdapterSQLiteMetadata::SetOption(bool &field, bool value, const char *name)
{
    // Setting the value an option already has sends no notice, so observers hear only of real
    // changes.
    if (field == value)
        return;
    field = value;
    NotifyPropertyChanged(QString::fromLatin1(name));
}

void TTreeViewAdapterSQLiteMetadata::SetShowObjectDetails(bool value)
{
    SetOption(FShowObjectDetails, value, "ShowObjectDetails");
}

void TTreeViewAdapterSQLiteMetadata::SetGroupObjectsByType(bool value)
{
    SetOption(FGroupObjectsByType, value, "GroupObjectsByType");
}

void TTreeViewAdapterSQLiteMetadata::SetGroupObjectsByAttached(bool value)
{
    SetOption(FGroupObjectsByAttached, value, "GroupObjectsByAttached");
}

void TTreeViewAdapterSQLiteMetadata::SetShowSystemTables(bool value)
{
    SetOption(FShowSystemTables, value, "ShowSystemTables");
}

void TTreeViewAdapterSQLiteMetadata::SetShowShadowTables(bool value)
{
    SetOption(FShowShadowTables, value, "ShowShadowTables");
}

// Does not go through SetOption, because the counter has to be switched and old counts removed
// before observers hear of the change. Enabling schedules every open database, so the numbers
// appear later, as each count is reported.
void TTreeViewAdapterSQLiteMetadata::SetShowRecordCounts(bool value)
{
    if (FShowRecordCounts == value)
        return;
    FShowRecordCounts = value;
    FRecordCounter->SetEnabled(value);
    if (!value)
        ClearRecordCounts();
    NotifyPropertyChanged(QStringLiteral("ShowRecordCounts"));
}

TMetadataList *TTreeViewAdapterSQLiteMetadata::MetadataList() const
{
    return FMetadataList;
}

// The old list is left before the pointer changes and the new one is observed after it, so exactly
// one list notifies this adapter. The counter is moved along in between, since it must count the
// same databases the tree shows. Null detaches both.
void TTreeViewAdapterSQLiteMetadata::SetMetadataList(TMetadataList *value)
{
    if (FMetadataList == value)
        return;
    if (FMetadataList)
        FMetadataList->RemoveObserver(this, &TTreeViewAdapterSQLiteMetadata::MetadataListNotify);
    FMetadataList = value;
    FRecordCounter->SetMetadataList(value);
    if (FMetadataList)
        FMetadataList->AddObserver(this, &TTreeViewAdapterSQLiteMetadata::MetadataListNotify);
    NotifyPropertyChanged(QStringLiteral("MetadataList"));
}

QObject *TTreeViewAdapterSQLiteMetadata::GetRoot() const
{
    return FMetadataList;
}

void TTreeViewAdapterSQLiteMetadata::SetRoot(QObject *value)
{
    auto *list = qobject_cast<TMetadataList *>(value);
    // Null is accepted and clears the tree, while an object of another class is ignored and leaves
    // the current list in place.
    if ((value && !list) || list == FMetadataList)
        return;
    // Raises the MetadataList notice first, and the Root notice follows. Calling SetMetadataList
    // directly raises only the first.
    SetMetadataList(list);
    NotifyPropertyChanged(QStringLiteral("Root"));
}

// --- structure -----------------------------------------------------------------------------------

int TTreeViewAdapterSQLiteMetadata::GetItemCount(QObject *parent) const
{
    // Each branch has its counterpart in GetItem, with the same options and the same order of
    // tests. Change both together, or the tree will ask for children that do not exist or miss
    // some that do. A null parent fails every cast and has no children.
    if (auto *list = qobject_cast<TQeltObjectListBase *>(parent))
        return list->Count();
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(parent)) {
        // With this option a database has one child per attached database, and the objects move
        // one level down, below those.
        if (FGroupObjectsByAttached)
            return metadata->AttachedDatabases()->Count();
        return GetDatabaseItemCount(*metadata);
    }
    if (auto *attached = qobject_cast<TAttachedDatabase *>(parent))
        return GetDatabaseItemCount(*attached);
    // The three are columns, indexes and triggers, matching the array in GetItem; a view has no
    // indexes and so has two. They are counted even when the lists are empty.
    if (qobject_cast<TSQLiteTableInfo *>(parent))
        return FShowObjectDetails ? 3 : 0;
    if (qobject_cast<TSQLiteViewInfo *>(parent))
        return FShowObjectDetails ? 2 : 0;
    return 0;
}

QObject *TTreeViewAdapterSQLiteMetadata::GetItem(QObject *parent, int index) const
{
    // This is the only test for negative indexes. GetDatabaseItem relies on it and checks just the
    // upper bound.
    if (index < 0)
        return nullptr;
    if (auto *list = qobject_cast<TQeltObjectListBase *>(parent))
        return index < list->Count() ? list->Items(index) : nullptr;
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(parent)) {
        if (FGroupObjectsByAttached) {
            const TAttachedDatabases &attached = *metadata->AttachedDatabases();
            return index < attached.Count() ? attached.Items(index) : nullptr;
        }
        return GetDatabaseItem(*metadata, index);
    }
    if (auto *attached = qobject_cast<TAttachedDatabase *>(parent))
        return GetDatabaseItem(*attached, index);
    if (auto *table = qobject_cast<TSQLiteTableInfo *>(parent)) {
        if (!FShowObjectDetails)
            return nullptr;
        QObject *const groups[] = {table->Fields(), table->Indexes(), table->Triggers()};
        return index < 3 ? groups[index] : nullptr;
    }
    if (auto *view = qobject_cast<TSQLiteViewInfo *>(parent)) {
        if (!FShowObjectDetails)
            return nullptr;
        QObject *const groups[] = {view->Fields(), view->Triggers()};
        return index < 2 ? groups[index] : nullptr;
    }
    return nullptr;
}

// Takes the interface that both a whole database and a single attached one provide, so the two
// kinds of parent share the same rules.
int TTreeViewAdapterSQLiteMetadata::GetDatabaseItemCount(const ISQLiteDB &database) const
{
    // Groups count whether or not they hold anything: three fixed ones plus the optional two. With
    // system tables shown and shadow tables hidden the result is 4.
    if (FGroupObjectsByType)
        return 3 + (FShowSystemTables ? 1 : 0) + (FShowShadowTables ? 1 : 0);
    int count = database.GetUserTables()->Count() + database.GetVirtualTables()->Count() + database.GetViews()->Count();
    if (FShowSystemTables)
        count += database.GetSystemTables()->Count();
    if (FShowShadowTables)
        count += database.GetShadowTables()->Count();
    return count;
}

// The order of the add calls is the order in the tree, both for the groups and for the flat run.
// The same options must decide here and in GetDatabaseItemCount.
QObject *TTreeViewAdapterSQLiteMetadata::GetDatabaseItem(const ISQLiteDB &database, int index) const
{
    TGroupLists groups;
    const auto add = [&groups](QObject *list) { groups.Lists[groups.Count++] = list; };
    add(database.GetUserTables());
    add(database.GetVirtualTables());
    add(database.GetViews());
    if (FShowSystemTables)
        add(database.GetSystemTables());
    if (FShowShadowTables)
        add(database.GetShadowTables());
    if (FGroupObjectsByType)
        return index < groups.Count ? groups.Lists[index] : nullptr;
    // One flat run of the lists' items.
    for (int i = 0; i < groups.Count; ++i) {
        // The cast is unchecked, so whatever is passed to add must be a TQeltObjectListBase.
        const auto &list = *static_cast<TQeltObjectListBase *>(groups.Lists[i]);
        if (index < list.Count())
            return list.Items(index);
        // Makes the index relative to the next list. With 4 user tables, 1 virtual table and 2
        // views, index 5 becomes 1, then 0, and gives the first view.
        index -= list.Count();
    }
    return nullptr;
}

// --- texts, names and images ---------------------------------------------------------------------

QString TTreeViewAdapterSQLiteMetadata::GetItemText(QObject *item) const
{
    // The cast is unchecked: the item must be a non-null TMetadataBaseItem, which GetText tests
    // before it calls here.
    const auto &object = static_cast<const TMetadataBaseItem &>(*item);
    const QString text = DequoteIdentifier(object.Name());
    // Only objects owned directly by a database model can carry a count. The lookup uses the name
    // as the schema gives it, not the dequoted text, because the counter reports under that same
    // name. An object named orders with 12 rows reads "orders (12)"; without a cached count the
    // name stands alone.
    if (const auto *metadata = qobject_cast<const TDLSQLiteMetadata *>(object.Owner())) {
        const auto found = FCountCache.constFind(CountCacheKey(metadata->AliasName(), object.Name()));
        if (found != FCountCache.constEnd())
            return QStringLiteral("%1 (%2)").arg(text).arg(*found);
    }
    return text;
}

QString TTreeViewAdapterSQLiteMetadata::GetText(QObject *item) const
{
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item))
        return metadata->AliasName();
    if (auto *attached = qobject_cast<TAttachedDatabase *>(item))
        return attached->DatabaseName;
    if (qobject_cast<TMetadataBaseItem *>(item))
        return GetItemText(item);
    if (auto *column = qobject_cast<TBaseFieldInfo *>(item))
        return QStringLiteral("%1: %2").arg(QuoteIdentifier(column->FieldName()), column->FullSQLType());
    // Reached by group lists, whose text is their caption. Columns must be handled before this
    // point, because GetName sends them back to GetText and the two would otherwise call each
    // other without end.
    return GetName(item);
}

QString TTreeViewAdapterSQLiteMetadata::GetName(QObject *item) const
{
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item))
        return metadata->AliasName();
    if (auto *attached = qobject_cast<TAttachedDatabase *>(item))
        return attached->DatabaseName;
    // Gives the name unchanged, with any quotes and without a count, unlike GetText.
    if (auto *object = qobject_cast<TMetadataBaseItem *>(item))
        return object->Name();
    if (const TNodeKind *group = KindOf(GroupKinds, item))
        return Localize(QString::fromLatin1(group->Caption));
    if (auto *column = qobject_cast<TBaseFieldInfo *>(item))
        return GetText(column);
    return {};
}

QString TTreeViewAdapterSQLiteMetadata::GetIconName(QObject *item) const
{
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item)) {
        const TDLSQLiteDatabase *database = metadata->Database();
        // The busy state matters only for a connected database. A model without a database object
        // gets the error icon, like one that is not connected.
        if (database && database->GetStatus() == TDatabaseStatus::dsConnected)
            return database->Busy() ? QStringLiteral("pngDatabaseBusy") : QStringLiteral("pngDatabaseConnected");
        return QStringLiteral("pngDatabaseAccessError");
    }
    if (qobject_cast<TAttachedDatabase *>(item))
        return QStringLiteral("pngFileAttach");
    if (qobject_cast<TMetadataBaseItem *>(item)) {
        // Items whose class is not in the table get an empty icon name.
        const TNodeKind *kind = KindOf(ItemKinds, item);
        return kind ? QString::fromLatin1(kind->Icon) : QString();
    }
    if (const TNodeKind *group = KindOf(GroupKinds, item))
        return QString::fromLatin1(group->Icon);
    if (qobject_cast<TBaseFieldInfo *>(item))
        return QStringLiteral("pngColumns");
    return {};
}

// --- record counts -------------------------------------------------------------------------------

QString TTreeViewAdapterSQLiteMetadata::CountCacheKey(const QString &aliasName, const QString &objectName)
{
    // Keeps the case of both names, so a count is found only under the spelling it was stored
    // with.
    return aliasName + QLatin1Char(' ') + objectName;
}

std::optional<qint64> TTreeViewAdapterSQLiteMetadata::CachedCount(const QString &aliasName,
                                                                  const QString &objectName) const
{
    const auto found = FCountCache.constFind(CountCacheKey(aliasName, objectName));
    // An empty result means not counted yet, which differs from a stored count of 0 for an empty
    // table.
    if (found == FCountCache.constEnd())
        return std::nullopt;
    return *found;
}

void TTreeViewAdapterSQLiteMetadata::RecordCounterRecordCount(QObject *, const QString &aliasName,
                                                              const QString &objectName, qint64 recordCount)
{
    // Stored even when nothing shows it: the next qualifying list notification prunes it.
    FCountCache.insert(CountCacheKey(aliasName, objectName), recordCount);
    if (!FMetadataList)
        return;
    // Counts arrive some time after they were requested, so the database may have been closed or
    // the object dropped by now. Both lookups can then come back null and no node is repainted.
    if (TDLSQLiteMetadata *metadata = FMetadataList->FindAlias(aliasName)) {
        if (TMetadataBaseItem *object = metadata->FindObject(objectName))
            DoTextChange(object);
    }
}

void TTreeViewAdapterSQLiteMetadata::ClearRecordCounts()
{
    // Emptied before the nodes are told to change, so that a node asking for its text again no
    // longer finds its old count.
    FCountCache.clear();
    if (!FMetadataList)
        return;
    for (int i = 0; i < FMetadataList->Count(); ++i)
        ForEachCountedObject(*FMetadataList->Items(i), [this](TMetadataBaseItem &object) { DoTextChange(&object); });
}

void TTreeViewAdapterSQLiteMetadata::PruneCountCache()
{
    if (!FShowRecordCounts)
        return;
    // Holds the keys of all objects that still exist, folded to one case, so a count survives when
    // only the case of its alias or object name differs. Without a list the set stays empty and
    // every count is erased.
    QSet<QString> open;
    if (FMetadataList) {
        for (int i = 0; i < FMetadataList->Count(); ++i) {
            const TDLSQLiteMetadata &metadata = *FMetadataList->Items(i);
            const QString alias = metadata.AliasName();
            ForEachCountedObject(metadata, [&open, &alias](const TMetadataBaseItem &object) {
                open.insert(CountCacheKey(alias, object.Name()).toCaseFolded());
            });
        }
    }
    // erase returns the entry after the removed one, so the iterator may be advanced only when the
    // entry is kept.
    for (auto it = FCountCache.begin(); it != FCountCache.end();) {
        if (open.contains(it.key().toCaseFolded()))
            ++it;
        else
            it = FCountCache.erase(it);
    }
}

// --- list notifications and busy states ----------------------------------------------------------

void TTreeViewAdapterSQLiteMetadata::MetadataListNotify(QObject *, QObject *item, TQeltCollectionNotification action)
{
    // Passed on before the clean-up below, so observers are told while the counts and busy states
    // are still those from before the change.
    NotifyObservers(item, action);
    using N = TQeltCollectionNotification;
    // Dropped by address right away, whether or not the list still holds the item at this moment.
    // A later model created at the same address then starts without an old busy state.
    if ((action == N::qnRemoved || action == N::qnExtracted) && item)
        FBusyShown.remove(item);
    switch (action) {
    case N::qnRemoved:
    case N::qnExtracted:
    case N::qnModified:
    case N::qnListModified:
    case N::qnEndUpdate:
        PruneCountCache();
        PruneBusyStates();
        break;
    default:
        break;
    }
}

// The keys are compared as addresses and never dereferenced, since a model named here may already
// be destroyed.
void TTreeViewAdapterSQLiteMetadata::PruneBusyStates()
{
    if (!FMetadataList) {
        FBusyShown.clear();
        return;
    }
    QSet<const QObject *> open;
    for (int i = 0; i < FMetadataList->Count(); ++i)
        open.insert(FMetadataList->Items(i));
    // Collected first and removed afterwards, because removing entries during the loop would
    // invalidate its iterator.
    QList<const QObject *> gone;
    for (auto it = FBusyShown.cbegin(); it != FBusyShown.cend(); ++it) {
        if (!open.contains(it.key()))
            gone.append(it.key());
    }
    for (const QObject *metadata : gone)
        FBusyShown.remove(metadata);
}

TDLSQLiteMetadata *TTreeViewAdapterSQLiteMetadata::FindMetadataForDatabase(const TDLSQLiteDatabase *database) const
{
    // A null database is refused because a model may have none itself, and the comparison would
    // then match the wrong one.
    if (!FMetadataList || !database)
        return nullptr;
    for (int i = 0; i < FMetadataList->Count(); ++i) {
        if (FMetadataList->Items(i)->Database() == database)
            return FMetadataList->Items(i);
    }
    return nullptr;
}

void TTreeViewAdapterSQLiteMetadata::CheckBusyStates()
{
    // The first pair of parentheses fetches the stored query and the last one calls it. Nothing is
    // recorded while minimized, so the first poll after restoring compares with the state last
    // shown and repaints what differs.
    if (!FMetadataList || (MinimizedQuery() && MinimizedQuery()()))
        return;
    for (int i = 0; i < FMetadataList->Count(); ++i) {
        TDLSQLiteMetadata *metadata = FMetadataList->Items(i);
        const TDLSQLiteDatabase *database = metadata->Database();
        if (!database)
            continue;
        const bool busy = database->Busy();
        const auto shown = FBusyShown.constFind(metadata);
        // A database without an entry is not skipped, so its first poll repaints it even when it
        // is idle.
        if (shown != FBusyShown.constEnd() && *shown == busy)
            continue;
        // Stored before the repaint, so a repaint that fails is not tried again on every poll, and
        // a nested call already sees the new state.
        FBusyShown.insert(metadata, busy);
        // A failing repaint never stops the poll.
        RunSwallowingFailure([&]() { DoTextChange(metadata); });
        // The tree may have changed the list while it repainted.
        if (!FMetadataList || i >= FMetadataList->Count())
            break;
    }
}

// Shows the busy icon at once instead of waiting for the poll, whose timer cannot fire while a
// statement keeps the main thread occupied. Only the start is handled here; the next poll that
// finds the database idle restores the icon.
void TTreeViewAdapterSQLiteMetadata::DatabaseBusyStarted(TDLSQLiteDatabase *database)
{
    TDLSQLiteMetadata *metadata = FindMetadataForDatabase(database);
    if (!metadata)
        return;
    const auto shown = FBusyShown.constFind(metadata);
    // Once shown as busy, further holds before the next poll paint nothing, so a run of 50 short
    // statements between two polls costs one immediate paint and not 50.
    if (shown != FBusyShown.constEnd() && *shown)
        return;
    FBusyShown.insert(metadata, true);
    // The statement that is about to run must not be stopped by a failing repaint.
    RunSwallowingFailure([&]() { DoPaintNow(metadata); });
}

} // namespace Tallowin
