/*
 * Stores extension entries in order and owns them through unique pointers. Add keeps the list free
 * of duplicates, while the QObject overloads check the type and then pass ownership to the typed
 * ones. Find ignores Auto, so where two entries differ only in that flag it returns the earlier
 * one.
 */
#include "TExtensionList.h"

#include <QDir>

namespace Tallowin {

bool SameExtensionFileName(const QString &a, const QString &b)
{
    // The comparison is on text alone, without looking at the disk: "ext//a.so" and "ext/./a.so"
    // both become "ext/a.so", but a relative and an absolute name of one file stay different.
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

int TExtensionList::Add(std::unique_ptr<TSQLiteExtension> item)
{
    for (const auto &existing : FItems) {
        if (SameExtensionFileName(existing->FileName(), item->FileName()) &&
            existing->EntryPoint().compare(item->EntryPoint(), Qt::CaseInsensitive) == 0 &&
            existing->Auto() == item->Auto())
            return -1;
    }
    FItems.push_back(std::move(item));
    return int(FItems.size()) - 1;
}

void TExtensionList::Assign(const TExtensionList &source)
{
    // Clearing would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    Clear();
    for (const auto &entry : source.FItems)
        Add(std::make_unique<TSQLiteExtension>(entry->FileName(), entry->EntryPoint(), entry->Auto()));
}

void TExtensionList::Delete(int index)
{
    // The index must lie between 0 and Count() - 1, since erase does not check it.
    FItems.erase(FItems.begin() + index);
}

void TExtensionList::Clear()
{
    FItems.clear();
}

void TExtensionList::SetItem(int index, std::unique_ptr<TSQLiteExtension> item)
{
    // No duplicate check is made here, unlike in Add; an index out of range throws.
    FItems.at(size_t(index)) = std::move(item);
}

void TExtensionList::SetItem(int index, QObject *item)
{
    auto *extension = qobject_cast<TSQLiteExtension *>(item);
    if (extension == nullptr) {
        // An object with a parent is left to that parent; only an unowned one is deleted.
        if (item != nullptr && item->parent() == nullptr)
            delete item;
        return;
    }
    SetItem(index, std::unique_ptr<TSQLiteExtension>(extension));
}

int TExtensionList::Add(QObject *item)
{
    auto *extension = qobject_cast<TSQLiteExtension *>(item);
    if (extension == nullptr) {
        if (item != nullptr && item->parent() == nullptr)
            delete item;
        return -1;
    }
    // The list owns the object from here on, so after a -1 for a duplicate the caller's pointer is
    // dangling.
    return Add(std::unique_ptr<TSQLiteExtension>(extension));
}

TSQLiteExtension *TExtensionList::Find(const QString &fileName, const QString &entryPoint) const
{
    for (const auto &entry : FItems) {
        if (SameExtensionFileName(entry->FileName(), fileName) &&
            entry->EntryPoint().compare(entryPoint, Qt::CaseInsensitive) == 0)
            return entry.get();
    }
    return nullptr;
}

TSQLiteExtension *TExtensionList::FindByEntryPointAddr(const void *address) const
{
    for (const auto &entry : FItems) {
        if (entry->EntryPointAddr == address)
            return entry.get();
    }
    return nullptr;
}

} // namespace Tallowin
