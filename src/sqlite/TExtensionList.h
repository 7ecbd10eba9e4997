// The owning list of extension entries (auto-extensions, loaded or remembered extensions).
#pragma once

#include "foundation/IObjectList.h"
#include "sqlite/TSQLiteExtension.h"

#include <memory>
#include <vector>

namespace Tallowin {

/// Owns its entries, in order. Owned by the driver, a connection or the settings; no locking
/// (main thread). The settings read and fill it through IObjectList.
class TExtensionList : public IObjectList
{
public:
    TExtensionList() = default;
    ~TExtensionList() override = default;
    TExtensionList(const TExtensionList &) = delete;
    TExtensionList &operator=(const TExtensionList &) = delete;

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TSQLiteExtension *Item(int index) const { return FItems.at(size_t(index)).get(); }

    /// Appends the entry and returns its index; -1 (and the entry released) when one with the
    /// same file name (SameExtensionFileName), entry point (ignoring case) and Auto is listed.
    int Add(std::unique_ptr<TSQLiteExtension> item);
    /// Clears the list, then adds a copy of every source entry (handles and addresses not copied).
    void Assign(const TExtensionList &source);
    /// Replaces the entry at index (the old one freed).
    void SetItem(int index, std::unique_ptr<TSQLiteExtension> item);

    /// IObjectList: items must be TSQLiteExtension objects; anything else is freed and refused
    /// (Add returns -1, SetItem leaves the entry).
    void SetItem(int index, QObject *item) override;
    QObject *GetItem(int index) const override { return Item(index); }
    int GetCount() const override { return Count(); }
    int Add(QObject *item) override;
    void Delete(int index) override;
    void Clear() override;

    /// The first entry of that file (SameExtensionFileName) and entry point (ignoring case).
    TSQLiteExtension *Find(const QString &fileName, const QString &entryPoint) const;
    TSQLiteExtension *FindByEntryPointAddr(const void *address) const;

private:
    std::vector<std::unique_ptr<TSQLiteExtension>> FItems;
};

/// Whether two library names denote the same file name: folder separators unified and redundant
/// steps removed, then compared exactly (two names that differ in case are two files here).
bool SameExtensionFileName(const QString &a, const QString &b);

} // namespace Tallowin
