#include "platform/spreadsheet/ISpreadsheetWriter.h"
#include "platform/spreadsheet/SpreadsheetWriters_p.h"
#include "platform/spreadsheet/TOdsWriter.h"
#include "platform/spreadsheet/TXlsxWriter.h"

namespace Tallowin {

TSpreadsheetCell &TSpreadsheetRow::Add(TSpreadsheetCellKind kind)
{
    TSpreadsheetCell &cell = FCells.emplace_back();
    cell.Kind = kind;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddEmpty()
{
    return Add(TSpreadsheetCellKind::Empty);
}

TSpreadsheetCell &TSpreadsheetRow::AddString(const QString &text)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::String);
    cell.Text = text;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddNumber(double value, int decimals)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::Number);
    cell.Value = value;
    cell.Decimals = decimals;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddBoolean(bool value)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::Boolean);
    cell.Value = value ? 1 : 0;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddCurrency(double value, const QString &currencyText, TCurrencyPosition position,
                                               int decimals)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::Currency);
    cell.Value = value;
    cell.Text = currencyText;
    cell.CurrencyPosition = position;
    cell.Decimals = decimals;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddDate(double dayCount)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::Date);
    cell.Value = dayCount;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddTime(double dayCount)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::Time);
    cell.Value = dayCount;
    return cell;
}

TSpreadsheetCell &TSpreadsheetRow::AddDateTime(double dayCount)
{
    TSpreadsheetCell &cell = Add(TSpreadsheetCellKind::DateTime);
    cell.Value = dayCount;
    return cell;
}

namespace SpreadsheetWriters {

QString NumberFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

QString ExcelCurrencyFormat(const TSpreadsheetCell &cell)
{
    QString amount = QStringLiteral("#,##0");
    if (cell.Decimals > 0)
        amount += u'.' + QString(cell.Decimals, u'0');
    if (cell.Text.isEmpty())
        return amount;
    QString text = cell.Text;
    text.remove(u'"');
    const QString quoted = u'"' + text + u'"';
    return cell.CurrencyPosition == TCurrencyPosition::BeforeValue ? quoted + amount : amount + quoted;
}

} // namespace SpreadsheetWriters

namespace {

template <class TWriter> std::unique_ptr<ISpreadsheetWriter> MakeWriter(const QString &fileName)
{
    return std::make_unique<TWriter>(fileName);
}

} // namespace

TSpreadsheetWriterFactory FindSpreadsheetWriter(const QString &extension)
{
    struct TEntry
    {
        QLatin1StringView Extension;
        TSpreadsheetWriterFactory Factory;
    };
    static const TEntry writers[] = {
        {QLatin1StringView("xlsx"), &MakeWriter<TXlsxWriter>},
        {QLatin1StringView("ods"), &MakeWriter<TOdsWriter>},
    };
    for (const TEntry &entry : writers) {
        if (extension.compare(entry.Extension, Qt::CaseInsensitive) == 0)
            return entry.Factory;
    }
    return nullptr;
}

} // namespace Tallowin
