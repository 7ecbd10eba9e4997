/*
 * Supplies a script compiler with constants, types and native routines for text, numbers and
 * bytes, and with console procedures that pass through the script engine. Register is the entry
 * point: it adds types before the routine lists whose declarations name them, and AddRoutines
 * hands each declaration and its binding to the compiler. When a script calls a routine, its
 * binding reads the arguments from the call context, runs one of the helpers here and stores the
 * outcome in the result or in an out argument. Conversions that depend on regional habits take a
 * fresh TNotation from UserNotation on each call, so no notation is kept between calls. Failures
 * either raise EConvertError or, in the Try and Def variants, come back as False or the default.
 */
#include "scripting/PasScriptLibrary.h"

#include "foundation/AnsiCodePage.h"
#include "platform/pascalscript/TPSBuiltins.h"
#include "platform/pascalscript/TPSCompiler.h"
#include "scripting/PasScriptLibrary_p.h"
#include "scripting/TScriptEngine.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Tallowin::PasScriptLibrary {

// --- shared helpers ---

void AddRoutines(TPSCompiler &c, const std::vector<TRoutine> &routines)
{
    // Every declaration is source text in the script language, so a type it names must already be
    // known to the compiler.
    for (const TRoutine &routine : routines)
        c.AddFunction(QString::fromLatin1(routine.Declaration), routine.Binding);
}

namespace {

/// Qt's date and time format letters in the language's: M becomes m, m (minutes) n, AP ampm; the
/// first separator becomes "/" (dates) or ":" (times), the separator the notation names.
QString TranslateFormat(const QString &qt, QChar separatorMark, QChar &separator)
{
    // Works one character at a time: replacing M by m throughout and then m by n would turn months
    // into minutes.
    QString out;
    bool separatorFound = false;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar ch = qt.at(i);
        if (ch == u'\'') {
            // Quoted words are copied unchanged, only with double quotes around them, so that
            // letters inside, such as the "de" of a Spanish date, are not taken for format
            // letters. An unclosed quote runs to the end.
            const qsizetype end = qt.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? qt.size() : end;
            out += QLatin1Char('"') + qt.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
        } else if (ch == u'M') {
            out += u'm';
        } else if (ch == u'm') {
            out += u'n';
        } else if (ch == u'H') {
            out += u'h';
        } else if (ch == u'A' || ch == u'a') {
            // Qt writes the marker as one or two letters; both forms become a single "ampm".
            if (i + 1 < qt.size() && (qt.at(i + 1) == u'P' || qt.at(i + 1) == u'p'))
                ++i;
            out += QStringLiteral("ampm");
        } else if (ch == u't') {
            // the time zone: left out
        } else if (!ch.isLetter() && !ch.isSpace() && ch != u',') {
            // The first symbol that is not a letter, blank or comma is the separator: "dd.MM.yyyy"
            // becomes "dd/mm/yyyy" with "." reported. Further symbols stay as they are unless they
            // equal it. If none is found, the caller's separator is left alone.
            if (!separatorFound) {
                separator = ch;
                separatorFound = true;
            }
            out += ch == separator ? separatorMark : ch;
        } else {
            out += ch;
        }
    }
    // Removes the blank that a dropped time zone leaves behind, as in "HH:mm:ss t".
    return out.trimmed();
}

} // namespace

