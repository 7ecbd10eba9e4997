// The widget side of the import and export commands' windows, and its registration.
#pragma once

#include "transfer/ITextTransferUi.h"

#include <functional>

class QWidget;

namespace Tallowin {

/// The real dialogs: TfrmTextImport, TfrmTextExport and the object editor over the JSON
/// options with the export file-name context; the grid caption through the function given at
/// registration. Main thread.
class TTextTransferUiVcl : public ITextTransferUi
{
public:
    using TGridCaptionFunc = std::function<QString(QWidget *grid)>;

    explicit TTextTransferUiVcl(TGridCaptionFunc gridCaption) : FGridCaption(std::move(gridCaption)) {}

    void ImportTextFile(TDLSQLiteDatabase &database, const QFont &font, QString &textDataPath,
                        QString &textFileName) override;
    void ExportTextFile(TTextExportArgs &args) override;
    bool EditJsonExportOptions(TJsonExportOptions &options) override;
    void OpenExportedFile(const QString &fileName) override;
    QString GridCaption(QObject *grid) override;

private:
    TGridCaptionFunc FGridCaption;
};

/// Installs TTextTransferUiVcl and registers the JSON options' model. Start-up; once.
void RegisterTextTransferUi(TTextTransferUiVcl::TGridCaptionFunc gridCaption);

} // namespace Tallowin
