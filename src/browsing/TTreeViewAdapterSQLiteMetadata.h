// The model behind the main window's schema tree: the open databases, their attached databases,
// object groups, objects and their details, answered every time from the live schema model, with
// record counts beside the objects and a busy mark on databases that run a statement.
#pragma once

#include "ui/TTreeViewAdapter.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace Tallowin {

class IAsync;
class ISQLiteDB;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;
class TMetadataList;
class TRecordCounter;

/// Presents a TMetadataList as a tree whose nodes are the schema model's own objects; keeps no
/// nodes. Owns the record counter whose counts it shows and installs itself as the connections'
/// first-hold hook while it lives. One per process, owned by the main view model; main thread.
///
/// Invariants:
/// 1. The adapter observes exactly the list it follows (MetadataList), and so does its counter.
/// 2. The count cache holds counts only while ShowRecordCounts is on; it is emptied when that
///    goes off, and pruned of objects no longer open at each qualifying list notification.
/// 3. The busy map holds only databases of the list.
class TTreeViewAdapterSQLiteMetadata : public TTreeViewAdapter
{
    Q_OBJECT
    Q_PROPERTY(bool ShowObjectDetails READ ShowObjectDetails WRITE SetShowObjectDetails)
    Q_PROPERTY(bool GroupObjectsByType READ GroupObjectsByType WRITE SetGroupObjectsByType)
    Q_PROPERTY(bool GroupObjectsByAttached READ GroupObjectsByAttached WRITE SetGroupObjectsByAttached)
    Q_PROPERTY(bool ShowRecordCounts READ ShowRecordCounts WRITE SetShowRecordCounts)
    Q_PROPERTY(bool ShowSystemTables READ ShowSystemTables WRITE SetShowSystemTables)
    Q_PROPERTY(bool ShowShadowTables READ ShowShadowTables WRITE SetShowShadowTables)
public:
    /// Whether the application's main window is minimized (the busy poll rests then).
    using TMinimizedQuery = std::function<bool()>;

    static constexpr int BusyPollIntervalMs = 500;

    explicit TTreeViewAdapterSQLiteMetadata(QObject *parent = nullptr);
    ~TTreeViewAdapterSQLiteMetadata() override;

    bool ShowObjectDetails() const { return FShowObjectDetails; }
    void SetShowObjectDetails(bool value);
    bool GroupObjectsByType() const { return FGroupObjectsByType; }
    void SetGroupObjectsByType(bool value);
    bool GroupObjectsByAttached() const { return FGroupObjectsByAttached; }
    void SetGroupObjectsByAttached(bool value);
    bool ShowRecordCounts() const { return FShowRecordCounts; }
    /// Also enables the counter; off also empties the count cache and re-texts every object.
    void SetShowRecordCounts(bool value);
    bool ShowSystemTables() const { return FShowSystemTables; }
    void SetShowSystemTables(bool value);
    bool ShowShadowTables() const { return FShowShadowTables; }
    void SetShowShadowTables(bool value);
    TMetadataList *MetadataList() const;
    /// Moves the adapter's observer and the counter to the new list (null: none).
    void SetMetadataList(TMetadataList *value);
    TRecordCounter &RecordCounter() const { return *FRecordCounter; }

    /// Replaces the process-wide minimized test (start-up installs the window's; none: never).
    static void SetMinimizedQuery(TMinimizedQuery query);

    // --- ITreeViewAdapter ---
    QObject *GetRoot() const override;
    /// Accepts only a TMetadataList or null (anything else changes nothing); as SetMetadataList,
    /// then announces "Root".
    void SetRoot(QObject *value) override;
    QString GetText(QObject *item) const override;
    QString GetName(QObject *item) const override;
    QString GetIconName(QObject *item) const override;
    QObject *GetItem(QObject *parent, int index) const override;
    int GetItemCount(QObject *parent) const override;

    /// The count shown beside an object of the database; none when not cached.
    std::optional<qint64> CachedCount(const QString &aliasName, const QString &objectName) const;
    /// Stores a count and re-texts its object (the counter's event).
    void RecordCounterRecordCount(QObject *sender, const QString &aliasName, const QString &objectName,
                                  qint64 recordCount);
    /// Empties the count cache and re-texts every table, view and virtual table.
    void ClearRecordCounts();
    /// The busy states last shown (tests).
    int BusyStateCount() const { return static_cast<int>(FBusyShown.size()); }
    /// Re-texts every database whose busy state changed since it was last shown. Runs every
    /// BusyPollIntervalMs, not while the main window is minimized.
    void CheckBusyStates();
    /// The first-hold hook's target: repaints the database of the connection at once.
    void DatabaseBusyStarted(TDLSQLiteDatabase *database);

    /// The count-cache key of an object.
    static QString CountCacheKey(const QString &aliasName, const QString &objectName);

private:
    void MetadataListNotify(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void PruneCountCache();
    void PruneBusyStates();
    void SetOption(bool &field, bool value, const char *name);
    TDLSQLiteMetadata *FindMetadataForDatabase(const TDLSQLiteDatabase *database) const;
    int GetDatabaseItemCount(const ISQLiteDB &database) const;
    QObject *GetDatabaseItem(const ISQLiteDB &database, int index) const;
    QString GetItemText(QObject *item) const;

    // Not owned: the list of open databases.
    QPointer<TMetadataList> FMetadataList;
    bool FShowObjectDetails = false;
    bool FGroupObjectsByType = false;
    bool FGroupObjectsByAttached = false;
    bool FShowRecordCounts = false;
    bool FShowSystemTables = false;
    bool FShowShadowTables = false;
    std::unique_ptr<TRecordCounter> FRecordCounter;
    // Record count per CountCacheKey, compared exactly.
    QHash<QString, qint64> FCountCache;
    // Busy state last shown per open database (keys not owned, never dereferenced).
    QHash<const QObject *, bool> FBusyShown;
    // Runs the busy poll; released first on destruction.
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin
