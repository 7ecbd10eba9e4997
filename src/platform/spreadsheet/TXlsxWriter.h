// The XLSX workbook writer on libxlsxwriter, in its constant-memory mode.
#pragma once

#include "platform/spreadsheet/ISpreadsheetWriter.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Tallowin {

class TCNumbersLocale;

/// The longest text an XLSX cell holds, in characters.
inline constexpr qsizetype XlsxMaxTextLength = 32767;
/// The longest worksheet name of an XLSX file.
inline constexpr qsizetype XlsxMaxSheetNameLength = 31;

/// The worksheet name XLSX accepts: each of []:*?/\ and a leading or trailing apostrophe become
/// "_", cut to 31 characters.
QString XlsxSheetName(const QString &title);

/// Writes an XLSX file through libxlsxwriter. Each row goes to the worksheet's temporary file
/// when the next one starts (constant-memory mode), so memory does not grow with the rows; the
/// file itself is written by Close. Formats are made once per look and reused. Limits of the
/// format are met rather than refused: texts longer than 32767 characters are cut (TextsWereCut),
/// dates before 1900-01-01 or after 9999-12-31 are written as their ISO text. Pictures that the
/// library does not take (TIFF, ICO) are stored as PNG. Owns the workbook; one thread at a time.
class TXlsxWriter final : public ISpreadsheetWriter
{
public:
    explicit TXlsxWriter(const QString &fileName);
    ~TXlsxWriter() override;
    TXlsxWriter(const TXlsxWriter &) = delete;
    TXlsxWriter &operator=(const TXlsxWriter &) = delete;

    void AddWorksheet(const QString &title) override;
    void WriteRow(const TSpreadsheetRow &row) override;
    void Close() override;
    bool TextsWereCut() const override { return FTextsWereCut; }

private:
    /// The number format's kind (Empty: general), decimals, currency position, word wrap,
    /// background and font colour (-1: none), currency text.
    using TFormatKey = std::tuple<int, int, int, bool, qint64, qint64, QString>;

    /// The formats a column used last, most recent first: rows alternate between two looks.
    struct TColumnFormats
    {
        struct TEntry
        {
            TFormatKey Key;
            lxw_format *Format = nullptr;
            bool Used = false;
        };
        TEntry Entries[2];
    };

    lxw_format *Format(int column, TSpreadsheetCellKind kind, const TSpreadsheetCell &cell);
    lxw_format *MakeFormat(const TFormatKey &key, TSpreadsheetCellKind kind, const TSpreadsheetCell &cell);
    void WriteCell(int column, const TSpreadsheetCell &cell);
    void WriteText(int column, const QString &text, lxw_format *format);
    void WriteDayCount(int column, const TSpreadsheetCell &cell);
    void InsertPicture(int column, const TSpreadsheetPicture &picture);

    QByteArray FFileName;
    std::unique_ptr<TCNumbersLocale> FNumbers;   // the C notation of numbers the library's calls use
    lxw_workbook *FWorkbook = nullptr;           // owned: freed unwritten unless Close wrote it
    lxw_worksheet *FSheet = nullptr;             // belongs to FWorkbook
    std::map<TFormatKey, lxw_format *> FFormats; // belong to FWorkbook
    std::vector<TColumnFormats> FColumnFormats;  // the last formats of FFormats each column used
    quint32 FRow = 0;
    bool FTextsWereCut = false;
    QByteArray FScratch;
};

} // namespace Tallowin
