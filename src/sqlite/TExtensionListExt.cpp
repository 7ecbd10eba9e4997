/*
 * Copies extension entries between the observable list and the plain one, and finds an entry by
 * file and entry point. Every copy is a new object built from three values, so the two lists never
 * share entries.
 */
#include "sqlite/TExtensionListExt.h"

#include "sqlite/TExtensionList.h"

#include <memory>

namespace Tallowin {

TExtensionListExt::TExtensionListExt(QObject *parent) : TQeltObjectList<TSQLiteExtension>(parent) {}

void TExtensionListExt::Assign(const TExtensionList &source)
{
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const TSQLiteExtension *entry = source.Item(i);
        Add(std::make_unique<TSQLiteExtension>(entry->FileName(), entry->EntryPoint(), entry->Auto()));
    }
    EndUpdate();
}

void TExtensionListExt::Assign(const TExtensionListExt &source)
{
    // Assigning a list to itself must stop here, as Clear would destroy the entries about to be
    // copied.
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (const TSQLiteExtension *entry : source)
        Add(std::make_unique<TSQLiteExtension>(entry->FileName(), entry->EntryPoint(), entry->Auto()));
    EndUpdate();
}

void TExtensionListExt::AssignTo(TExtensionList &target) const
{
    // The target's Add refuses duplicates, so it can end up shorter than this list.
    target.Clear();
    for (const TSQLiteExtension *entry : *this)
        target.Add(std::make_unique<TSQLiteExtension>(entry->FileName(), entry->EntryPoint(), entry->Auto()));
}

TSQLiteExtension *TExtensionListExt::Find(const QString &fileName, const QString &entryPoint) const
{
    for (TSQLiteExtension *entry : *this)
        if (SameExtensionFileName(entry->FileName(), fileName) &&
            entry->EntryPoint().compare(entryPoint, Qt::CaseInsensitive) == 0)
            return entry;
    return nullptr;
}

} // namespace Tallowin
