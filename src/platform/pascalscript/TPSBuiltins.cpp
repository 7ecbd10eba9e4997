#include "platform/pascalscript/TPSBuiltins.h"

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"
#include "platform/pascalscript/TPSRuntimeText.h"
#include "values/NumberParsing.h"
#include "values/TFormatSettings.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace Tallowin::PSBuiltins {

namespace {

const QString ConvertError = QStringLiteral("EConvertError");

[[noreturn]] void RaiseConvert(TPSExec &exec, const char *text, const QString &value)
{
    exec.Raise(QString::fromLatin1(text).arg(value), ConvertError);
}

/// The language's integer text: blanks before it, an optional sign, decimal digits or '$' and hexadecimal digits.
bool ReadInteger(const QString &text, qint64 &value)
{
    qsizetype i = 0;
    // Everything up to and including the space counts as blank, so tabs and line breaks are
    // skipped as well.
    while (i < text.size() && text.at(i).unicode() <= ' ')
        ++i;
    const QString rest = text.mid(i);
    bool negative = false;
    QString digits = rest;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits.remove(0, 1);
    }
    if (digits.startsWith(u'$')) {
        bool ok = false;
        const quint64 hex = digits.mid(1).toULongLong(&ok, 16);
        // A sign directly after the '$' is refused here, whatever Qt's parser makes of it, and so
        // is a lone '$'. The sign belongs in front: -$10 gives -16.
        if (!ok || digits.size() < 2 || digits.at(1) == u'+' || digits.at(1) == u'-')
            return false;
        // The 16 digits of a full hexadecimal number cover all 64 bits, so $FFFFFFFFFFFFFFFF reads
        // as -1.
        value = negative ? -static_cast<qint64>(hex) : static_cast<qint64>(hex);
        return true;
    }
    // Gets the text with its sign still on, unlike the hexadecimal branch, which applies the sign
    // itself.
    return TryStrToInt64(rest, value);
}

qint64 StrToInt64Or(TPSExec &exec, const QString &text)
{
    qint64 v = 0;
    if (!ReadInteger(text, v))
        RaiseConvert(exec, PSRunText::InvalidInteger, text);
    return v;
}

bool FitsInteger(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Changes just the 26 ASCII letters, which lie 32 apart: 'a' is 97 and 'A' is 65. Accented letters
// stay as they are here; the Ansi variants registered below use Qt's Unicode mapping.
QString AsciiCase(const QString &text, bool upper)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(static_cast<char16_t>(u - 32));
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(static_cast<char16_t>(u + 32));
    }
    return out;
}

// Builds the heading from the name, so the name given here is the one scripts call. The parameter
// is a plain function pointer, which means that the lambdas passed to it cannot capture anything.
void Math(TPSCompiler &c, const char *name, double (*f)(double))
{
    c.AddFunction(QStringLiteral("function %1(const X: Extended): Extended;").arg(QLatin1String(name)),
                  [f](TPSCallContext &ctx) { ctx.Result->R = f(ctx.Real(0)); });
}

} // namespace

QString FloatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    // Qt's general form switches to an exponent at 15 digits before the point, as the language does, but below
    // 0.0001 where the language waits until below 0.00001; and it spells the exponent "e+20" for "E20".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        const int exponent = text.mid(e + 1).toInt();
        // Here Qt has already gone to an exponent but the language has not: 0.00001234 arrives as
        // 1.234e-05. It is printed again in fixed form, and the padding zeros are cut, which
        // leaves 0.00001234.
        if (exponent == -5) {
            text = QString::number(value, 'f', 19); // 15 significant digits after four zeros
            while (text.endsWith(u'0'))
                text.chop(1);
        } else {
            // Reading the exponent as a number drops its plus sign and leading zero: 1e+20 becomes
            // 1E20 and 1.5e-07 becomes 1.5E-7.
            text = text.left(e) + QLatin1Char('E') + QString::number(exponent);
        }
    }
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // In a text of nothing but blanks this loop runs up to last, the second one then has nothing
    // to do, and the result is empty.
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

