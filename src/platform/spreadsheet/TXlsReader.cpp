// The XLS reader on freexl: the sheets of a BIFF workbook with their names, dimensions and cell
// values. freexl reads no formula results: formula cells come back empty.
#include "platform/spreadsheet/SpreadsheetReaders_p.h"
#include "platform/spreadsheet/TWorkbook.h"

#include <QFile>

#include <freexl.h>

namespace Tallowin {

using namespace SpreadsheetReaders;

namespace {

/// The freexl handle, closed when the scope ends.
class TFreeXLHandle
{
public:
    explicit TFreeXLHandle(const QString &fileName)
    {
        // encodeName gives the path in the file system's 8-bit encoding. The temporary byte array
        // lives to the end of the full expression, so its pointer holds through the call.
        const int result = freexl_open(QFile::encodeName(fileName).constData(), &FHandle);
        if (result != FREEXL_OK) {
            FHandle = nullptr;
            FailUnreadable(QStringLiteral("freexl error %1").arg(result));
        }
    }
    ~TFreeXLHandle()
    {
        if (FHandle != nullptr)
            freexl_close(FHandle);
    }
    // A copy would hold the same pointer, and the second destructor would close it again.
    TFreeXLHandle(const TFreeXLHandle &) = delete;
    TFreeXLHandle &operator=(const TFreeXLHandle &) = delete;

    const void *Handle() const { return FHandle; }
    // Turns a freexl result code into the reader's failure, naming the step. When it raises,
    // unwinding destroys the handle in ReadXlsWorkbook, which closes the file.
    void Check(int result, const char *step) const
    {
        if (result != FREEXL_OK)
            FailUnreadable(QStringLiteral("freexl error %1 in %2").arg(result).arg(QLatin1StringView(step)));
    }

private:
    const void *FHandle = nullptr;
};

// An empty result means there is nothing to store. Texts are copied into a QString here, so they
// don't depend on freexl's memory after the handle closes.
QString CellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // freexl's date forms are this notation already: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "hh:nn:ss".
        return cell.value.text_value != nullptr ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}

} // namespace

TWorkbook ReadXlsWorkbook(const QString &fileName)
{
    const TFreeXLHandle xls(fileName);
    unsigned int sheetCount = 0;
    xls.Check(freexl_get_info(xls.Handle(), FREEXL_BIFF_SHEET_COUNT, &sheetCount), "the sheet count");
    TWorkbook workbook;
    // freexl takes sheet indexes as unsigned short. The second bound keeps the casts exact: index
    // 65536 would wrap to 0 and read the first sheet again.
    for (unsigned int index = 0; index < sheetCount && index <= 0xFFFF; ++index) {
        TWorksheet sheet;
        const char *name = nullptr;
        xls.Check(freexl_get_worksheet_name(xls.Handle(), (unsigned short)index, &name), "a sheet name");
        sheet.Title = name != nullptr ? QString::fromUtf8(name) : QString();
        // The dimensions and the cell values below are those of the active worksheet, so it must
        // be selected first.
        xls.Check(freexl_select_active_worksheet(xls.Handle(), (unsigned short)index), "a sheet");
        unsigned int rows = 0;
        unsigned short columns = 0;
        xls.Check(freexl_worksheet_dimensions(xls.Handle(), &rows, &columns), "the dimensions");
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                // A cell that fails is passed over and the sheet goes on, whereas the calls above
                // end the whole read through Check.
                if (freexl_get_cell_value(xls.Handle(), row, column, &cell) != FREEXL_OK)
                    continue;
                QString text = CellText(cell);
                // Storing only real texts lets the rows end at the last value, even where freexl's
                // dimensions reach further.
                if (!text.isEmpty())
                    sheet.SetCell(column, int(row), std::move(text));
            }
        }
        workbook.Sheets.push_back(std::move(sheet));
    }
    return workbook;
}

} // namespace Tallowin
