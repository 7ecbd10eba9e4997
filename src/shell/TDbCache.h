// The remembered databases: which were open when the program last closed its databases, with
// aliases, keys, attached databases, loaded extensions and layouts.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "sqlite/TExtensionListExt.h"

namespace Tallowin {

/// One database: file, alias (for an attached one, the schema name it is attached under) and
/// its key in literal form (x'..' of its bytes; empty when keys are not remembered). In the
/// settings file the key is written protected. Registered for creation by name. Owned by its
/// list; main thread.
class TDbItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
    Q_PROPERTY(QString EncryptionKey READ EncryptionKey WRITE SetEncryptionKey)
public:
    Q_INVOKABLE explicit TDbItem(QObject *parent = nullptr);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value);
    QString AliasName() const { return FAliasName; }
    void SetAliasName(const QString &value);
    QString EncryptionKey() const { return FEncryptionKey; }
    void SetEncryptionKey(const QString &value);

private:
    QString FFileName;
    QString FAliasName;
    QString FEncryptionKey;
};

/// The attached databases of one remembered database, in the connection's order.
class TDbItemList : public TQeltObjectList<TDbItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDbItemList(QObject *parent = nullptr);
};

/// One database that was open: a TDbItem with its read-only switch, attached databases,
/// loaded extensions and the query-builder and diagram layouts. It owns DbItems and
/// Extensions; setting either copies the given entries. Registered for creation by name.
class TDbCacheItem : public TDbItem
{
    Q_OBJECT
    Q_PROPERTY(bool OpenReadOnly READ OpenReadOnly WRITE SetOpenReadOnly)
    Q_PROPERTY(Tallowin::TDbItemList *DbItems READ DbItems WRITE SetDbItems)
    Q_PROPERTY(Tallowin::TExtensionListExt *Extensions READ Extensions WRITE SetExtensions)
    Q_PROPERTY(QString Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(QString DiagramLayout READ DiagramLayout WRITE SetDiagramLayout)
public:
    Q_INVOKABLE explicit TDbCacheItem(QObject *parent = nullptr);

    bool OpenReadOnly() const { return FOpenReadOnly; }
    void SetOpenReadOnly(bool value);
    TDbItemList *DbItems() const { return FDbItems; }
    void SetDbItems(TDbItemList *value);
    TExtensionListExt *Extensions() const { return FExtensions; }
    void SetExtensions(TExtensionListExt *value);
    QString Layout() const { return FLayout; }
    void SetLayout(const QString &value);
    QString DiagramLayout() const { return FDiagramLayout; }
    void SetDiagramLayout(const QString &value);

private:
    bool FOpenReadOnly = false;
    // Both owned (children of this object).
    TDbItemList *FDbItems = nullptr;
    TExtensionListExt *FExtensions = nullptr;
    QString FLayout;
    QString FDiagramLayout;
};

/// The remembered databases in the order of the open databases. Owned by the settings.
class TDbCache : public TQeltObjectList<TDbCacheItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDbCache(QObject *parent = nullptr);
};

} // namespace Tallowin