void Register(TPSCompiler &c)
{
    // --- numbers and text ---
    c.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = QString::number(ctx.Int(0)); });
    c.AddFunction(QStringLiteral("function StrToInt(const S: string): Integer;"), [](TPSCallContext &ctx) {
        const qint64 v = StrToInt64Or(ctx.Exec, ctx.Str(0));
        if (!FitsInteger(v))
            RaiseConvert(ctx.Exec, PSRunText::InvalidInteger, ctx.Str(0));
        ctx.Result->I = v;
    });
    // The default stands in both for text that is no number and for one outside 32 bits, such as
    // 3000000000.
    c.AddFunction(QStringLiteral("function StrToIntDef(const S: string; Default: Integer): Integer;"),
                  [](TPSCallContext &ctx) {
                      qint64 v = 0;
                      ctx.Result->I = ReadInteger(ctx.Str(0), v) && FitsInteger(v) ? v : ctx.Int(1);
                  });
    c.AddFunction(QStringLiteral("function StrToInt64(const S: string): Int64;"),
                  [](TPSCallContext &ctx) { ctx.Result->I = StrToInt64Or(ctx.Exec, ctx.Str(0)); });
    c.AddFunction(QStringLiteral("function FloatToStr(Value: Extended): string;"), [](TPSCallContext &ctx) {
        ctx.Result->S = FloatToStr(ctx.Real(0), UserFormatSettings().DecimalSeparator);
    });
    c.AddFunction(QStringLiteral("function StrToFloat(const S: string): Extended;"), [](TPSCallContext &ctx) {
        double v = 0;
        if (!TryStrToFloat(ctx.Str(0), v, UserFormatSettings()))
            RaiseConvert(ctx.Exec, PSRunText::InvalidFloat, ctx.Str(0));
        ctx.Result->R = v;
    });

    // --- strings ---
    c.AddFunction(QStringLiteral("function UpperCase(const S: string): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = AsciiCase(ctx.Str(0), true); });
    c.AddFunction(QStringLiteral("function LowerCase(const S: string): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = AsciiCase(ctx.Str(0), false); });
    c.AddFunction(QStringLiteral("function AnsiUpperCase(const S: string): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = ctx.Str(0).toUpper(); });
    c.AddFunction(QStringLiteral("function AnsiLowerCase(const S: string): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = ctx.Str(0).toLower(); });
    c.AddFunction(QStringLiteral("function Trim(const S: string): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = Trim(ctx.Str(0)); });
    // The character arrives as its ordinal number. A count of zero or less gives an empty string.
    c.AddFunction(QStringLiteral("function StringOfChar(Ch: Char; Count: Integer): string;"), [](TPSCallContext &ctx) {
        ctx.Result->S = ctx.Int(1) > 0
                            ? QString(static_cast<qsizetype>(ctx.Int(1)), QChar(static_cast<char16_t>(ctx.Int(0))))
                            : QString();
    });
    // The order of the next three registrations matters: the set type names the enumeration and
    // the heading names the set, and each text is resolved as soon as it is added.
    c.AddType(QStringLiteral("TReplaceFlag"), QStringLiteral("(rfReplaceAll, rfIgnoreCase)"));
    c.AddType(QStringLiteral("TReplaceFlags"), QStringLiteral("set of TReplaceFlag"));
    c.AddFunction(QStringLiteral(
                      "function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;"),
                  [](TPSCallContext &ctx) {
                      // The set arrives as a string whose first character holds the bits of the
                      // lowest elements. rfReplaceAll has ordinal 0 and so bit value 1,
                      // rfIgnoreCase has ordinal 1 and bit value 2; an empty string means that
                      // neither is set.
                      const QString &flags = ctx.Str(3);
                      const char16_t bits = flags.isEmpty() ? 0 : flags.at(0).unicode();
                      const bool all = bits & 1;
                      const Qt::CaseSensitivity cs = (bits & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                      const QString &s = ctx.Str(0);
                      const QString &old = ctx.Str(1);
                      // An empty pattern is found at every place without moving the search
                      // forward, so the loop below would not end.
                      if (old.isEmpty()) {
                          ctx.Result->S = s;
                          return;
                      }
                      QString out;
                      qsizetype from = 0;
                      for (;;) {
                          const qsizetype at = s.indexOf(old, from, cs);
                          if (at < 0)
                              break;
                          out += QStringView(s).mid(from, at - from);
                          out += ctx.Str(2);
                          // The search goes on behind the match in the source and not in the
                          // output, so inserted text is not searched again: replacing a by aa in
                          // aba gives aabaa.
                          from = at + old.size();
                          if (!all)
                              break;
                      }
                      out += QStringView(s).mid(from);
                      ctx.Result->S = out;
                  });

    // --- mathematics ---
    Math(c, "Sin", [](double x) { return std::sin(x); });
    Math(c, "Cos", [](double x) { return std::cos(x); });
    Math(c, "Tan", [](double x) { return std::tan(x); });
    Math(c, "ArcTan", [](double x) { return std::atan(x); });
    Math(c, "Sqrt", [](double x) { return std::sqrt(x); });
    Math(c, "Exp", [](double x) { return std::exp(x); });
    Math(c, "Ln", [](double x) { return std::log(x); });
    Math(c, "Int", [](double x) { return std::trunc(x); });
    // The fraction keeps the sign of the number: -2.75 gives -0.75, and Int of it gives -2.
    Math(c, "Frac", [](double x) { return x - std::trunc(x); });
    c.AddFunction(QStringLiteral("function Power(const Base, Exponent: Extended): Extended;"),
                  [](TPSCallContext &ctx) { ctx.Result->R = std::pow(ctx.Real(0), ctx.Real(1)); });
    c.AddFunction(QStringLiteral("function Pi: Extended;"), [](TPSCallContext &ctx) { ctx.Result->R = M_PI; });
    // Wraps a rounding function into a binding with a 32-bit result. The range test is written as
    // a negation so that NaN, for which every comparison is false, also ends in the error instead
    // of reaching the cast.
    const auto rounding = [](double (*f)(double)) {
        return [f](TPSCallContext &ctx) {
            const double v = f(ctx.Real(0));
            if (!(v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()))
                ctx.Exec.Raise(QString::fromLatin1(PSRunText::OutOfRange));
            ctx.Result->I = static_cast<qint64>(v);
        };
    };
    c.AddFunction(QStringLiteral("function Ceil(const X: Extended): Integer;"),
                  rounding([](double x) { return std::ceil(x); }));
    c.AddFunction(QStringLiteral("function Floor(const X: Extended): Integer;"),
                  rounding([](double x) { return std::floor(x); }));
    c.AddFunction(QStringLiteral("function Random(Range: Integer): Integer;"), [](TPSCallContext &ctx) {
        // Results run from 0 to Range - 1. The generator needs a positive bound, so zero and
        // negative ranges give 0 without asking it.
        ctx.Result->I = ctx.Int(0) > 0 ? QRandomGenerator::global()->bounded(static_cast<int>(ctx.Int(0))) : 0;
    });
    c.AddFunction(QStringLiteral("procedure Randomize;"), [](TPSCallContext &) {
        // The generator is seeded by the system already; nothing to do.
    });
}

} // namespace Tallowin::PSBuiltins
