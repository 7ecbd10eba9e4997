// The databases the user has open: one connection and one schema model each, the current
// selection (item, the object it belongs to, and its database), re-selection after a refresh,
// the forwarded events of all databases, and the layout cache.
#pragma once

#include "foundation/TEvent.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TServices.h"
#include "schema/ILayoutCache.h"
#include "schema/TDLSQLiteMetadata.h"

#include <QHash>

#include <functional>
#include <memory>

namespace Tallowin {

class IMetadataListSettings;
class TSQLite3Driver;

/// Owns the schema models (and, apart, their connections). Main thread only.
class TMetadataList : public TQeltObjectList<TDLSQLiteMetadata>, public ILayoutCache
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLEvent AfterExecute READ AfterExecuteEvent WRITE SetAfterExecuteEvent)
    Q_PROPERTY(Tallowin::TNotifyEvent AfterRefresh READ AfterRefreshEvent WRITE SetAfterRefreshEvent)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChangeEvent WRITE SetOnChangeEvent)
public:
    using TSQLEventHandler = std::function<void(QObject *sender, const QString &sql)>;

    /// driver: the process's SQLite driver; settings may be null (no sorting, no extensions).
    explicit TMetadataList(TSQLite3Driver *driver, IMetadataListSettings *settings = nullptr,
                           QObject *parent = nullptr);
    ~TMetadataList() override;

    /// The one existing list, or null.
    static TMetadataList *Instance();

    TDLSQLiteMetadata *CurrentMetadata() const { return FCurrentMetadata; }
    void SetCurrentMetadata(TDLSQLiteMetadata *value);
    QObject *CurrentItem() const { return FCurrentItem; }
    void SetCurrentItem(QObject *value);
    QObject *CurrentObject() const { return FCurrentObject; }
    void SetCurrentObject(QObject *value);
    bool ApplyingChanges() const { return FApplyingChanges; }
    /// Announces "CurrentItem", "CurrentObject" and "CurrentMetadata".
    TNotifyPropertyChanged &Notifier() const { return *FNotifier; }

    TSQLEventHandler AfterExecute;
    TMetadataEvent AfterRefresh;
    TMetadataEvent OnChange;

    // --- published events (raised where the function-valued ones above are; bindings reach
    // them by name) ---
    /// A connection of the list ran a statement (Sender: the connection; the SQL, keys masked).
    TSQLEvent AfterExecuteEvent() const { return FAfterExecute; }
    void SetAfterExecuteEvent(const TSQLEvent &value) { FAfterExecute = value; }
    /// A schema model was reloaded (Sender: the model).
    TNotifyEvent AfterRefreshEvent() const { return FAfterRefresh; }
    void SetAfterRefreshEvent(const TNotifyEvent &value) { FAfterRefresh = value; }
    /// A schema model signalled a change (Sender: the model).
    TNotifyEvent OnChangeEvent() const { return FOnChange; }
    void SetOnChangeEvent(const TNotifyEvent &value) { FOnChange = value; }
    TMetadataEvent OnBeginUIUpdate;
    TMetadataEvent OnEndUIUpdate;

    /// Opens the file, or makes the open one current. A failure frees what was made unless the
    /// connection is open; extensions that fail to load are appended to failures.
    TDLSQLiteMetadata *OpenDatabase(const QString &fileName, const QString &alias, bool openReadOnly,
                                    const QByteArray &encryptionKey, QStringList &failures);
    void CloseCurrentDatabase();
    void CloseAllDatabases();
    /// The open database of that file (canonical paths compared exactly), or null; null for
    /// ":memory:", which opens a new database each time.
    TDLSQLiteMetadata *GetMetadata(const QString &fileName) const;
    TDLSQLiteMetadata *FindAlias(const QString &alias) const;
    TDLSQLiteMetadata *FindAliasByFileName(const QString &fileName) const;
    void SelectItem(const QString &aliasName, const QString &itemName);
    void GetCurrentItemName(QString &aliasName, QString &itemName) const;
    void AlphaSort();
    TDLSQLiteDatabase *DatabaseOf(const TDLSQLiteMetadata &metadata) const;

    void EditorBeforeApplyChanges(QObject *sender, QObject *source, QObject *target);
    void EditorAfterApplyChanges(QObject *sender, QObject *source, QObject *target);
    void MetadataBeforeRefresh(QObject *sender);
    void MetadataAfterRefresh(QObject *sender);
    void MetadataRenameAlias(QObject *sender);

    QString GetLayout(const QString &alias) const override;
    void SetLayout(const QString &alias, const QString &value) override;
    /// The diagram's key of an alias.
    static QString DiagramLayoutKey(const QString &alias);

protected:
    void NotifyObservers(QObject *item, TQeltCollectionNotification action) override;

private:
    QObject *OwnerObjectOf(QObject *item) const;
    TDLSQLiteMetadata *MetadataOf(QObject *object) const;
    QString ItemJSON(QObject *item) const;
    void RemoveDatabase(TDLSQLiteMetadata *metadata);
    void ObjectDestroyed(QObject *object);

    TSQLite3Driver *FDriver = nullptr;
    IMetadataListSettings *FSettings = nullptr;
    std::vector<std::unique_ptr<TDLSQLiteDatabase>> FDatabases;
    TDLSQLiteMetadata *FCurrentMetadata = nullptr;
    QObject *FCurrentItem = nullptr;
    QObject *FCurrentObject = nullptr;
    QMetaObject::Connection FCurrentItemDestroyed;
    QString FSavedItemName;
    QString FCurrentItemJson;
    std::unique_ptr<TNotifyPropertyChanged> FNotifier;
    bool FDestroying = false;
    QHash<QString, QString> FLayouts;
    bool FApplyingChanges = false;
    TSQLEvent FAfterExecute;
    TNotifyEvent FAfterRefresh;
    TNotifyEvent FOnChange;
};

/// Serves ILayoutCache from the one existing list (none while no list exists).
class TLayoutCacheServiceFactory : public TServiceFactoryFor<TMetadataList, ILayoutCache>
{
public:
    TLayoutCacheServiceFactory();
};

/// Registers TLayoutCacheServiceFactory (called from main at start-up).
void RegisterLayoutCacheService();

} // namespace Tallowin
