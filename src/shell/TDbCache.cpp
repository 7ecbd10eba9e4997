/*
 * Holds what is remembered about a database as notifying properties, together with the lists that
 * contain such items. Text and boolean setters share one helper that ignores an equal value, so
 * observers hear only of real changes. A TDbCacheItem creates its two nested objects as its own
 * children and keeps the same ones from then on; their setters copy entries in and leave the
 * pointers as they are.
 */
#include "shell/TDbCache.h"

namespace Tallowin {

namespace {
template <class T> void Change(TNotifyPropertyChanged &object, T &field, const T &value, const char *name)
{
    if (field == value)
        return;
    // Stored before the notice goes out, so an observer that reads the property back gets the new
    // value.
    field = value;
    object.NotifyPropertyChanged(QString::fromLatin1(name));
}
} // namespace

TDbItem::TDbItem(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TDbItem::SetFileName(const QString &value)
{
    Change(*this, FFileName, value, "FileName");
}

void TDbItem::SetAliasName(const QString &value)
{
    Change(*this, FAliasName, value, "AliasName");
}

void TDbItem::SetEncryptionKey(const QString &value)
{
    Change(*this, FEncryptionKey, value, "EncryptionKey");
}

TDbItemList::TDbItemList(QObject *parent) : TQeltObjectList<TDbItem>(parent) {}

TDbCacheItem::TDbCacheItem(QObject *parent)
    : TDbItem(parent), FDbItems(new TDbItemList(this)), FExtensions(new TExtensionListExt(this))
{}

void TDbCacheItem::SetOpenReadOnly(bool value)
{
    Change(*this, FOpenReadOnly, value, "OpenReadOnly");
}

void TDbCacheItem::SetDbItems(TDbItemList *value)
{
    // Null and the item's own list are ignored, so the list is never copied onto itself.
    if (value && value != FDbItems)
        FDbItems->CopyFrom(*value);
}

void TDbCacheItem::SetExtensions(TExtensionListExt *value)
{
    if (value && value != FExtensions)
        FExtensions->Assign(*value);
}

void TDbCacheItem::SetLayout(const QString &value)
{
    Change(*this, FLayout, value, "Layout");
}

void TDbCacheItem::SetDiagramLayout(const QString &value)
{
    Change(*this, FDiagramLayout, value, "DiagramLayout");
}

TDbCache::TDbCache(QObject *parent) : TQeltObjectList<TDbCacheItem>(parent) {}

} // namespace Tallowin
