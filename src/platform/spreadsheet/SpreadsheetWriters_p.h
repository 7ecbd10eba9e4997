// Helpers the two workbook writers share: number format texts and the picture formats.
#pragma once

#include "platform/spreadsheet/ISpreadsheetWriter.h"

#include <QString>

namespace Tallowin::SpreadsheetWriters {

/// "0" for no decimals, else "0." and one "0" per decimal place.
QString NumberFormat(int decimals);
/// A currency cell's Excel format: grouped thousands, its decimals and the currency text
/// (quoted) before or after the amount.
QString ExcelCurrencyFormat(const TSpreadsheetCell &cell);

} // namespace Tallowin::SpreadsheetWriters

namespace Tallowin {
using SpreadsheetWriters::ExcelCurrencyFormat;
using SpreadsheetWriters::NumberFormat;
} // namespace Tallowin
