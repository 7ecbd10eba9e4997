// The registry of binding entries keyed by their source object, shared by the property
// binder (property and persist entries) and the action binder (event-source adapters).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace Tallowin {

/// One binding entry: a source object (not owned) and the name of its property or event.
/// Entries are shared so that a pass that collected them survives their removal; a removed entry
/// is marked and skipped by such passes. Main thread.
class TSourceBindInfo
{
public:
    TSourceBindInfo(QObject *source, const QString &sourcePropertyName)
        : FSource(source), FSourcePropertyName(sourcePropertyName)
    {}
    virtual ~TSourceBindInfo() = default;
    TSourceBindInfo(const TSourceBindInfo &) = delete;
    TSourceBindInfo &operator=(const TSourceBindInfo &) = delete;

    QObject *Source() const { return FSource; }
    const QString &SourcePropertyName() const { return FSourcePropertyName; }

    /// True when the entry refers to object (here: when it is the source).
    virtual bool References(const QObject *object) const { return object == FSource; }
    /// True when the entry holds object as a value it passed on (nothing here).
    virtual bool HoldsValue(const QObject *object) const
    {
        Q_UNUSED(object);
        return false;
    }
    /// Forgets what the entry holds of an object that is being destroyed (nothing here).
    virtual void ClearObjectReferences(const QObject *object) { Q_UNUSED(object); }

    /// Set once the entry has left its registry.
    bool IsRemoved() const { return FRemoved; }
    void MarkRemoved() { FRemoved = true; }

private:
    QObject *FSource = nullptr;
    QString FSourcePropertyName;
    bool FRemoved = false;
};

/// Entries grouped by source object, each group in the order its entries were added, so that a
/// change of one object looks only at that object's entries. Owns the entries (shared with passes
/// that are running). An update pass may instead hold entries by plain pointer between BeginPass
/// and EndPass: an entry taken out meanwhile is kept (marked removed) until the outermost pass
/// ends. Main thread.
template <class TEntry> class TBindInfoList
{
public:
    using TEntryPtr = std::shared_ptr<TEntry>;
    using TEntries = std::vector<TEntryPtr>;

    void Add(TEntryPtr entry)
    {
        QObject *source = entry->Source();
        FBySource[source].push_back(std::move(entry));
    }

    /// The entries of source, oldest first (empty when it has none).
    const TEntries &EntriesOf(const QObject *source) const
    {
        static const TEntries none;
        const auto it = FBySource.constFind(source);
        return it == FBySource.constEnd() ? none : it.value();
    }

    bool HasEntries(const QObject *source) const { return FBySource.contains(source); }

    /// The source's entries that match, newest first: all of them when the name is empty, else
    /// those whose source property name equals it ignoring case.
    TEntries Filter(const QObject *source, const QString &propertyName) const
    {
        TEntries result;
        const TEntries &entries = EntriesOf(source);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (propertyName.isEmpty() || (*it)->SourcePropertyName().compare(propertyName, Qt::CaseInsensitive) == 0) {
                result.push_back(*it);
            }
        }
        return result;
    }

    /// The newest matching entry, or null.
    TEntryPtr FindFirst(const QObject *source, const QString &propertyName) const
    {
        TEntries found = Filter(source, propertyName);
        return found.empty() ? nullptr : found.front();
    }

    /// Starts an update pass; passes nest.
    void BeginPass() { ++FPassDepth; }
    /// Ends a pass; the end of the outermost one frees the entries taken out while it ran.
    void EndPass()
    {
        if (--FPassDepth == 0) {
            FRetired.clear();
        }
    }

    /// Takes the entry out (marked removed); false when it was not registered.
    bool Remove(const TEntryPtr &entry)
    {
        const auto it = FBySource.find(entry->Source());
        if (it == FBySource.end()) {
            return false;
        }
        TEntries &entries = it.value();
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            if (*e == entry) {
                entry->MarkRemoved();
                Retire(*e);
                entries.erase(e);
                if (entries.empty()) {
                    FBySource.erase(it);
                }
                return true;
            }
        }
        return false;
    }

    /// Takes out every entry that references object.
    void RemoveReference(const QObject *object)
    {
        for (auto group = FBySource.begin(); group != FBySource.end();) {
            TEntries &entries = group.value();
            const auto kept = std::stable_partition(entries.begin(), entries.end(),
                                                    [object](const TEntryPtr &e) { return !e->References(object); });
            for (auto it = kept; it != entries.end(); ++it) {
                (*it)->MarkRemoved();
                Retire(*it);
            }
            entries.erase(kept, entries.end());
            group = entries.empty() ? FBySource.erase(group) : std::next(group);
        }
    }

    /// Lets every entry that holds an object being destroyed forget it.
    void ClearObjectReferences(const QObject *object)
    {
        for (const TEntryPtr &entry : Collect([object](const TEntry &e) { return e.HoldsValue(object); })) {
            if (!entry->IsRemoved()) {
                entry->ClearObjectReferences(object);
            }
        }
    }

    /// Every entry that satisfies the predicate, each group from its last entry to its first.
    template <class TPredicate> TEntries Collect(TPredicate predicate) const
    {
        TEntries result;
        for (auto group = FBySource.cbegin(); group != FBySource.cend(); ++group) {
            for (auto it = group.value().rbegin(); it != group.value().rend(); ++it) {
                if (predicate(**it)) {
                    result.push_back(*it);
                }
            }
        }
        return result;
    }

    void Clear()
    {
        for (auto group = FBySource.begin(); group != FBySource.end(); ++group) {
            for (const TEntryPtr &entry : group.value()) {
                entry->MarkRemoved();
                Retire(entry);
            }
        }
        FBySource.clear();
    }

private:
    /// Keeps an entry that leaves the registry alive while a pass may still hold it.
    void Retire(const TEntryPtr &entry)
    {
        if (FPassDepth > 0) {
            FRetired.push_back(entry);
        }
    }

    QHash<const QObject *, TEntries> FBySource;
    // Passes running (nested), and the entries taken out while they run (owned until the end).
    int FPassDepth = 0;
    TEntries FRetired;
};

} // namespace Tallowin
