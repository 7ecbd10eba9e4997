// The extension commands of the main view model: the load dialog, unloading the extension
// selected in the Extensions tab, and remembering it for the current database.

#include "foundation/TUpdateScope.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TExtensionOptions.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TTallowinExtensionsViewModel.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLiteExtensionInfo.h"

#include <memory>

namespace Tallowin {

// Puts up the load dialog and passes unload and remember requests on to the rest of the model. The
// two-argument LoadExtension pre-fills the dialog and, once it is accepted, hands over to the
// four-argument overload; the menu command enters by the same way with empty arguments. Unloading
// and remembering work on the object in FCurrentExtension and return early when it is not a
// TSQLiteExtensionInfo.
void TTallowinMainViewModel::LoadExtension(const QString &fileName, const QString &entryPoint)
{
    TExtensionOptions options;
    // An empty argument is not passed on, so the option keeps the value TExtensionOptions starts
    // with.
    if (!fileName.isEmpty())
        options.SetFileName(fileName);
    if (!entryPoint.isEmpty())
        options.SetEntryPoint(entryPoint);
    if (!EditObject(options, std::make_shared<TExtensionOptionsContext>()))
        return;
    // The values are read back from the options and not from the parameters, because the user may
    // have changed them in the dialog.
    LoadExtension(options.FileName(), options.EntryPoint(), options.Auto(), options.LoadWithDatabase());
}

void TTallowinMainViewModel::acLoadExtensionExecute(QObject *)
{
    LoadExtension(QString(), QString());
}

void TTallowinMainViewModel::acUnloadExtensionExecute(QObject *)
{
    const auto *extension = qobject_cast<const TSQLiteExtensionInfo *>(FCurrentExtension.data());
    if (!extension)
        return;
    // The info goes with the next refresh of the tab: what is needed of it is copied first.
    const QString fileName = extension->FileName();
    const QString entryPoint = extension->EntryPoint();
    const bool isAuto = extension->Auto();
    QString aliasName;
    QString itemName;
    // The guard below captures both names by reference, so they are declared before it and outlive
    // it.
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    const TClosingScope reselect([&]() { FMetadataList->SelectItem(aliasName, itemName); });
    if (isAuto)
        UnregisterAutoExtension(fileName, entryPoint);
    else if (TDLSQLiteDatabase *database = CurrentDatabase())
        UnloadDatabaseExtension(*database, fileName, entryPoint);
}

// Works as a toggle on the pair of database file and extension: a remembered extension is
// forgotten, another one is remembered.
void TTallowinMainViewModel::acExtensionForDatabaseExecute(QObject *)
{
    const auto *extension = qobject_cast<const TSQLiteExtensionInfo *>(FCurrentExtension.data());
    TDLSQLiteDatabase *database = CurrentDatabase();
    TTallowinSettings *settings = ApplicationSettings();
    if (!extension || !database || !settings)
        return;
    TExtensionProfileList *profiles = settings->ExtensionProfiles();
    if (IsExtensionRemembered(extension->FileName(), extension->EntryPoint()))
        profiles->Forget(database->FileName(), extension->FileName(), extension->EntryPoint());
    else
        profiles->Remember(database->FileName(), extension->FileName(), extension->EntryPoint());
    // The refresh comes after the last read of the extension pointer. Without an Extensions tab
    // only the profile changes.
    if (auto *tab =
            qobject_cast<TTallowinExtensionsViewModel *>(FindTab(TTallowinExtensionsViewModel::staticMetaObject)))
        tab->RefreshProfiles();
    ScheduleEnableActions();
}

} // namespace Tallowin