TNotation UserNotation()
{
    // The default locale is read anew on each call, so a change to it shows in the next
    // conversion.
    const QLocale locale;
    TNotation n;
    // The notation holds a single character for each separator, so only the first one of the
    // locale's text is used; an empty text falls back to "." or ",".
    n.DecimalSeparator = locale.decimalPoint().isEmpty() ? u'.' : locale.decimalPoint().at(0);
    n.ThousandSeparator = locale.groupSeparator().isEmpty() ? u',' : locale.groupSeparator().at(0);
    n.ShortDateFormat = TranslateFormat(locale.dateFormat(QLocale::ShortFormat), u'/', n.DateSeparator);
    // Receives the separators of the long formats, so that they do not overwrite those found in
    // the short ones.
    QChar unused;
    n.LongDateFormat = TranslateFormat(locale.dateFormat(QLocale::LongFormat), u'/', unused);
    n.ShortTimeFormat = TranslateFormat(locale.timeFormat(QLocale::ShortFormat), u':', n.TimeSeparator);
    n.LongTimeFormat = TranslateFormat(locale.timeFormat(QLocale::LongFormat), u':', unused);
    n.TimeAMString = locale.amText();
    n.TimePMString = locale.pmText();
    n.CurrencyString = locale.currencySymbol();
    for (int month = 1; month <= 12; ++month) {
        n.ShortMonthNames << locale.monthName(month, QLocale::ShortFormat);
        n.LongMonthNames << locale.monthName(month, QLocale::LongFormat);
    }
    // Qt counts Monday as 1 and Sunday as 7, while these lists begin with Sunday.
    for (int day : {7, 1, 2, 3, 4, 5, 6}) {
        n.ShortDayNames << locale.dayName(day, QLocale::ShortFormat);
        n.LongDayNames << locale.dayName(day, QLocale::LongFormat);
    }
    return n;
}

void RaiseRange(TPSExec &exec)
{
    exec.Raise(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
}

// BadFormat in the format code is marked noreturn and ends here, so Raise has to leave by way of
// an exception.
void RaiseConvert(TPSExec &exec, const QString &message)
{
    exec.Raise(message, QStringLiteral("EConvertError"));
}

QByteArray BytesOf(const TPSValue &value)
{
    QByteArray bytes;
    if (value.A) {
        bytes.reserve(static_cast<qsizetype>(value.A->size()));
        for (const TPSValue &b : *value.A)
            bytes.append(static_cast<char>(b.I));
    }
    return bytes;
}

// The reverse of BytesOf. Empty bytes become a null A, the form BytesOf reads as an empty array.
void SetBytes(TPSValue &value, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        value.A.reset();
        return;
    }
    // A new vector replaces the old one instead of being written into it, because A is a shared
    // pointer and another value may still hold the old array.
    auto items = std::make_shared<TPSValues>(static_cast<size_t>(bytes.size()));
    // The cast to unsigned char keeps the elements in 0 to 255; a byte of 0xFF would otherwise
    // become -1 where char is signed.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        (*items)[static_cast<size_t>(i)].I = static_cast<unsigned char>(bytes.at(i));
    value.A = std::move(items);
}

// --- text ---

namespace {

// Only the sign of Qt's locale comparison has a meaning, so scripts get -1, 0 or 1 and not its
// size.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

/// The language's ordinal comparison: the difference of the first differing characters, else of the lengths.
int OrdinalCompare(const QString &a, const QString &b, bool ignoreAsciiCase)
{
    // Works on UTF-16 units: "abc" against "abd" gives -1, and "ab" against "abcd" gives -2, the
    // difference of the lengths.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        // Folding goes to upper case, which puts "_" (95) after "a" (65 once folded). Letters
        // outside ASCII are not folded, so "é" and "É" stay different.
        if (ignoreAsciiCase) {
            if (x >= u'a' && x <= u'z')
                x = static_cast<char16_t>(x - 32);
            if (y >= u'a' && y <= u'z')
                y = static_cast<char16_t>(y - 32);
        }
        if (x != y)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return static_cast<int>(a.size() - b.size());
}

QString TrimLeftText(const QString &s)
{
    qsizetype i = 0;
    // Everything up to the space character goes, which includes tabs, line ends and other control
    // characters; a no-break space stays.
    while (i < s.size() && s.at(i).unicode() <= u' ')
        ++i;
    return s.mid(i);
}

QString TrimRightText(const QString &s)
{
    qsizetype n = s.size();
    // Text made up only of blanks ends with n at 0 and gives an empty string.
    while (n > 0 && s.at(n - 1).unicode() <= u' ')
        --n;
    return s.left(n);
}

QString Quoted(const QString &s, QChar quote)
{
    QString doubled = s;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // it's becomes 'it''s'.
    doubled.replace(quote, QString(quote) + quote);
    return quote + doubled + quote;
}

/// The text between the quotes with doubled quotes made single; the text itself when it does not
/// start with the quote.
QString Dequoted(const QString &s, QChar quote)
{
    if (s.isEmpty() || s.at(0) != quote)
        return s;
    QString out;
    qsizetype i = 1;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            // Two quotes in a row stand for one and reading goes on; a single one ends the text,
            // and what follows it is dropped. If the closing quote is missing, everything up to
            // the end is returned.
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                out += quote;
                i += 2;
                continue;
            }
            return out;
        }
        out += s.at(i++);
    }
    return out;
}

