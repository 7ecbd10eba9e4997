// The main view model's delimited-text import and export and the JSON export: the values each
// dialog starts from, the names derived for an export, and the values stored back afterwards.
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TDLTable.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "shell/TTallowinMainViewModel.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/ITextTransferUi.h"
#include "transfer/TJSONExporter.h"
#include "transfer/TJsonExportOptions.h"
#include "ui/IUISettings.h"
#include "ui/Localization.h"
#include "ui/TFont.h"
#include "ui/views/TQeltEdit.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace Tallowin {

namespace {

const QString TextFolderKey = QStringLiteral("LastTextFileFolder");
const QString TextFileKey = QStringLiteral("LastTextFile");
const QString DelimiterKey = QStringLiteral("LastDelimiter");
const QString JsonFolderKey = QStringLiteral("LastJSONFileFolder");
const QString JsonFileKey = QStringLiteral("LastJSONFile");

// The characters a file name cannot hold on some systems, which an export name leaves out.
const QString ForbiddenCharacters = QStringLiteral("*/?[\\]");

// Without a settings service the key reads as an empty string, so callers need no check of their
// own.
QString StoredValue(const QString &key)
{
    const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
    return settings ? settings->GetValues(key) : QString();
}

void StoreValue(const QString &key, const QString &value)
{
    // Without a settings service the value is dropped silently, the counterpart of the empty read
    // above.
    if (const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>())
        settings->SetValues(key, value);
}

// A table dataset's table, or the single table a query reads; dequoted; empty otherwise.
QString DataSetTableName(TDataSet *dataSet)
{
    if (auto *table = qobject_cast<TDLTable *>(dataSet))
        return DequoteIdentifier(SplitObjectName(table->TableName()).Name);
    // A query names a table only if its parser counts exactly one. A join of two tables has a
    // count of 2 and falls through to the empty result.
    if (auto *query = qobject_cast<TDLSQLDataSet *>(dataSet)) {
        const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(query->SQLStr());
        if (parser && parser->GetTableCount() == 1)
            return DequoteIdentifier(SplitObjectName(parser->GetFirstTableName()).Name);
    }
    return QString();
}

// Works on its own copy of the text and closes the gaps: "a/b*c" becomes "abc".
QString WithoutForbidden(QString text)
{
    for (QChar character : ForbiddenCharacters)
        text.remove(character);
    return text;
}

QString GridCaptionOf(QObject *grid)
{
    ITextTransferUi *ui = TextTransferUi();
    return ui && grid ? ui->GridCaption(grid) : QString();
}

} // namespace

// The grid's caption comes first, then the table name, then a localized general title.
// DefaultExportName tries the first two in the opposite order.
QString TTallowinMainViewModel::ExportTitle() const
{
    QString title = GridCaptionOf(CurrentGrid());
    if (title.isEmpty())
        title = DataSetTableName(CurrentDataSet());
    return title.isEmpty() ? Localize(QStringLiteral("Query result")) : title;
}

QString TTallowinMainViewModel::DefaultExportName() const
{
    const QString table = WithoutForbidden(DataSetTableName(CurrentDataSet()));
    if (!table.isEmpty())
        return table;
    QString caption = GridCaptionOf(CurrentGrid());
    // In a caption the forbidden characters turn into blanks, not nothing, so that words stay
    // apart. "A / B" first becomes A and B with three blanks between them, and the expression
    // below shrinks these to one: "A B".
    for (QChar character : ForbiddenCharacters)
        caption.replace(character, QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return caption.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString TTallowinMainViewModel::DefaultExportFile(const QString &ext, const QString &folderKey,
                                                  const QString &fileKey) const
{
    const QString name = DefaultExportName();
    // With no name to build on, the last exported file is offered whole; the folder and the
    // extension play no part then.
    if (name.isEmpty())
        return StoredValue(fileKey);
    QString folder = StoredValue(folderKey);
    // Folder "/data", name "Orders" and extension ".json" give "/data/Orders.json". An empty
    // folder stays empty, because a slash added to it would point at the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name + ext;
}

void TTallowinMainViewModel::acImportTextFileExecute(QObject *)
{
    TDLSQLiteDatabase *database = CurrentDatabase();
    ITextTransferUi *ui = TextTransferUi();
    if (!database || !ui)
        return;
    // The font stays Qt's default unless the settings service exists and has an application font.
    QFont font;
    if (const std::shared_ptr<IUISettings> settings = GetService<IUISettings>();
        settings && settings->ApplicationFont())
        font = ToQFont(*settings->ApplicationFont());
    QString folder = StoredValue(TextFolderKey);
    QString fileName = StoredValue(TextFileKey);
    // The guard holds both strings by reference, so it stores what they contain when the function
    // ends, also if the import throws. It must be declared after them, so that it runs before they
    // are destroyed.
    const auto store = qScopeGuard([&folder, &fileName] {
        StoreValue(TextFolderKey, folder);
        StoreValue(TextFileKey, fileName);
    });
    ui->ImportTextFile(*database, font, folder, fileName);
}

void TTallowinMainViewModel::acExportToTextFileExecute(QObject *)
{
    ITextTransferUi *ui = TextTransferUi();
    if (!CurrentDataSet() || !ui)
        return;
    TTextExportArgs args;
    args.DataSet = CurrentDataSet();
    args.TextDataPath = StoredValue(TextFolderKey);
    args.TextFileName = StoredValue(TextFileKey);
    // The added comma keeps at(0) valid. A stored ";" gives ";," and so ';', while an empty value
    // gives ','.
    args.Delimiter = (StoredValue(DelimiterKey) + QLatin1Char(',')).at(0);
    args.DataSetName = DefaultExportName();
    args.Source = ExportTitle();
    const auto store = qScopeGuard([&args] {
        StoreValue(TextFolderKey, args.TextDataPath);
        StoreValue(TextFileKey, args.TextFileName);
        // A null delimiter is stored as an empty string, which the next export turns back into a
        // comma.
        StoreValue(DelimiterKey, args.Delimiter.isNull() ? QString() : QString(args.Delimiter));
    });
    ui->ExportTextFile(args);
}

void TTallowinMainViewModel::acExportToJSONExecute(QObject *)
{
    ITextTransferUi *ui = TextTransferUi();
    TDataSet *dataSet = CurrentDataSet();
    const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
    if (!dataSet || !ui || !settings)
        return;
    TJsonExportOptions options;
    options.Load(*settings);
    // The name and the source are set after Load, so that they replace whatever the saved options
    // held for them.
    options.SetFileName(DefaultExportFile(QStringLiteral(".json"), JsonFolderKey, JsonFileKey));
    options.SetSource(ExportTitle());
    // A refused dialog ends here, before the options, the folder or the file name are stored.
    if (!ui->EditJsonExportOptions(options))
        return;
    // The choices are saved before the export runs, so they are kept even if writing the file
    // fails.
    options.Save(*settings);
    const QString fileName = options.FileName();
    // The folder is taken from the name as the dialog left it, so the next export starts where
    // this one went.
    settings->SetValues(JsonFolderKey, QFileInfo(fileName).absolutePath());
    settings->SetValues(JsonFileKey, fileName);
    ExportDataSetToJSONFile(dataSet, fileName, options.IncludeBlobs(), options.Indented(), options.ValueFormat());
    ui->OpenExportedFile(fileName);
}

} // namespace Tallowin
