// A workbook read from a file: its worksheets in order, each with its title and rows of cell
// texts. The XLSX, ODS and XLS readers fill it; FindSpreadsheetReader gives the reader of an
// extension.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace Tallowin {

/// One worksheet. Rows run to the last row with a value and each row to its last cell with a
/// value; a missing cell has no text. Cell texts follow one notation for every format: numbers in
/// plain decimal notation with "." (no exponent), Booleans "true" and "false", dates
/// "yyyy-mm-dd", date-times "yyyy-mm-dd hh:nn:ss" (".zzz" when the milliseconds are not 0), times
/// "hh:nn:ss", errors as their text ("#DIV/0!"), formulas as their cached value.
struct TWorksheet
{
    QString Title;
    std::vector<std::vector<std::optional<QString>>> Rows;

    int RowCount() const { return int(Rows.size()); }
    int CellCount(int row) const { return row >= 0 && row < RowCount() ? int(Rows[row].size()) : 0; }
    /// The cell's text; null when the cell does not exist.
    const QString *Cell(int column, int row) const
    {
        if (row < 0 || row >= RowCount() || column < 0 || column >= int(Rows[row].size()) || !Rows[row][column])
            return nullptr;
        return &*Rows[row][column];
    }
    /// Stores a cell's text, growing the rows and the row as needed.
    void SetCell(int column, int row, QString text);
};

struct TWorkbook
{
    std::vector<TWorksheet> Sheets;
};

/// Reads a whole workbook file; raises ECustomException when the file cannot be read as one.
using TSpreadsheetReader = TWorkbook (*)(const QString &fileName);

/// The reader for a file extension without its dot, compared ignoring case: "xlsx", "ods" and
/// "xls"; null for any other.
TSpreadsheetReader FindSpreadsheetReader(const QString &extension);

/// The XLSX reader; raises "The file is not a spreadsheet this program can read" (with the reason
/// as its parameter "Detail") for a file that is no archive or lacks the workbook's parts.
TWorkbook ReadXlsxWorkbook(const QString &fileName);
/// The ODS reader, with the same failures.
TWorkbook ReadOdsWorkbook(const QString &fileName);
/// The XLS reader on freexl, with the same failures. freexl reads no formula results: formula
/// cells (LibreOffice writes Booleans as formulas) are empty; Booleans stored as values read as
/// 1 and 0.
TWorkbook ReadXlsWorkbook(const QString &fileName);

} // namespace Tallowin
