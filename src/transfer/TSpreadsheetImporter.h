// The spreadsheet importer: a worksheet of an XLSX, ODS or XLS workbook, its first row with a cell
// as the column names and the rows below it as records.
#pragma once

#include "platform/spreadsheet/TWorkbook.h"
#include "transfer/TQeltDataImporter.h"

#include <memory>
#include <vector>

namespace Tallowin {

/// Reads a whole workbook through platform/spreadsheet, lists its worksheets as tables (none
/// when there is one), selects one (by name, else the one with the most rows) and imports the
/// rows below its heading row. Owns the loaded workbook; main thread.
class TSpreadsheetImporter : public TQeltDataImporter
{
public:
    TSpreadsheetImporter() = default;
    ~TSpreadsheetImporter() override = default;

    /// The reader of the file's extension (compared in lower case); null for any other.
    static TSpreadsheetReader ExporterFor(const QString &fileName);

    /// Rows below the heading row, never below 0; 0 without a worksheet.
    qint32 Count() const override;
    /// Finds the worksheets and infers the selected one's columns; raises "The file contains no
    /// rows to import" for a workbook without worksheets.
    void Analyze() override;
    /// Raises "The file is not a spreadsheet this program can read" without a reader for the
    /// extension or when the reader fails.
    void LoadFromFile(const QString &fileName) override;
    /// Always raises "The file is not a spreadsheet this program can read".
    void LoadFromStream(QIODevice &stream) override;
    /// One record per row below the heading row; a record that fails is cancelled and reported
    /// as "Row %d: %s".
    void Import(TDataSet &dataSet) override;
    /// Frees the workbook and forgets worksheet, heading row, columns, flags, tables and selection.
    void Reset();

    /// The cell's text, trimmed; empty when the cell does not exist.
    QString CellText(int column, int row) const;
    /// The 0-based row of the column names.
    int HeadingRow() const { return FHeadingRow; }

private:
    void FindSheets();
    void InferColumns();

    std::unique_ptr<TWorkbook> FExport; // the loaded workbook
    const TWorksheet *FSheet = nullptr; // the selected worksheet, in FExport
    int FHeadingRow = 0;
};

} // namespace Tallowin
