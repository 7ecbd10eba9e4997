// What the main window's import and export commands show through windows of the presentation
// layer: the text import and export dialogs, the JSON export's option dialog and the opening of
// an exported file. The composition root installs the widget side.
#pragma once

#include <QChar>
#include <QFont>
#include <QString>

#include <memory>

class QObject;

namespace Tallowin {

class TDataSet;
class TDLSQLiteDatabase;
class TJsonExportOptions;

/// What the text export dialog starts with and, for the last three, ends with.
struct TTextExportArgs
{
    TDataSet *DataSet = nullptr;
    QString DataSetName;
    QString Source;
    QString TextDataPath;
    QString TextFileName;
    QChar Delimiter = QLatin1Char(',');
};

/// The windows of the import and export commands. The application installs the widget
/// implementation; tests may install a fake. Every dialog is modal; main thread.
class ITextTransferUi
{
public:
    virtual ~ITextTransferUi() = default;

    /// The text import dialog over the connection (not owned), in the font; the folder and the
    /// file name come back as the dialog left them, whatever the outcome.
    virtual void ImportTextFile(TDLSQLiteDatabase &database, const QFont &font, QString &textDataPath,
                                QString &textFileName) = 0;
    /// The text export dialog; folder, file name and delimiter come back as it left them.
    virtual void ExportTextFile(TTextExportArgs &args) = 0;
    /// The JSON export's option dialog, which refuses OK without a file name; true on OK with
    /// the options changed, false on Cancel with them unchanged.
    virtual bool EditJsonExportOptions(TJsonExportOptions &options) = 0;
    /// Opens an exported file as the setting OpenExportedFile says.
    virtual void OpenExportedFile(const QString &fileName) = 0;
    /// The caption of the group box around the grid (trimmed); empty when there is none.
    virtual QString GridCaption(QObject *grid) = 0;
};

/// The installed implementation; null until one is installed.
ITextTransferUi *TextTransferUi();
/// Installs the implementation (null removes it).
void SetTextTransferUi(std::shared_ptr<ITextTransferUi> ui);

} // namespace Tallowin
