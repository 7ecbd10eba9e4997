/*
 * Reconciles the displayed extension list with what the driver and the current database report.
 * Update first builds a merged list of wanted entries, then deletes items no longer wanted, and
 * finally updates or adds the rest. Items that stay keep their object and inventory; only their
 * two flags are touched. The returned flag lets a caller skip work when nothing differed.
 */
#include "TExtensionInfoList.h"

#include "sqlite/ISQLiteExtensionHost.h"
#include "sqlite/TExtensionList.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"

#include <algorithm>

namespace Tallowin {

namespace {

// What one list item should look like after the update; file name and entry point together are its
// identity, the two flags its state.
struct TWantedExtension
{
    QString FileName;
    QString EntryPoint;
    bool Loaded = false;
    bool Auto = false;
};

// The flags are left out of the comparison, so a changed flag updates an item instead of replacing
// it.
bool SameExtension(const QString &fileName, const QString &entryPoint, const TSQLiteExtensionInfo &info)
{
    return SameExtensionFileName(fileName, info.FileName()) &&
           entryPoint.compare(info.EntryPoint(), Qt::CaseInsensitive) == 0;
}

} // namespace

TExtensionInfoList::TExtensionInfoList(QObject *parent) : TQeltObjectList(parent) {}

TSQLite3DriverHackExtensionDetail *TExtensionInfoList::ProcessDriver() const
{
    if (FProcessDriver != nullptr)
        return FProcessDriver;
    return qobject_cast<TSQLite3DriverHackExtensionDetail *>(TSQLite3DriverList::Instance().SQLite3Driver());
}

bool TExtensionInfoList::Update(const ISQLiteExtensionHost *database)
{
    TSQLite3DriverHackExtensionDetail *driver = nullptr;
    if (database != nullptr)
        driver = qobject_cast<TSQLite3DriverHackExtensionDetail *>(database->ExtensionDriver());
    // A database whose driver is not of the expected type counts as no database: its loaded
    // extensions are skipped and the process driver's auto-extensions are listed.
    const bool withDatabase = driver != nullptr;
    if (driver == nullptr)
        driver = ProcessDriver();

    std::vector<TWantedExtension> wanted;
    if (driver != nullptr) {
        const TExtensionList &autoExtensions = driver->AutoExtensions();
        for (int i = 0; i < autoExtensions.Count(); ++i)
            wanted.push_back({autoExtensions.Item(i)->FileName(), autoExtensions.Item(i)->EntryPoint(), false, true});
    }
    if (withDatabase) {
        // An auto-extension that is also loaded into the database is one item, with Loaded true
        // and Auto as recorded for the database. Merging here (rather than letting the second
        // occurrence overwrite the first on the list) keeps an unchanged state from being
        // reported as a change on every call.
        const TExtensionList &loaded = database->LoadedExtensions();
        for (int i = 0; i < loaded.Count(); ++i) {
            const TSQLiteExtension &entry = *loaded.Item(i);
            auto same = std::find_if(wanted.begin(), wanted.end(), [&entry](const TWantedExtension &want) {
                return SameExtensionFileName(want.FileName, entry.FileName()) &&
                       want.EntryPoint.compare(entry.EntryPoint(), Qt::CaseInsensitive) == 0;
            });
            if (same != wanted.end()) {
                // For example, an auto-extension enters as Loaded false, Auto true; if the
                // database lists it with Auto false, the merged entry ends as Loaded true, Auto
                // false.
                same->Loaded = true;
                same->Auto = entry.Auto();
            } else {
                wanted.push_back({entry.FileName(), entry.EntryPoint(), true, entry.Auto()});
            }
        }
    }

    // Suppose the list holds A and B, and B and C are wanted: A is deleted, B is kept, C is added
    // and the result is true. Repeating the call with the same input returns false.
    bool changed = false;
    // Running from the end keeps the indexes still to be visited valid after a deletion.
    for (int i = Count() - 1; i >= 0; --i) {
        const TSQLiteExtensionInfo &info = *Items(i);
        bool present = false;
        for (const TWantedExtension &want : wanted)
            present = present || SameExtension(want.FileName, want.EntryPoint, info);
        if (!present) {
            Delete(i);
            changed = true;
        }
    }

    for (const TWantedExtension &want : wanted) {
        TSQLiteExtensionInfo *counterpart = nullptr;
        for (TSQLiteExtensionInfo *info : *this) {
            if (SameExtension(want.FileName, want.EntryPoint, *info)) {
                counterpart = info;
                break;
            }
        }
        if (counterpart != nullptr) {
            if (counterpart->Auto() != want.Auto) {
                counterpart->SetAuto(want.Auto);
                changed = true;
            }
            if (counterpart->Loaded() != want.Loaded) {
                counterpart->SetLoaded(want.Loaded);
                changed = true;
            }
            continue;
        }
        auto info = std::make_unique<TSQLiteExtensionInfo>();
        info->SetFileName(want.FileName);
        info->SetEntryPoint(want.EntryPoint);
        info->SetLoaded(want.Loaded);
        info->SetAuto(want.Auto);
        // The inventory is filled in before the item joins the list, so it is complete when Add
        // makes it visible. An extension that was dropped and comes back is a new item and is
        // examined again.
        if (driver != nullptr)
            driver->UpdateExtensionInfo(*info);
        Add(std::move(info));
        changed = true;
    }
    return changed;
}

} // namespace Tallowin
