// Shared by the parts of the Pascal Script library: a routine as its declaration and binding, the
// user's notation of numbers and dates, and the groups of routines.
#pragma once

#include "platform/pascalscript/TPSExec.h"
#include "platform/pascalscript/TPSTypes.h"

#include <QString>

#include <vector>

namespace Tallowin {

class TPSCompiler;

namespace PasScriptLibrary {

/// One library routine: the declaration passed to the kit exactly as written, and its binding.
struct TRoutine
{
    const char *Declaration;
    TPSNativeFunction Binding;
};

void AddRoutines(TPSCompiler &compiler, const std::vector<TRoutine> &routines);

/// The user's notation (QLocale(), the system's unless the program set another), with the short
/// and long date and time formats in the language's letters ("dd/mm/yyyy", "hh:nn:ss").
struct TNotation
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("$");
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList ShortDayNames; // Sunday first
    QStringList LongDayNames;
};
TNotation UserNotation();

/// "Range check error" (ERangeError).
[[noreturn]] void RaiseRange(TPSExec &exec);
/// EConvertError with the message.
[[noreturn]] void RaiseConvert(TPSExec &exec, const QString &message);

/// The bytes of a TBytes value and back.
QByteArray BytesOf(const TPSValue &value);
void SetBytes(TPSValue &value, const QByteArray &bytes);

/// Format with the language's specifiers over an array of const; EConvertError for a bad format.
QString FormatArgs(TPSExec &exec, const QString &format, const TPSValues &args, const TNotation &notation);
/// FormatFloat's sections, digits, separators, exponents and quoted text.
QString FormatFloatText(const QString &format, double value, const TNotation &notation);
/// FormatDateTime's letters.
QString FormatDateTimeText(const QString &format, double dateTime, const TNotation &notation);

std::vector<TRoutine> FileRoutines();
std::vector<TRoutine> TextRoutines();
std::vector<TRoutine> NumberRoutines();
std::vector<TRoutine> DateRoutines();
std::vector<TRoutine> ByteRoutines();

} // namespace PasScriptLibrary
} // namespace Tallowin
