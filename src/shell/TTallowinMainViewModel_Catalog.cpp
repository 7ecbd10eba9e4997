// The extension catalogue command of the main view model: the catalogue window with the
// catalogue's address on the product's web site, then the load dialog for the located library,
// which is loaded only while its SHA-256 is the catalogue's.

#include "shell/ProductWebSite.h"
#include "shell/TExtensionCatalog.h"
#include "shell/TExtensionOptions.h"
#include "shell/TTallowinMainViewModel.h"
#include "ui/IMessageDialog.h"

#include <memory>

namespace Tallowin {

namespace {

bool ChecksumHolds(const QString &fileName, const QString &checksum)
{
    if (FileMatchesChecksum(fileName, checksum))
        return true;
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(ChecksumMismatchText(fileName), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, std::nullopt);
    return false;
}

} // namespace

void TTallowinMainViewModel::acBrowseExtensionsExecute(QObject *)
{
    const TExtensionCatalogDialog &dialog = ExtensionCatalogDialog();
    if (!dialog)
        return;
    TCatalogChoice choice;
    if (!dialog(ProductSiteFile(ProductExtensionCatalogPath()), choice) || choice.FileName.isEmpty())
        return;
    LoadCatalogueExtension(choice.FileName, choice.EntryPoint, choice.Checksum);
}

void TTallowinMainViewModel::LoadCatalogueExtension(const QString &fileName, const QString &entryPoint,
                                                    const QString &checksum)
{
    // Presetting the file loads it for the entry-point guess, so the check comes first.
    if (!ChecksumHolds(fileName, checksum))
        return;
    TExtensionOptions options;
    options.SetFileName(fileName);
    if (!entryPoint.isEmpty())
        options.SetEntryPoint(entryPoint);
    if (!EditObject(options, std::make_shared<TExtensionOptionsContext>()))
        return;
    // The file may have changed while the dialog was open. A file the user picked instead in the
    // dialog is the user's own choice, as with Load Extension.
    if (options.FileName() == fileName && !ChecksumHolds(fileName, checksum))
        return;
    LoadExtension(options.FileName(), options.EntryPoint(), options.Auto(), options.LoadWithDatabase());
}

} // namespace Tallowin
