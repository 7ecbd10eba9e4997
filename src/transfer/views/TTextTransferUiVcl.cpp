/*
 * Runs the windows of the import and export commands modally and carries values between caller and
 * dialog. For the text dialogs, inputs are set before ShowModal and read back afterwards; the JSON
 * options go to the object editor instead.
 */
#include "transfer/views/TTextTransferUiVcl.h"

#include "objecteditor/TObjectEditor.h"
#include "transfer/TJsonExportOptions.h"
#include "transfer/views/ExportFileNameProp.h"
#include "transfer/views/OpenExportedFile.h"
#include "transfer/views/TJsonExportOptionsViewModel.h"
#include "transfer/views/TfrmTextExport.h"
#include "transfer/views/TfrmTextImport.h"
#include "ui/views/TApplicationForms.h"

#include <QWidget>

#include <memory>

namespace Tallowin {

void TTextTransferUiVcl::ImportTextFile(TDLSQLiteDatabase &database, const QFont &font, QString &textDataPath,
                                        QString &textFileName)
{
    // The dialog is a child of the main form yet owned here; deleting it on return detaches it
    // from its parent, so closed dialogs don't pile up.
    auto dialog = std::make_unique<TfrmTextImport>(ApplicationMainForm());
    dialog->setFont(font);
    dialog->SetDatabase(&database);
    dialog->SetTextDataPath(textDataPath);
    dialog->SetTextFileName(textFileName);
    dialog->ShowModal();
    // Copied back whatever the modal result, so the caller gets the folder and name even after
    // Close.
    textDataPath = dialog->TextDataPath();
    textFileName = dialog->TextFileName();
}

void TTextTransferUiVcl::ExportTextFile(TTextExportArgs &args)
{
    auto dialog = std::make_unique<TfrmTextExport>(ApplicationMainForm());
    dialog->SetDataSet(args.DataSet);
    dialog->SetTextDataPath(args.TextDataPath);
    dialog->SetTextFileName(args.TextFileName);
    dialog->SetDelimiter(args.Delimiter);
    dialog->SetDataSetName(args.DataSetName);
    dialog->SetSource(args.Source);
    dialog->ShowModal();
    args.TextDataPath = dialog->TextDataPath();
    args.TextFileName = dialog->TextFileName();
    args.Delimiter = dialog->Delimiter();
}

bool TTextTransferUiVcl::EditJsonExportOptions(TJsonExportOptions &options)
{
    return ObjectEditorClass().EditObject(options, CreateExportFileNameContext());
}

void TTextTransferUiVcl::OpenExportedFile(const QString &fileName)
{
    // The qualification is needed: the bare name would find this method and recurse without end.
    Tallowin::OpenExportedFile(fileName);
}

QString TTextTransferUiVcl::GridCaption(QObject *grid)
{
    // A null pointer or an object that is no widget gives an empty caption, as does an empty
    // caption function.
    auto *widget = qobject_cast<QWidget *>(grid);
    return FGridCaption && widget ? FGridCaption(widget) : QString();
}

void RegisterTextTransferUi(TTextTransferUiVcl::TGridCaptionFunc gridCaption)
{
    // The model is registered first, so it is in place before any command can reach the new
    // interface.
    RegisterJsonExportOptionsViewModel();
    SetTextTransferUi(std::make_shared<TTextTransferUiVcl>(std::move(gridCaption)));
}

} // namespace Tallowin
