// A streaming workbook: one worksheet whose rows are written in order, typed cells with their look,
// and pictures anchored to cells. The XLSX and ODS writers implement it; the registry finds the
// writer for a file extension.
#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Tallowin {

enum class TSpreadsheetCellKind { Empty, String, Number, Boolean, Currency, Date, Time, DateTime };

/// Where a currency text stands beside the amount.
enum class TCurrencyPosition { BeforeValue, AfterValue };

/// A picture shown over its cell, in pixels from the cell's top left corner.
struct TSpreadsheetPicture
{
    QByteArray Bytes; // the encoded picture, any format Qt's image readers take
    QString Name;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

/// One cell: its value and how it looks.
struct TSpreadsheetCell
{
    TSpreadsheetCellKind Kind = TSpreadsheetCellKind::Empty;
    QString Text;     // a String's text; a Currency's currency text
    double Value = 0; // a Number's or Currency's amount, a Boolean as 0 or 1, a Date's, Time's or DateTime's day count
    int Decimals = 0; // Number and Currency
    TCurrencyPosition CurrencyPosition = TCurrencyPosition::BeforeValue;
    bool WordWrap = false;
    std::optional<QRgb> Background;
    std::optional<QRgb> FontColor;
    std::optional<TSpreadsheetPicture> Picture;
};

/// The cells of one row, left to right. The Add functions return the new cell so that its look
/// can be set; the reference holds until the next Add.
class TSpreadsheetRow
{
public:
    TSpreadsheetCell &AddEmpty();
    TSpreadsheetCell &AddString(const QString &text);
    TSpreadsheetCell &AddNumber(double value, int decimals);
    TSpreadsheetCell &AddBoolean(bool value);
    TSpreadsheetCell &AddCurrency(double value, const QString &currencyText, TCurrencyPosition position, int decimals);
    /// Day counts (days since 1899-12-30, the fraction the time of day).
    TSpreadsheetCell &AddDate(double dayCount);
    TSpreadsheetCell &AddTime(double dayCount);
    TSpreadsheetCell &AddDateTime(double dayCount);

    const std::vector<TSpreadsheetCell> &Cells() const { return FCells; }
    std::vector<TSpreadsheetCell> &Cells() { return FCells; }
    void Clear() { FCells.clear(); }

private:
    TSpreadsheetCell &Add(TSpreadsheetCellKind kind);

    std::vector<TSpreadsheetCell> FCells;
};

/// Writes one workbook file. Created for a file name; AddWorksheet once, then the rows in order,
/// then Close, which finishes the file. A writer destroyed without Close (an error on the way)
/// leaves no file. Errors of the underlying library raise ECustomException with its own text.
/// One thread at a time.
class ISpreadsheetWriter
{
public:
    virtual ~ISpreadsheetWriter() = default;
    virtual void AddWorksheet(const QString &title) = 0;
    virtual void WriteRow(const TSpreadsheetRow &row) = 0;
    virtual void Close() = 0;
    /// True when a text was longer than a cell of this format holds and was cut.
    virtual bool TextsWereCut() const = 0;
};

using TSpreadsheetWriterFactory = std::unique_ptr<ISpreadsheetWriter> (*)(const QString &fileName);

/// The writer for a file extension without its dot, compared ignoring case: "xlsx" and "ods";
/// null for any other.
TSpreadsheetWriterFactory FindSpreadsheetWriter(const QString &extension);

} // namespace Tallowin
