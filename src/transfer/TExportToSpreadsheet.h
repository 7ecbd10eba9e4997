// The records of a dataset as one worksheet of an XLSX or ODS workbook, with typed and coloured
// cells, the pictures of binary columns shown in their cells and notes about binary values that
// were not stored.
#pragma once

#include "platform/spreadsheet/ISpreadsheetWriter.h"
#include "transfer/IJsonbTexts.h"
#include "transfer/IPictureFormats.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class TDataSet;
class TDLDataSet;
class TDLSQLDataSet;
class TField;

/// The placeholder of a binary value that was not stored.
inline constexpr QLatin1StringView SpreadsheetBlobText("(blob)");
/// The largest binary value written as its x'...' literal: 32767 characters, a cell's limit.
inline constexpr qsizetype SpreadsheetMaxBlobBytes = 16382;

/// Writes the visible data fields of a dataset as one worksheet: a dark heading row of display
/// labels, then one row per record (typed cells, word wrap, every second record on light grey),
/// rows produced one by one while the file is written. A plain object, used for one export at a
/// time on the main thread; ErrorLog is not owned.
class TExportToSpreadsheet
{
public:
    TExportToSpreadsheet();

    /// Binary values as x'...' texts instead of pictures and placeholders.
    bool IncludeBlobs() const { return FIncludeBlobs; }
    void SetIncludeBlobs(bool value) { FIncludeBlobs = value; }
    /// Receives the notes after the export; may be null.
    QStringList *ErrorLog() const { return FErrorLog; }
    void SetErrorLog(QStringList *value) { FErrorLog = value; }
    /// Where pictures are recognised; the registered service unless replaced. Null: none is.
    void SetPictureFormats(std::shared_ptr<IPictureFormats> value) { FPictureFormats = std::move(value); }
    /// Where JSONB values get their text; the engine's unless replaced.
    void SetJsonbTexts(std::shared_ptr<IJsonbTexts> value);

    /// Writes the dataset's records from its current position on (the caller goes to the first
    /// record and makes the record count complete) into fileName, in the format of extension
    /// (without its dot). An extension without a writer raises "This program cannot write .%s
    /// files. Save as .xlsx or .ods." before anything is written; errors of the writer and the
    /// dataset propagate, and no file is then left by the writer.
    void DoExport(TDataSet *dataSet, const QString &worksheetName, const QString &fileName, const QString &extension);

private:
    /// How a field's value is read: through the field's getters, or by one direct read of the
    /// dataset that answers null and the value together (the dataset kit's own field classes,
    /// whose getters end in the same read).
    enum class TValueRead : quint8 { Getters, Int64, Double, WideText };
    struct TExportedField
    {
        TField *Field = nullptr;
        TValueRead Read = TValueRead::Getters;
    };

    static TValueRead ValueReadOf(const TField *field);
    void FillRow(qint64 row);
    void AddFieldCell(const TExportedField &exported);
    /// The cell of a value read directly; false when the dataset did not answer the read.
    bool AddDirectCell(const TExportedField &exported, bool mayBeSuspicious);
    void AddBlobCell(TField *field);
    bool AddImageCell(const QByteArray &bytes);
    void AddBlobTextCell(TField *field, const QByteArray &bytes);
    void ReportBlobNotes();

    TDataSet *FDataSet = nullptr;
    TDLDataSet *FDLDataSet = nullptr;
    TDLSQLDataSet *FSQLDataSet = nullptr; // FDLDataSet when it is an SQL dataset
    bool FIncludeBlobs = false;
    QStringList *FErrorLog = nullptr;
    std::shared_ptr<IPictureFormats> FPictureFormats;
    std::shared_ptr<IJsonbTexts> FJsonbTexts;
    int FBlobs = 0;
    bool FHasOversizeBlobs = false;
    bool FHasCaptions = false;
    bool FHasCutTexts = false;
    std::vector<TExportedField> FFields;
    TSpreadsheetRow FRow;
    QByteArray FBytes;
};

/// The extension's writer; raises "This program cannot write .%s files. Save as .xlsx or .ods."
/// with the extension in lower case when there is none.
TSpreadsheetWriterFactory RequireSpreadsheetWriter(const QString &extension);

/// Exports every record with the dataset's controls disabled, after moving to the last and the
/// first record so that the record count is complete; the current record and the controls are
/// restored on every path.
void ExportDataSetToSpreadsheet(TDataSet *dataSet, const QString &worksheetName, const QString &fileName,
                                const QString &extension, bool includeBlobs, QStringList *errorLog);

} // namespace Tallowin