// Only ASCII letters and the underscore count, so an accented letter makes an identifier invalid.
bool IsIdentStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsValidIdentText(const QString &ident, bool allowDots)
{
    if (ident.isEmpty() || !IsIdentStart(ident.at(0)))
        return false;
    for (qsizetype i = 1; i < ident.size(); ++i) {
        const QChar c = ident.at(i);
        if (c == u'.' && allowDots) {
            // Each part after a dot must begin like an identifier: "a.b" passes, while "a.",
            // "a..b" and "a.1" fail. With allowDots off, a dot fails the character test below.
            if (i + 1 >= ident.size() || !IsIdentStart(ident.at(i + 1)))
                return false;
            continue;
        }
        if (!IsIdentStart(c) && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

} // namespace

std::vector<TRoutine> TextRoutines()
{
    // Each entry pairs a declaration with its binding. The bindings address parameters by
    // position, so a change to a parameter list must be followed in the indexes. Booleans and
    // integers are returned in I, strings in S.
    return {
        {"function CompareStr(const S1, S2: string): Integer;",
         [](TPSCallContext &ctx) { ctx.Result->I = OrdinalCompare(ctx.Str(0), ctx.Str(1), false); }},
        {"function CompareText(const S1, S2: string): Integer;",
         [](TPSCallContext &ctx) { ctx.Result->I = OrdinalCompare(ctx.Str(0), ctx.Str(1), true); }},
        {"function SameText(const S1, S2: string): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = OrdinalCompare(ctx.Str(0), ctx.Str(1), true) == 0 ? 1 : 0; }},
        {"function AnsiCompareStr(const S1, S2: string): Integer;",
         [](TPSCallContext &ctx) { ctx.Result->I = Sign(QString::localeAwareCompare(ctx.Str(0), ctx.Str(1))); }},
        {"function AnsiSameStr(const S1, S2: string): Boolean; inline;",
         [](TPSCallContext &ctx) { ctx.Result->I = ctx.Str(0) == ctx.Str(1) ? 1 : 0; }},
        {"function AnsiCompareText(const S1, S2: string): Integer;",
         [](TPSCallContext &ctx) {
             // Both texts are lowered before the locale's ordering is applied, which makes the
             // comparison ignore case.
             ctx.Result->I = Sign(QString::localeAwareCompare(ctx.Str(0).toLower(), ctx.Str(1).toLower()));
         }},
        {"function AnsiSameText(const S1, S2: string): Boolean; inline;",
         [](TPSCallContext &ctx) { ctx.Result->I = ctx.Str(0).compare(ctx.Str(1), Qt::CaseInsensitive) == 0 ? 1 : 0; }},
        {"function TrimLeft(const S: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = TrimLeftText(ctx.Str(0)); }},
        {"function TrimRight(const S: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = TrimRightText(ctx.Str(0)); }},
        {"function QuotedStr(const S: string): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = Quoted(ctx.Str(0), u'\''); }},
        {"function AnsiQuotedStr(const S: string; Quote: Char): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = Quoted(ctx.Str(0), QChar(static_cast<char16_t>(ctx.Int(1)))); }},
        {"function AnsiDequotedStr(const S: string; AQuote: Char): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = Dequoted(ctx.Str(0), QChar(static_cast<char16_t>(ctx.Int(1)))); }},
        {"function AdjustLineBreaks(const S: string; Style: TTextLineBreakStyle): string;",
         [](TPSCallContext &ctx) {
             // The pair stands first in the pattern, so CR LF is replaced as one break; with "\n"
             // or "\r" tried first it would become two.
             static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
             QString text = ctx.Str(0);
             // 0 is the ordinal of tlbsLF, the first value of the enumeration that Register
             // declares; any other value gives CR LF.
             ctx.Result->S = text.replace(lineBreak, ctx.Int(1) == 0 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
         }},
        {"function IsValidIdent(const Ident: string; AllowDots: Boolean): Boolean;",
         [](TPSCallContext &ctx) { ctx.Result->I = IsValidIdentText(ctx.Str(0), ctx.Bool(1)) ? 1 : 0; }},
    };
}

// --- numbers and conversions ---

namespace {

// The largest qint64, 9223372036854775807, divided by the Currency scale of 10000.
constexpr double CurrencyMax = 922337203685477.5807;

/// The language's integer text: optional blanks and sign, decimal digits or "$" and hexadecimal.
bool ReadInt64(const QString &text, qint64 &value)
{
    // value is written only on success, which lets callers keep their own starting value when the
    // text is refused.
    QString s = TrimLeftText(text);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s.remove(0, 1);
    }
    bool ok = false;
    if (s.startsWith(u'$') || s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString digits = s.mid(s.startsWith(u'$') ? 1 : 2);
        // The sign was already removed above, and Qt's conversion would accept another one, so
        // "$-5" has to be refused here.
        if (digits.isEmpty() || digits.front() == u'+' || digits.front() == u'-')
            return false;
        const quint64 hex = digits.toULongLong(&ok, 16);
        if (!ok)
            return false;
        // Hexadecimal may use all 64 bits, so "$FFFFFFFFFFFFFFFF" becomes -1 and "-$10" becomes
        // -16.
        value = negative ? -static_cast<qint64>(hex) : static_cast<qint64>(hex);
        return true;
    }
    // Requiring a digit first keeps out a second sign, as in "+-5", which toLongLong would read.
    if (s.isEmpty() || !s.front().isDigit())
        return false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

bool ReadFloat(const QString &text, double &value, const TNotation &n)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // When the separator is a comma, "1,5" is rewritten for Qt as "1.5". A point in the text must
    // be refused before that, or it would count as a decimal point too.
    if (n.DecimalSeparator != u'.') {
        if (s.contains(u'.'))
            return false;
        s.replace(n.DecimalSeparator, u'.');
    }
    // Qt's conversion also knows words such as "inf" and "nan"; the pattern keeps them out. "5.",
    // ".5" and "1e-3" pass, a lone "." does not, and neither does a thousands separator.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(s).hasMatch())
        return false;
    bool ok = false;
    // value is overwritten even if the number turns out too large, as with "1e999", so callers may
    // use it only after a true result.
    value = s.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ToCurrency(double value, qint64 &currency)
{
    if (!std::isfinite(value) || std::fabs(value) > CurrencyMax)
        return false;
    // The fixed-point form has four decimals: 1.25 becomes 12500. When the value is refused above,
    // currency is left untouched.
    currency = PSRoundHalfEven(value * 10000.0);
    return true;
}

QString FloatText(double value, const TNotation &n)
{
    return PSBuiltins::FloatToStr(value, n.DecimalSeparator);
}

bool ReadBool(const QString &text, bool &value)
{
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    // Text that is neither word may still be a number in the user's notation, with any value but
    // zero counting as true. This reads back the "-1" and "0" that BoolToStr writes.
    double number = 0;
    if (ReadFloat(text, number, UserNotation())) {
        value = number != 0;
        return true;
    }
    return false;
}

} // namespace

std::vector<TRoutine> NumberRoutines()
{
    return {
        {"function IntToHex(Value: Int64; Digits: Integer): string;",
         [](TPSCallContext &ctx) {
             // The unsigned cast shows negative numbers in two's complement: -1 gives sixteen F
             // digits. Digits is a minimum width, so 255 with 4 gives "00FF", and a longer number
             // is not cut.
             const QString hex = QString::number(static_cast<quint64>(ctx.Int(0)), 16).toUpper();
             ctx.Result->S = hex.rightJustified(static_cast<qsizetype>(std::max<qint64>(0, ctx.Int(1))), u'0');
         }},
        {"function TryStrToInt(const S: string; out Value: Integer): Boolean;",
         [](TPSCallContext &ctx) {
             qint64 v = 0;
             // ReadInt64 accepts 64 bits, so the Integer range is checked here: "3000000000" reads
             // well but returns False.
             const bool ok = ReadInt64(ctx.Str(0), v) && v >= std::numeric_limits<qint32>::min() &&
                             v <= std::numeric_limits<qint32>::max();
             // The out argument is always written, with 0 on failure, so the script never sees an
             // old value in it.
             ctx.Args[1]->I = ok ? v : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function StrToInt64Def(const S: string; const Default: Int64): Int64;",
         [](TPSCallContext &ctx) {
             qint64 v = 0;
             ctx.Result->I = ReadInt64(ctx.Str(0), v) ? v : ctx.Int(1);
         }},
        {"function TryStrToInt64(const S: string; out Value: Int64): Boolean;",
         [](TPSCallContext &ctx) {
             qint64 v = 0;
             const bool ok = ReadInt64(ctx.Str(0), v);
             ctx.Args[1]->I = ok ? v : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function StrToBool(const S: string): Boolean;",
         [](TPSCallContext &ctx) {
             bool v = false;
             if (!ReadBool(ctx.Str(0), v))
                 RaiseConvert(ctx.Exec, QStringLiteral("'%1' is not a valid boolean value").arg(ctx.Str(0)));
             ctx.Result->I = v ? 1 : 0;
         }},
        {"function StrToBoolDef(const S: string; const Default: Boolean): Boolean;",
         [](TPSCallContext &ctx) {
             bool v = false;
             ctx.Result->I = ReadBool(ctx.Str(0), v) ? (v ? 1 : 0) : (ctx.Bool(1) ? 1 : 0);
         }},
        {"function TryStrToBool(const S: string; out Value: Boolean): Boolean;",
         [](TPSCallContext &ctx) {
             bool v = false;
             const bool ok = ReadBool(ctx.Str(0), v);
             ctx.Args[1]->I = ok && v ? 1 : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean): string;",
         [](TPSCallContext &ctx) {
             if (ctx.Bool(1))
                 ctx.Result->S = ctx.Bool(0) ? QStringLiteral("True") : QStringLiteral("False");
             else
                 ctx.Result->S = ctx.Bool(0) ? QStringLiteral("-1") : QStringLiteral("0");
         }},
        // The program has no numbered string resources.
        {"function LoadStr(Ident: Integer): string;", [](TPSCallContext &ctx) { ctx.Result->S.clear(); }},
        {"function Format(const Format: string; const Args: array of const): string;",
         [](TPSCallContext &ctx) {
             // An empty open array may arrive as a null A; an empty list stands in for it, and the
             // format then fails only if it asks for an argument.
             ctx.Result->S =
                 FormatArgs(ctx.Exec, ctx.Str(0), ctx.Args[1]->A ? *ctx.Args[1]->A : TPSValues(), UserNotation());
         }},
        {"procedure FmtStr(var Result: string; const Format: string; const Args: array of const);",
         [](TPSCallContext &ctx) {
             // The result goes into the script's variable, argument 0, which moves the format and
             // the arguments one place on compared with Format.
             ctx.Args[0]->S =
                 FormatArgs(ctx.Exec, ctx.Str(1), ctx.Args[2]->A ? *ctx.Args[2]->A : TPSValues(), UserNotation());
         }},
        {"function CurrToStr(Value: Currency): string;",
         [](TPSCallContext &ctx) {
             // A Currency argument arrives as its scaled integer, so 125000 must be divided to
             // show 12.5.
             ctx.Result->S = FloatText(static_cast<double>(ctx.Int(0)) / 10000.0, UserNotation());
         }},
        {"function FloatToCurr(const Value: Extended): Currency;",
         [](TPSCallContext &ctx) {
             qint64 c = 0;
             if (!ToCurrency(ctx.Real(0), c))
                 RaiseConvert(
                     ctx.Exec,
                     QStringLiteral("'%1' is not a valid currency value").arg(FloatText(ctx.Real(0), UserNotation())));
             ctx.Result->I = c;
         }},
        {"function TryFloatToCurr(const Value: Extended; out AResult: Currency): Boolean;",
         [](TPSCallContext &ctx) {
             qint64 c = 0;
             const bool ok = ToCurrency(ctx.Real(0), c);
             // No test of ok is needed: ToCurrency leaves c at 0 when it refuses the value.
             ctx.Args[1]->I = c;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function FormatFloat(const Format: string; Value: Extended): string;",
         [](TPSCallContext &ctx) { ctx.Result->S = FormatFloatText(ctx.Str(0), ctx.Real(1), UserNotation()); }},
        {"function FormatCurr(const Format: string; Value: Currency): string;",
         [](TPSCallContext &ctx) {
             // The scale is taken off first because FormatFloatText expects the plain value.
             ctx.Result->S = FormatFloatText(ctx.Str(0), static_cast<double>(ctx.Int(1)) / 10000.0, UserNotation());
         }},
        {"function StrToFloatDef(const S: string; const Default: Extended): Extended;",
         [](TPSCallContext &ctx) {
             double v = 0;
             ctx.Result->R = ReadFloat(ctx.Str(0), v, UserNotation()) ? v : ctx.Real(1);
         }},
        {"function TryStrToFloat(const S: string; out Value: Extended): Boolean;",
         [](TPSCallContext &ctx) {
             double v = 0;
             const bool ok = ReadFloat(ctx.Str(0), v, UserNotation());
             ctx.Args[1]->R = ok ? v : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
        {"function StrToCurr(const S: string): Currency;",
         [](TPSCallContext &ctx) {
             double v = 0;
             qint64 c = 0;
             // Unreadable text and a value beyond the Currency range raise the same error.
             // ToCurrency runs only once v has been read.
             if (!ReadFloat(ctx.Str(0), v, UserNotation()) || !ToCurrency(v, c))
                 RaiseConvert(ctx.Exec, QStringLiteral("'%1' is not a valid currency value").arg(ctx.Str(0)));
             ctx.Result->I = c;
         }},
        {"function StrToCurrDef(const S: string; const Default: Currency): Currency;",
         [](TPSCallContext &ctx) {
             double v = 0;
             qint64 c = 0;
             // The condition covers both steps, so the default is returned if either fails. The
             // default is already scaled, like c, and needs no conversion.
             ctx.Result->I = ReadFloat(ctx.Str(0), v, UserNotation()) && ToCurrency(v, c) ? c : ctx.Int(1);
         }},
        {"function TryStrToCurr(const S: string; out Value: Currency): Boolean;",
         [](TPSCallContext &ctx) {
             double v = 0;
             qint64 c = 0;
             const bool ok = ReadFloat(ctx.Str(0), v, UserNotation()) && ToCurrency(v, c);
             ctx.Args[1]->I = ok ? c : 0;
             ctx.Result->I = ok ? 1 : 0;
         }},
    };
}

// --- bytes ---

std::vector<TRoutine> ByteRoutines()
{
    // The two routines differ only in the encoding, UTF-8 or the ANSI code page; both replace the
    // whole out array through SetBytes.
    return {
        {"procedure StringToUTF8Bytes(const Val: string; out Bytes: TBytes);",
         [](TPSCallContext &ctx) { SetBytes(*ctx.Args[1], ctx.Str(0).toUtf8()); }},
        {"procedure StringToBytes(const Val: string; out Bytes: TBytes);",
         [](TPSCallContext &ctx) { SetBytes(*ctx.Args[1], ToAnsiCodePage(ctx.Str(0))); }},
    };
}

// --- registration ---

void Register(TPSCompiler &c, TScriptEngine &engine)
{
    // The file attributes are single bits that scripts can combine, and faAnyFile is the sum of
    // the nine others: 1 + 2 + 4 and so on up to 256 makes 511.
    const struct
    {
        const char *Name;
        qint64 Value;
    } constants[] = {{"MAX_PATH", 260}, {"faReadOnly", 1},    {"faHidden", 2},   {"faSysFile", 4},
                     {"faVolumeID", 8}, {"faDirectory", 16},  {"faArchive", 32}, {"faSymLink", 64},
                     {"faNormal", 128}, {"faTemporary", 256}, {"faAnyFile", 511}};
    for (const auto &constant : constants)
        c.AddConstant(QString::fromLatin1(constant.Name), QStringLiteral("Longint"), constant.Value);
    c.AddType(QStringLiteral("TFileName"), QStringLiteral("string"));
    // ByteRoutines names this type in its declarations, so it must be added before that list.
    c.AddType(QStringLiteral("TBytes"), QStringLiteral("array of Byte"));
    c.AddType(QStringLiteral("THandle"), QStringLiteral("Longint"));
    c.AddType(QStringLiteral("WideChar"), QStringLiteral("Char"));
    c.AddType(QStringLiteral("DWORD"), QStringLiteral("LongWord"));
    c.AddType(QStringLiteral("TFilenameCaseMatch"),
              QStringLiteral("(mkNone, mkExactMatch, mkSingleMatch, mkAmbiguous)"));
    AddRoutines(c, FileRoutines());
    // Must come before TextRoutines, where AdjustLineBreaks takes this type. The order of the
    // values matters as well, since the binding compares the ordinal with 0.
    c.AddType(QStringLiteral("TTextLineBreakStyle"), QStringLiteral("(tlbsLF, tlbsCRLF)"));
    AddRoutines(c, TextRoutines());
    AddRoutines(c, NumberRoutines());
    c.AddConstant(QStringLiteral("MinDateTime"), QStringLiteral("TDateTime"), -657434.0);
    // TDateTime counts days, with the time of day as the fraction; .99999 falls in the last second
    // of the day.
    c.AddConstant(QStringLiteral("MaxDateTime"), QStringLiteral("TDateTime"), 2958465.99999);
    c.AddType(QStringLiteral("Comp"), QStringLiteral("Int64"));
    c.AddType(QStringLiteral("TSystemTime"),
              QStringLiteral("record wYear: Word; wMonth: Word; wDayOfWeek: Word; wDay: Word; wHour: Word; "
                             "wMinute: Word; wSecond: Word; wMilliseconds: Word; end"));
    AddRoutines(c, DateRoutines());
    AddRoutines(c, ByteRoutines());

    // The console bindings hold a reference to the engine, so it must outlive whatever can still
    // call them.
    c.AddFunction(QStringLiteral("procedure write(const s: string)"),
                  [&engine](TPSCallContext &ctx) { engine.Print(ctx.Str(0)); });
    c.AddFunction(QStringLiteral("procedure writeln(const s: string)"),
                  [&engine](TPSCallContext &ctx) { engine.Print(ctx.Str(0) + QStringLiteral("\r\n")); });
    // Args[0] refers to the script's own variable, so its string is handed to Readln directly and
    // no result is returned.
    c.AddFunction(QStringLiteral("procedure readln(var s: string)"),
                  [&engine](TPSCallContext &ctx) { engine.Readln(ctx.Args[0]->S); });
    // Declared for scripts written for the forms import; nothing assigns it, so it stays nil.
    c.AddVariable(QStringLiteral("Application"), QStringLiteral("TApplication"));
}

} // namespace Tallowin::PasScriptLibrary
