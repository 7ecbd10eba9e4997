/*
 * Turns an expression text, such as a dataset filter, into a list of postfix steps and evaluates
 * them on a value stack. Execute loads FExpression into the scanner and hands over to the base
 * grammar; Parse then either compiles the text anew or reuses the stored steps, and Run works
 * through them, asking OnGetIdentifier for the names. The free functions at the top hold the value
 * rules: how kinds mix in arithmetic and logic, how nulls spread and how texts convert. The
 * compiled steps and the saved reading states belong together, since a step refers to its state by
 * index. Both are rebuilt together in Compile.
 */
#include "datasets/TDLExpr.h"

#include "platform/dataaccess/TDataAccessTypes.h"
#include "values/DayCount.h"
#include "values/VariantKinds.h"

#include <QDateTime>
#include <QScopeGuard>

#include <cmath>
#include <limits>

namespace Tallowin {

// The parser reads the text once, left to right, writing down the evaluation steps as it goes;
// a run replays the steps against the current identifier values. The levels are SQLite's, so a
// filter gives the same rows whether the engine or this evaluator runs it; each level applies
// left to right:
//
//   Expression  = Conjunction { OR Conjunction }
//   Conjunction = Negation { AND Negation }
//   Negation    = NOT Negation | Equality
//   Equality    = Comparison { ("=" | "<>") Comparison | IS [NOT] NULL | [NOT] LIKE Comparison
//                            | BETWEEN Comparison AND Comparison | IN Comparison { "," Comparison } }
//   Comparison  = Sum { ("<" | "<=" | ">" | ">=") Sum }
//   Sum         = Product { ("+" | "-") Product }
//   Product     = Term { ("*" | "/") Term }
//   Term        = NOT Negation | ("+" | "-") (Term | Factor) | Factor
//   Factor      = ident | integer | float | string | NULL | TRUE | FALSE | "(" Expression ")"
//
// The IN list is written without parentheses. After a complete expression the parser stops;
// whatever follows is ignored. Errors are recorded (not raised) unless a previous one was
// reported less than two tokens earlier.

namespace {

// The coarse kinds on which the value rules branch. Null covers an invalid variant as well as a
// typed null; Other is for types without a numeric reading, which end in CastError when a number
// is needed.
enum class TKind { Null, Bool, Int, Float, Text, DateTime, Other };

// The null test has to come first: a null variant of an integer type would otherwise pass as Int
// and take part in arithmetic as a number.
TKind KindOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return TKind::Null;
    if (IsIntegerVariant(value))
        return TKind::Int;
    if (IsFloatVariant(value))
        return TKind::Float;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return TKind::Bool;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return TKind::Text;
    default:
        // TExprDateTime is not one of Qt's built-in type ids, so it cannot be a case label and is
        // recognised by its metatype here.
        if (value.metaType() == QMetaType::fromType<TExprDateTime>())
            return TKind::DateTime;
        return TKind::Other;
    }
}

// The values of the commonest kinds read straight from the variant; others convert as Qt does.
bool BoolValue(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool ? *static_cast<const bool *>(value.constData()) : value.toBool();
}

// int and qlonglong are read in place because literals are stored as int and integer arithmetic
// yields 64-bit values; the other integer types go through toLongLong.
qint64 IntValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(value.constData());
    default:
        return value.toLongLong();
    }
}

double FloatValue(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? *static_cast<const double *>(value.constData()) : value.toDouble();
}

// Text is left out although it may convert to a number; CompareValues admits it separately,
// because two texts must be compared as texts.
bool IsNumeric(TKind kind)
{
    return kind == TKind::Bool || kind == TKind::Int || kind == TKind::Float || kind == TKind::DateTime;
}

[[noreturn]] void CastError(const QVariant &value)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                            .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "Unknown")));
}

// Booleans take part in arithmetic as -1 and 0.
double ToDouble(const QVariant &value)
{
    switch (KindOf(value)) {
    case TKind::Bool:
        return BoolValue(value) ? -1.0 : 0.0;
    case TKind::Int:
        return static_cast<double>(IntValue(value));
    case TKind::Float:
        return FloatValue(value);
    case TKind::DateTime:
        return value.value<TExprDateTime>().Value;
    case TKind::Text: {
        bool ok = false;
        const double result = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Double)"));
        return result;
    }
    // Null lands here too, so callers have to deal with null operands before converting; Arith,
    // Logic and CompareValues do so at their start.
    default:
        CastError(value);
    }
}

qint64 ToInt64(const QVariant &value)
{
    switch (KindOf(value)) {
    case TKind::Bool:
        return BoolValue(value) ? -1 : 0;
    case TKind::Int:
        return IntValue(value);
    case TKind::Text: {
        bool ok = false;
        // The integer reading goes first so that large whole numbers keep all their digits;
        // through a double, those beyond 2^53 could change.
        const qint64 result = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return result;
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return -1;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
        return std::llround(ToDouble(value));
    }
    default:
        return std::llround(ToDouble(value));
    }
}

// Gives the text used for comparing, concatenating, LIKE and the list file. A null falls to the
// default branch and becomes an empty text.
QString ToText(const QVariant &value)
{
    switch (KindOf(value)) {
    case TKind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TKind::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3 and not as
        // 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    case TKind::DateTime: {
        // The form is fixed as year-month-day and does not follow FDateFormat or FTimeFormat, so
        // LIKE masks on dates are written against texts such as 1999-01-05 07:08:09. Fractions of
        // a second are not written.
        const TDateTimeParts parts = DecodeDateTime(value.value<TExprDateTime>().Value);
        return QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(parts.Year, 4, 10, QLatin1Char('0'))
            .arg(parts.Month, 2, 10, QLatin1Char('0'))
            .arg(parts.Day, 2, 10, QLatin1Char('0'))
            .arg(parts.Hour, 2, 10, QLatin1Char('0'))
            .arg(parts.Minute, 2, 10, QLatin1Char('0'))
            .arg(parts.Second, 2, 10, QLatin1Char('0'));
    }
    default:
        return value.toString();
    }
}

// Applies one arithmetic operator. A null operand makes the result null before any conversion is
// tried, so NULL + 'abc' is null and raises nothing.
QVariant Arith(const QVariant &a, const QVariant &b, int op)
{
    const TKind ka = KindOf(a);
    const TKind kb = KindOf(b);
    if (ka == TKind::Null || kb == TKind::Null)
        return {};
    if (op == TDLExpr::symPlus && ka == TKind::Text && kb == TKind::Text)
        return ToText(a) + ToText(b);
    const bool integral = (ka == TKind::Int || ka == TKind::Bool) && (kb == TKind::Int || kb == TKind::Bool);
    // Division is kept out of the integer branch so that 7 / 2 gives 3.5. Booleans count as -1 and
    // 0 here, so TRUE + 1 is 0.
    if (integral && op != TDLExpr::symSlash) {
        const qint64 x = ToInt64(a);
        const qint64 y = ToInt64(b);
        switch (op) {
        case TDLExpr::symPlus:
            return x + y;
        case TDLExpr::symMinus:
            return x - y;
        default:
            return x * y;
        }
    }
    const double x = ToDouble(a);
    const double y = ToDouble(b);
    double result = 0;
    switch (op) {
    case TDLExpr::symPlus:
        result = x + y;
        break;
    case TDLExpr::symMinus:
        result = x - y;
        break;
    case TDLExpr::symTimes:
        result = x * y;
        break;
    default:
        result = x / y;
        break;
    }
    // A sum or difference stays a date-time when exactly one side is one: a date plus 1 is the
    // next day. The difference of two dates is a plain number of days, and products and quotients
    // are plain numbers as well.
    if ((ka == TKind::DateTime) != (kb == TKind::DateTime) && op != TDLExpr::symTimes && op != TDLExpr::symSlash)
        return QVariant::fromValue(TExprDateTime{result});
    return result;
}

// Two booleans combine logically, other non-null values bit by bit as 64-bit integers. TRUE counts
// as -1, all bits set, so TRUE AND 6 is 6 and FALSE OR 6 is 6.
QVariant Logic(const QVariant &a, const QVariant &b, bool isAnd)
{
    const TKind ka = KindOf(a);
    const TKind kb = KindOf(b);
    if (ka == TKind::Bool && kb == TKind::Bool)
        return isAnd ? (BoolValue(a) && BoolValue(b)) : (BoolValue(a) || BoolValue(b));
    if (ka == TKind::Null || kb == TKind::Null) {
        // Null and false is false, null or true is true; otherwise null.
        const QVariant &other = ka == TKind::Null ? b : a;
        // The single test serves both operators: for AND it fires when the other side is false and
        // returns false, for OR when it is true and returns true. A number beside a null does not
        // decide the result, so NULL AND 0 is null.
        if (KindOf(other) == TKind::Bool && BoolValue(other) != isAnd)
            return !isAnd;
        return {};
    }
    const qint64 x = ToInt64(a);
    const qint64 y = ToInt64(b);
    return isAnd ? (x & y) : (x | y);
}

bool IsLowerAsciiLetter(QChar ch)
{
    return ch >= QLatin1Char('a') && ch <= QLatin1Char('z');
}

// Takes the first character that is not a small letter as the separator: "yyyy-mm-dd" gives a
// hyphen and "hh:nn:ss" a colon. A format without such a character, or an empty one, keeps the
// current separator.
QChar SeparatorOf(const QString &format, QChar current)
{
    for (QChar ch : format)
        if (!IsLowerAsciiLetter(ch))
            return ch;
    return current;
}

// The dot is not among these characters, nor in IsIdentPart, so a.b is read as the identifier a
// followed by an unexpected symbol. Characters from 127 up all count, which lets names hold
// accented and non-Latin letters without brackets.
bool IsIdentStart(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '!' || c == '#' || c == '$' || c == '@' ||
           c == '\\' || c == ']' || c == '^' || c == '_' || c == '`' || c == '{' || c == '}' || c == '~' || c >= 127;
}

// Limited to the ASCII digits, unlike QChar::isDigit; digits of other scripts lie above 127 and
// count as identifier characters.
bool IsDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool IsIdentPart(QChar ch)
{
    return IsIdentStart(ch) || IsDigit(ch) || ch == QLatin1Char('[');
}

// Matches % as a run of characters, possibly empty, and _ as exactly one, without recursion: it
// remembers the last % and on a mismatch lets that % take one character more. Value "abcb" with
// pattern "%b" first matches at the second character, finds text left over, retries and succeeds
// at the fourth.
bool LikeMatch(const QChar *value, qsizetype valueLength, const QChar *pattern, qsizetype patternLength)
{
    qsizetype v = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starV = 0;
    // Compares one character with one character, so a letter whose upper case is two letters does
    // not match that pair. The ASCII branch spares the two-sided QChar conversion for common text.
    auto same = [](QChar a, QChar b) {
        if (a == b)
            return true;
        if (a.unicode() < 128 && b.unicode() < 128)
            return QChar::toUpper(a.unicode()) == QChar::toUpper(b.unicode());
        return a.toUpper() == b.toUpper();
    };
    while (v < valueLength) {
        // This test must come before the literal comparison; otherwise a % in the value would use
        // up the % of the pattern as an ordinary character.
        if (p < patternLength && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starV = v;
        } else if (p < patternLength && (pattern[p] == QLatin1Char('_') || same(pattern[p], value[v]))) {
            ++p;
            ++v;
        } else if (starP >= 0) {
            // Going back to the last % alone is enough: a run that an earlier % could take longer
            // is covered by letting the later one start further on.
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    // Once the value is used up, trailing % signs may still match nothing, so "abc" fits "abc%%".
    // An empty value fits an empty pattern or one made of % signs.
    while (p < patternLength && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == patternLength;
}

} // namespace

// --- Properties --------------------------------------------------------------------------------------

void TDLExpr::SetExpression(const QString &text)
{
    FExpression = text;
    SetSourceStream(text);
}

// The format serves comparisons of texts with date-times. CompareValues converts such texts when
// both this and the time format are set, so clearing either one turns the conversion off while the
// separator stays as it was.
void TDLExpr::SetDateFormat(const QString &value)
{
    FDateFormat = value;
    FDateSeparator = SeparatorOf(value, FDateSeparator);
}

void TDLExpr::SetTimeFormat(const QString &value)
{
    FTimeFormat = value;
    FTimeSeparator = SeparatorOf(value, FTimeSeparator);
}

// --- Errors ------------------------------------------------------------------------------------------

QString TDLExpr::ErrorStr(int code, const QString &data) const
{
    // The index is the error code, and ExpectSymbol passes the number of the missing symbol as
    // that code. The order here must therefore follow the numbering of the sym constants; 29 and
    // 30 are the codes CompileFactor and Term record themselves.
    static const char *const texts[] = {
        "EOF expected",       "ident expected",    "int expected",    "float expected",  "string expected",
        "\"=\" expected",     "\">\" expected",    "\"<\" expected",  "\"<>\" expected", "\">=\" expected",
        "\"<=\" expected",    "\"AND\" expected",  "\"OR\" expected", "\"IS\" expected", "\"NOT\" expected",
        "\"NULL\" expected",  "\"LIKE\" expected", "\"+\" expected",  "\"-\" expected",  "\"BETWEEN\" expected",
        "\"IN\" expected",    "\",\" expected",    "\"*\" expected",  "\"/\" expected",  "\"TRUE\" expected",
        "\"FALSE\" expected", "\"(\" expected",    "\")\" expected",  "not expected",    "invalid Factor",
        "invalid Term"};
    if (code >= 0 && code <= 30)
        return QString::fromLatin1(texts[code]);
    QString text;
    // Codes outside the table, such as 201 for an unreadable number, are first offered to
    // CustomErrorText. If it declines, code 201 with blank data reads "Error: 201".
    if (CustomErrorText(code, data, text))
        return text;
    text = QStringLiteral("Error: %1").arg(code);
    if (!data.trimmed().isEmpty())
        text += QStringLiteral(" (%1)").arg(data);
    return text;
}

// --- Scanner -----------------------------------------------------------------------------------------

TDLExprScanner::TDLExprScanner(TDLExpr *owner) : FOwner(owner)
{
    // The words are stored in capitals because Get looks them up by the upper-cased word, which
    // makes keywords independent of case.
    static const std::pair<const char *, int> keywords[] = {
        {"AND", TDLExpr::symAnd},  {"BETWEEN", TDLExpr::symBetween}, {"FALSE", TDLExpr::symFalse},
        {"IN", TDLExpr::symIn},    {"IS", TDLExpr::symIs},           {"LIKE", TDLExpr::symLike},
        {"NOT", TDLExpr::symNot},  {"NULL", TDLExpr::symNull},       {"OR", TDLExpr::symOr},
        {"TRUE", TDLExpr::symTrue}};
    for (const auto &[text, symbol] : keywords)
        fHashList.insert(QString::fromLatin1(text), symbol);
}

void TDLExprScanner::NextCh()
{
    FState.FLastInputCh = FState.FCurrInputCh;
    // Positions count bytes of UTF-16 text, hence two for a character; ScanSymbol and the column
    // calculation use the same unit.
    FState.FBufferPosition += 2;
    FState.FCurrInputCh = CurrentCh(FState.FBufferPosition);
    // A carriage return, or a line feed that does not follow one, starts a new line.
    const char16_t ch = FState.FCurrInputCh;
    if (ch == u'\r' || (ch == u'\n' && FState.FLastInputCh != u'\r')) {
        ++FState.FCurrLine;
        FState.FStartOfLine = FState.FBufferPosition;
        if (FOnStatusUpdate)
            FOnStatusUpdate(FState.FCurrLine);
    }
}

// Reads one symbol ahead: the former next symbol becomes the current one, and the newly scanned
// one becomes next and gives the return value. After a call the parser decides by the next symbol,
// while the one just consumed is the current symbol.
int TDLExprScanner::Get()
{
    // Blanks are the one kind of space skipped between symbols; a tab or line break comes back as
    // symNotExpected.
    while (FState.FCurrInputCh == u' ')
        NextCh();
    FState.FLastSymbol = FState.FCurrentSymbol;
    FState.FCurrentSymbol = FState.FNextSymbol;
    TSymbolPosition &symbol = FState.FNextSymbol;
    symbol.FPos = FState.FBufferPosition;
    symbol.FLine = FState.FCurrLine;
    symbol.FCol = std::max(1, (FState.FBufferPosition - FState.FStartOfLine) / 2 - 1);
    int length = 0;
    int kind = ScanSymbol(FState.FBufferPosition, length);
    symbol.FLen = length;
    // The position moves character by character and not in one jump, so that NextCh also counts
    // and reports a line break inside a quoted text.
    for (int i = 0; i < length; ++i)
        NextCh();
    if (kind == TDLExpr::symIdent) {
        const QString word = GetString(symbol);
        // Bracketed and quoted names start with another character and skip the keyword lookup, so
        // [NOT] or "IN" can name a field.
        if (IsIdentStart(word.at(0)))
            kind = fHashList.value(word.toUpper(), TDLExpr::symIdent);
    }
    return kind;
}

// Looks ahead without moving the scanner; Get advances by the returned length afterwards. The
// symbol is taken as long as possible, so <= is not split into < and =.
int TDLExprScanner::ScanSymbol(int start, int &length) const
{
    // The symbol starting at byte position start, and its length in characters; the source
    // ends with a zero character.
    auto at = [this, start](int k) { return QChar(CharAt(start + 2 * k)); };
    auto finish = [&length](int kind, int n) {
        length = n;
        return kind;
    };
    // These characters end a bracketed or quoted name early. If the one found is not the expected
    // closing character, as in [a"b], the opening character alone is reported as unexpected.
    auto isStopper = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('[') ||
               c == QLatin1Char(']');
    };
    const QChar ch = at(0);
    // A zero character counts as the end when it stands at the end of the source; one earlier in
    // the text becomes symNotExpected. The end has length 0, so further calls of Get keep
    // returning symEOF, on which the skipping loop in NestedTooDeep relies.
    if (ch.isNull() && start >= SourceLen() - 2)
        return finish(TDLExpr::symEOF, 0);
    if (IsIdentStart(ch)) {
        int n = 1;
        while (IsIdentPart(at(n)))
            ++n;
        return finish(TDLExpr::symIdent, n);
    }
    if (ch == QLatin1Char('[') || ch == QLatin1Char('"')) {
        const QChar close = ch == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
        int n = 1;
        while (!at(n).isNull() && at(n) != close && !isStopper(at(n)))
            ++n;
        // The length takes in both delimiters, so they remain part of the symbol's text.
        if (at(n) == close)
            return finish(TDLExpr::symIdent, n + 1);
        return finish(TDLExpr::symNotExpected, 1);
    }
    if (IsDigit(ch) || (ch == QLatin1Char('.') && IsDigit(at(1)))) {
        int n = 0;
        bool isFloat = false;
        while (IsDigit(at(n)))
            ++n;
        // A point makes the number a float even without digits after it: 1. and .5 are both
        // floats.
        if (at(n) == QLatin1Char('.')) {
            isFloat = true;
            ++n;
            while (IsDigit(at(n)))
                ++n;
        }
        if (at(n) == QLatin1Char('E')) {
            int e = n + 1;
            if (at(e) == QLatin1Char('+') || at(e) == QLatin1Char('-'))
                ++e;
            // An exponent counts when at least one digit follows it. Otherwise the number ends
            // before the E, and 1E+ is read as the integer 1, the identifier E and a plus.
            if (IsDigit(at(e))) {
                while (IsDigit(at(e)))
                    ++e;
                n = e;
                isFloat = true;
            }
        }
        return finish(isFloat ? TDLExpr::symFloat : TDLExpr::symInteger, n);
    }
    if (ch == QLatin1Char('\'')) {
        int n = 1;
        for (;;) {
            const QChar c = at(n);
            // A text may not run past a carriage return or a zero character; the quote alone is
            // then returned as an unexpected symbol.
            if (c.isNull() || c == QLatin1Char('\r'))
                return finish(TDLExpr::symNotExpected, 1);
            if (c == QLatin1Char('\'')) {
                // A doubled quote stands for one quote inside the text and does not close it.
                // 'it''s' is thus a single symbol of seven characters; CompileFactor removes the
                // outer quotes and the doubling.
                if (at(n + 1) == QLatin1Char('\'')) {
                    n += 2;
                    continue;
                }
                return finish(TDLExpr::symString, n + 1);
            }
            ++n;
        }
    }
    const QChar next = at(1);
    switch (ch.unicode()) {
    case '=':
        return finish(TDLExpr::symEqual, 1);
    case '>':
        return next == QLatin1Char('=') ? finish(TDLExpr::symGreaterEqual, 2) : finish(TDLExpr::symGreater, 1);
    case '<':
        if (next == QLatin1Char('>'))
            return finish(TDLExpr::symNotEqual, 2);
        return next == QLatin1Char('=') ? finish(TDLExpr::symLessEqual, 2) : finish(TDLExpr::symLess, 1);
    case '+':
        return finish(TDLExpr::symPlus, 1);
    case '-':
        return finish(TDLExpr::symMinus, 1);
    case ',':
        return finish(TDLExpr::symComma, 1);
    case '*':
        return finish(TDLExpr::symTimes, 1);
    case '/':
        return finish(TDLExpr::symSlash, 1);
    case '(':
        return finish(TDLExpr::symLParen, 1);
    case ')':
        return finish(TDLExpr::symRParen, 1);
    default:
        // Line breaks, tabs and the other control characters, and % & : ; ? |.
        return finish(TDLExpr::symNotExpected, 1);
    }
}

// --- Value rules -------------------------------------------------------------------------------------

QVariant TDLExpr::ConvertTextForCompare(const QVariant &text) const
{
    // A text compared with a date-time is read with the expression's own date and time formats.
    const QString value = text.toString().trimmed();
    int order[3] = {0, 1, 2}; // positions of year, month, day in the date part
    {
        const QString format = FDateFormat.toLower();
        const qsizetype y = format.indexOf(QLatin1Char('y'));
        const qsizetype m = format.indexOf(QLatin1Char('m'));
        const qsizetype d = format.indexOf(QLatin1Char('d'));
        // A format that lacks one of the three letters keeps the order year, month, day set above.
        if (y >= 0 && m >= 0 && d >= 0) {
            // Each place is the number of letters that come before this one in the format. For
            // "dd.mm.yyyy" the year gets 2, the month 1 and the day 0, so 05.01.1999 is encoded
            // from parts[2], parts[1] and parts[0].
            order[0] = int(y > m) + int(y > d);
            order[1] = int(m > y) + int(m > d);
            order[2] = int(d > y) + int(d > m);
        }
    }
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    const QString datePart = blank >= 0 ? value.left(blank) : value;
    const QString timePart = blank >= 0 ? value.mid(blank + 1).trimmed() : QString();
    TDateTime result = 0;
    bool haveDate = false;
    const QStringList pieces = datePart.split(FDateSeparator);
    // Three whole numbers between date separators make the text a date. Anything else is tried as
    // a time of day from its first character on.
    if (pieces.size() == 3) {
        bool ok[3];
        const int parts[3] = {pieces[0].toInt(&ok[0]), pieces[1].toInt(&ok[1]), pieces[2].toInt(&ok[2])};
        if (ok[0] && ok[1] && ok[2]) {
            // Three numbers that form no real date raise at once and are not tried as a time.
            if (!TryEncodeDate(parts[order[0]], parts[order[1]], parts[order[2]], result))
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
            haveDate = true;
        }
    }
    // Without a date the whole text is the clock and the day stays 0, so "12:30" converts to the
    // fraction 12.5 / 24, about 0.5208.
    const QString clock = haveDate ? timePart : value;
    if (!haveDate && clock.indexOf(FTimeSeparator) < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
    if (!clock.isEmpty()) {
        const QStringList units = clock.split(FTimeSeparator);
        int hms[3] = {0, 0, 0};
        int ms = 0;
        for (qsizetype i = 0; i < units.size() && i < 3; ++i) {
            QString unit = units[i];
            // A fraction is looked for in the last unit alone, and the units not given stay 0:
            // "7:30" means 07:30:00.
            if (i == units.size() - 1) {
                const qsizetype dot = unit.indexOf(FDecimalSeparator);
                if (dot >= 0) {
                    // The fraction is padded or cut to three digits before it is read as
                    // milliseconds: "5" becomes 500, "25" becomes 250 and "1239" becomes 123.
                    ms = unit.mid(dot + 1).left(3).leftJustified(3, QLatin1Char('0')).toInt();
                    unit = unit.left(dot);
                }
            }
            bool ok = false;
            hms[i] = unit.toInt(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(value));
        }
        TDateTime time = 0;
        if (!TryEncodeTime(hms[0], hms[1], hms[2], ms, time))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(value));
        // In a negative day count the time of day still runs away from zero: day -2 at 06:00 is
        // -2.25. Adding the time there would give -1.75, which lies in another day.
        result = result >= 0 ? result + time : result - time;
    }
    return QVariant::fromValue(TExprDateTime{result});
}

// Returns -1, 0 or 1. Two nulls are equal and a null sorts below other values; what that means for
// an operator such as < is decided by the Compare step in Run.
int TDLExpr::CompareValues(const QVariant &a, const QVariant &b) const
{
    TKind ka = KindOf(a);
    TKind kb = KindOf(b);
    if (ka == TKind::Null || kb == TKind::Null)
        return ka == kb ? 0 : (ka == TKind::Null ? -1 : 1);
    QVariant x = a;
    QVariant y = b;
    if (!FDateFormat.isEmpty() && !FTimeFormat.isEmpty()) {
        if (ka == TKind::DateTime && kb == TKind::Text) {
            y = ConvertTextForCompare(b);
            kb = TKind::DateTime;
        } else if (kb == TKind::DateTime && ka == TKind::Text) {
            x = ConvertTextForCompare(a);
            ka = TKind::DateTime;
        }
    }
    if (ka == TKind::Text && kb == TKind::Text) {
        // The comparison goes by character codes and respects case, so 'a' = 'A' is false although
        // LIKE treats the two as the same.
        const int order = ToText(x).compare(ToText(y));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Two booleans need their own branch: false is below true here, but as the numbers 0 and -1
    // the order would turn round. Against a number those values do apply, so TRUE = -1 holds and
    // TRUE = 1 does not.
    if (ka == TKind::Bool && kb == TKind::Bool)
        return int(BoolValue(x)) - int(BoolValue(y));
    if ((IsNumeric(ka) || ka == TKind::Text) && (IsNumeric(kb) || kb == TKind::Text)) {
        // Whole numbers are compared as 64-bit integers, because as doubles two different values
        // beyond 2^53 could come out equal.
        if ((ka == TKind::Int || ka == TKind::Bool) && (kb == TKind::Int || kb == TKind::Bool)) {
            const qint64 p = ToInt64(x);
            const qint64 q = ToInt64(y);
            return p < q ? -1 : (p > q ? 1 : 0);
        }
        // A text beside a number is converted here, so '10' = 10 is true and 'abc' = 10 raises an
        // EConvertError.
        const double p = ToDouble(x);
        const double q = ToDouble(y);
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    CastError(ka == TKind::Other ? a : b);
}

bool TDLExpr::ValuesEqual(const QVariant &a, const QVariant &b) const
{
    return CompareValues(a, b) == 0;
}

bool TDLExpr::MatchLike(const QString &value, const QString &pattern)
{
    return LikeMatch(value.constData(), value.size(), pattern.constData(), pattern.size());
}

// A null value fails before the handler is asked. When OnCustomLike is set it replaces the
// built-in matching entirely, and a handler that leaves result alone means no match.
bool TDLExpr::Like(const QVariant &value, const QVariant &pattern)
{
    if (KindOf(value) == TKind::Null)
        return false;
    if (OnCustomLike) {
        bool result = false;
        OnCustomLike(value, pattern, result);
        return result;
    }
    return BuiltInLike(value, pattern);
}

bool TDLExpr::BuiltInLike(const QVariant &value, const QVariant &pattern) const
{
    if (KindOf(value) == TKind::Null)
        return false;
    const QString text = ToText(value);
    // A null pattern becomes an empty mask, which matches an empty text and nothing else.
    QString mask = ToText(pattern);
    // Only 8-bit strings are upper-cased for CaseInsensitive; the system's texts are Unicode, and
    // the match below ignores case for every character anyway.
    mask.replace(QLatin1String("''"), QLatin1String("'"));
    return MatchLike(text, mask);
}

// --- Parser ------------------------------------------------------------------------------------------

TDLExpr::TDLExpr() : TCocoRGrammar(std::make_unique<TDLExprScanner>(this)) {}

void TDLExpr::Execute()
{
    // The source is loaded again for each execution because reading may leave the scanner's stream
    // changed, and Parse compares that stream with FCompiledText to decide whether the stored
    // steps still apply.
    SetSourceStream(FExpression);
    FValue = QVariant();
    TCocoRGrammar::Execute();
}

void TDLExpr::Get()
{
    fCurrentInputSymbol = Scanner().Get();
    // Counts the symbols read since the last error; AddError uses the distance to hold back
    // follow-up errors.
    ++FErrDist;
}

void TDLExpr::Parse()
{
    // The steps are read again only when the text (or the scanner's source length) changed;
    // otherwise the source stream is left as the reading leaves it and the steps are replayed.
    FSymbolAtStart = fCurrentInputSymbol;
    if (!FCompiled || Scanner().SourceStream() != FCompiledText || Scanner().SourceLen() != FCompiledSourceLen)
        Compile();
    else
        Scanner().SetSourceStream(FCompiledSource);
    // A freshly compiled text and a reused one both get their value here, so handlers and error
    // reports run in the same order either way.
    FValue = Run();
    // Run sets the reading state back to earlier positions while it works; this puts the scanner
    // where a complete reading ends.
    RestoreState(FFinalState);
    StreamToListFile(KindOf(FValue) == TKind::Null ? QStringLiteral("(null)") : ToText(FValue), true);
}

// --- Reading a text into steps -----------------------------------------------------------------------

int TDLExpr::SaveState()
{
    // Records where the reading stands and returns the index that a step keeps. A line report
    // during the first Get comes before the current input symbol is set by this reading; such a
    // state is marked so that RestoreState uses the symbol present when Parse began and not the
    // one from compile time.
    FStates.push_back(TReadingState{Scanner().State(), fCurrentInputSymbol, FErrDist, !FReadingStarted});
    return int(FStates.size()) - 1;
}

void TDLExpr::RestoreState(int index)
{
    // A negative index means that no state was recorded, and the scanner stays where it is.
    if (index < 0)
        return;
    const TReadingState &state = FStates[std::size_t(index)];
    Scanner().SetState(state.Scanner);
    fCurrentInputSymbol = state.KeepsSymbol ? FSymbolAtStart : state.Symbol;
    FErrDist = state.ErrDist;
}

void TDLExpr::AddStep(TStepKind kind, int code, bool negate)
{
    TStep step;
    step.Kind = kind;
    step.Code = code;
    step.Negate = negate;
    step.State = SaveState();
    FSteps.push_back(std::move(step));
}

// No state is saved with a constant, since pushing it calls no handler and cannot fail on a
// conversion.
void TDLExpr::AddConstant(const QVariant &value)
{
    TStep step;
    step.Kind = TStepKind::Constant;
    step.Value = value;
    FSteps.push_back(std::move(step));
}

void TDLExpr::AddError(int errorCode, const TSymbolPosition &symbol, const QString &data, int errorType)
{
    // An error is recorded only two symbols or more after the previous one, as the runtime does.
    if (FErrDist >= 2) {
        TStep step;
        step.Kind = TStepKind::Error;
        step.Code = errorCode;
        step.ErrorType = errorType;
        step.Text = data;
        step.Where = symbol;
        step.State = SaveState();
        FSteps.push_back(std::move(step));
    }
    // The distance restarts even when the error was held back, so a run of errors one symbol apart
    // gives a single report. Two symbols must be read without an error before another is recorded.
    FErrDist = 0;
}

// A missing symbol is recorded but nothing is skipped, and reading goes on as if it had been
// there. The caller still adds its step, so the values on the stack keep matching the steps.
void TDLExpr::ExpectSymbol(int symbol)
{
    if (fCurrentInputSymbol == symbol)
        Get();
    else
        AddError(symbol, Scanner().NextSymbol(), QString(), 0);
}

void TDLExpr::Compile()
{
    // Cleared first and set again as the last act, so that an exception during the reading leaves
    // the text marked as not compiled and the next Parse reads it afresh.
    FCompiled = false;
    FSteps.clear();
    FStates.clear();
    // This is the stream before the scanner's reset and reading; FCompiledSource further down is
    // the stream after them. Parse compares with the first and, when it reuses the steps, puts the
    // second in place.
    FCompiledText = Scanner().SourceStream();
    FCompiledExpression = FExpression;
    // The scanner's line reports become steps too, so that a replay reports them in place.
    Scanner().SetOnStatusUpdate([this](int line) {
        TStep step;
        step.Kind = TStepKind::LineReport;
        step.Code = line;
        step.State = SaveState();
        FSteps.push_back(std::move(step));
    });
    // The temporary hook appends to FSteps, so it must be gone before the scanner is used for
    // anything else. The scope guard calls this even when the reading raises.
    auto restoreLineReports = [this]() {
        if (FOnStatusUpdate)
            SetOnStatusUpdate(TStatusUpdateProc(FOnStatusUpdate));
        else
            Scanner().SetOnStatusUpdate(nullptr);
    };
    {
        const auto restore = qScopeGuard(restoreLineReports);
        // Starting at the required distance lets an error at the very first symbols be recorded.
        FErrDist = 2;
        FNesting = 0;
        FReadingStarted = false;
        Scanner()._Reset();
        Get();
        FReadingStarted = true;
        CompileExpression();
    }
    FFinalState = SaveState();
    FCompiledSource = Scanner().SourceStream();
    FCompiledSourceLen = Scanner().SourceLen();
    FCompiled = true;
}

void TDLExpr::CompileExpression()
{
    // One reader per level, loosest first; a local class, so that it reads with the parser's own
    // state. CompileFactor reads the factors, and a parenthesis there starts this again.
    struct TLevels
    {
        TDLExpr &E;

        // Each reader emits steps that together leave one value on the stack, and an operator's
        // step follows its right operand: a OR b OR c becomes a, b, Logic, c, Logic. There are no
        // jumps, so both sides are evaluated even when the left one decides, and a conversion
        // error on the right still raises.
        void Or()
        {
            And();
            while (E.fCurrentInputSymbol == symOr) {
                E.Get();
                And();
                E.AddStep(TStepKind::Logic, symOr);
            }
        }

        void And()
        {
            Negation();
            while (E.fCurrentInputSymbol == symAnd) {
                E.Get();
                Negation();
                E.AddStep(TStepKind::Logic, symAnd);
            }
        }

        // A prefix NOT takes everything that binds tighter than AND: NOT a = b is NOT (a = b).
        void Negation()
        {
            if (E.fCurrentInputSymbol != symNot) {
                Equality();
                return;
            }
            // Returning without a step of its own is right here, because NestedTooDeep has already
            // supplied the null that stands for the operand.
            if (NestedTooDeep())
                return;
            ++E.FNesting;
            E.Get();
            Negation();
            --E.FNesting;
            E.AddStep(TStepKind::Not);
        }

        // =, <>, IS [NOT] NULL, [NOT] LIKE, BETWEEN and IN share one level; their operands are
        // read at the comparison level, so BETWEEN's AND and the IN list's commas end an operand.
        void Equality()
        {
            Comparison();
            for (;;) {
                // The loop keeps these operators left to right: a = b = c compares the truth value
                // of a = b with c.
                const int op = E.fCurrentInputSymbol;
                switch (op) {
                case symEqual:
                case symNotEqual:
                    E.Get();
                    Comparison();
                    E.AddStep(TStepKind::Compare, op);
                    break;
                // IS takes no second operand; the IsNull step replaces the value on top of the
                // stack with a boolean.
                case symIs: {
                    E.Get();
                    bool negate = false;
                    if (E.fCurrentInputSymbol == symNot) {
                        negate = true;
                        E.Get();
                    }
                    E.ExpectSymbol(symNull);
                    E.AddStep(TStepKind::IsNull, 0, negate);
                    break;
                }
                // NOT after an operand is taken as the start of NOT LIKE. If another word follows,
                // the error "LIKE expected" is recorded and an operand is still read for the step.
                case symNot:
                case symLike: {
                    const bool negate = op == symNot;
                    E.Get();
                    if (negate)
                        E.ExpectSymbol(symLike);
                    Comparison();
                    E.AddStep(TStepKind::Like, 0, negate);
                    break;
                }
                // Leaves the value, the lower and the upper bound on the stack in that order.
                // Reading the bounds at the comparison level stops the first one at AND, which And
                // would otherwise take as the logical operator.
                case symBetween:
                    E.Get();
                    Comparison();
                    E.ExpectSymbol(symAnd);
                    Comparison();
                    E.AddStep(TStepKind::Between);
                    break;
                // InBegin puts a running result above the tested value, and InItem folds each list
                // entry into it as soon as the entry is computed, so the stack does not grow with
                // the list.
                case symIn:
                    E.Get();
                    E.AddStep(TStepKind::InBegin);
                    Comparison();
                    E.AddStep(TStepKind::InItem);
                    while (E.fCurrentInputSymbol == symComma) {
                        E.Get();
                        Comparison();
                        E.AddStep(TStepKind::InItem);
                    }
                    E.AddStep(TStepKind::InEnd);
                    break;
                default:
                    return;
                }
            }
        }

        // These operators bind tighter than =, so a < b = c reads as (a < b) = c.
        void Comparison()
        {
            Sum();
            for (;;) {
                const int op = E.fCurrentInputSymbol;
                if (op != symLess && op != symLessEqual && op != symGreater && op != symGreaterEqual)
                    return;
                E.Get();
                Sum();
                E.AddStep(TStepKind::Compare, op);
            }
        }

        // Products are read first and so end up earlier in the steps: a + 2 * 3 becomes a, 2, 3,
        // Arith with *, Arith with +. The loop makes 9 - 2 - 1 equal (9 - 2) - 1.
        void Sum()
        {
            Product();
            while (E.fCurrentInputSymbol == symPlus || E.fCurrentInputSymbol == symMinus) {
                const int op = E.fCurrentInputSymbol;
                E.Get();
                Product();
                E.AddStep(TStepKind::Arith, op);
            }
        }

        void Product()
        {
            Term();
            while (E.fCurrentInputSymbol == symTimes || E.fCurrentInputSymbol == symSlash) {
                const int op = E.fCurrentInputSymbol;
                E.Get();
                Term();
                // Division has its own step kind because Run must test the divisor for zero before
                // calling Arith.
                E.AddStep(op == symTimes ? TStepKind::Arith : TStepKind::Divide, op);
            }
        }

        // The unary operators bind tightest. A NOT in an operand's place reads a negation, as the
        // engine does (1 = NOT 0 is 1 = (NOT 0)); signs repeat (- -1); each prefix operator nests
        // one level, so that a long run of them cannot exhaust the stack.
        void Term()
        {
            const int op = E.fCurrentInputSymbol;
            switch (op) {
            case symNot:
            case symPlus:
            case symMinus:
                if (NestedTooDeep())
                    return;
                ++E.FNesting;
                E.Get();
                // A sign takes the next operand alone, so -a * b is (-a) * b, whereas NOT reads on
                // through the comparisons and a following = belongs to its operand.
                if (op == symNot)
                    Negation();
                else if (E.fCurrentInputSymbol == symPlus || E.fCurrentInputSymbol == symMinus ||
                         E.fCurrentInputSymbol == symNot)
                    Term();
                else
                    Factor();
                --E.FNesting;
                // A plus sign adds no step and so does not convert its operand: +'abc' stays a
                // text.
                if (op == symNot)
                    E.AddStep(TStepKind::Not);
                else if (op == symMinus)
                    E.AddStep(TStepKind::Negate);
                return;
            case symIdent:
            case symInteger:
            case symFloat:
            case symString:
            case symNull:
            case symTrue:
            case symFalse:
            case symLParen:
                Factor();
                return;
            default:
                // The symbol that begins no operand is left unread, and a null stands in for the
                // value so that the operator waiting for it finds one on the stack.
                E.AddError(30, E.Scanner().NextSymbol(), QString(), 0);
                E.AddConstant(QVariant());
                return;
            }
        }

        // A parenthesised expression here; names, numbers, texts and constants in CompileFactor.
        void Factor()
        {
            if (E.fCurrentInputSymbol != symLParen) {
                E.CompileFactor();
                return;
            }
            if (NestedTooDeep())
                return;
            ++E.FNesting;
            E.Get();
            Or();
            E.ExpectSymbol(symRParen);
            --E.FNesting;
        }

        // Past MaxNesting: one error, the rest of the text skipped, and null as the operand.
        bool NestedTooDeep()
        {
            if (E.FNesting < MaxNesting)
                return false;
            // Raising the distance makes sure that this error is recorded even right after another
            // one.
            E.FErrDist = 2;
            E.AddError(NestingError, E.Scanner().NextSymbol(),
                       QStringLiteral("nested more than %1 levels deep").arg(MaxNesting), 1);
            // With the input at its end, the loops of the readers still open find no further
            // operator and return one after another.
            while (E.fCurrentInputSymbol != symEOF)
                E.Get();
            // Holds back the errors about missing closing parentheses that the open levels would
            // otherwise add while they return.
            E.FErrDist = 0;
            E.AddConstant(QVariant());
            return true;
        }
    };
    TLevels{*this}.Or();
}

void TDLExpr::CompileFactor()
{
    switch (fCurrentInputSymbol) {
    // The name is stored and not looked up, so the same steps can serve record after record with
    // changing values. Get comes before LexString because the text wanted is that of the symbol
    // just consumed.
    case symIdent: {
        Get();
        TStep step;
        step.Kind = TStepKind::Identifier;
        step.Text = LexString();
        step.State = SaveState();
        FSteps.push_back(std::move(step));
        return;
    }
    case symInteger:
    case symFloat: {
        const bool isInteger = fCurrentInputSymbol == symInteger;
        Get();
        bool ok = false;
        // Integer literals must fit a 32-bit int: 2147483647 is accepted, while 3000000000 gives
        // error 201 and a null operand. Results of integer arithmetic are 64-bit.
        const QVariant number = isInteger ? QVariant(LexString().toInt(&ok)) : QVariant(LexString().toDouble(&ok));
        if (!ok) {
            // The number has already been consumed, so the position to report is that of the
            // current symbol, not the next one as in the other errors.
            AddError(201, Scanner().CurrentSymbol(), QString(), 1);
            AddConstant(QVariant());
            return;
        }
        AddConstant(number);
        return;
    }
    case symString: {
        Get();
        QString text = LexString();
        // Strips the enclosing quotes before the doubled ones are halved, so '''' gives a single
        // quote and '' an empty text.
        text = text.mid(1, text.size() - 2);
        text.replace(QLatin1String("''"), QLatin1String("'"));
        AddConstant(text);
        return;
    }
    case symNull:
        Get();
        AddConstant(QVariant());
        return;
    case symTrue:
        Get();
        AddConstant(true);
        return;
    case symFalse:
        Get();
        AddConstant(false);
        return;
    default:
        // Reached after a sign that no operand follows, as in - ) where Term passes straight on to
        // Factor; without the sign Term reports error 30 itself.
        AddError(29, Scanner().NextSymbol(), QString(), 0);
        AddConstant(QVariant());
        return;
    }
}

// --- Replaying the steps -----------------------------------------------------------------------------

QVariant TDLExpr::Run()
{
    // A run that raised may have left values behind, so the stack is emptied before the first
    // step.
    FStack.clear();
    std::size_t i = 0;
    // On a failure the reading state is where the parser stood when the failing work ran.
    auto restoreOnFailure = qScopeGuard([this, &i] {
        if (i < FSteps.size())
            RestoreState(FSteps[i].State);
    });
    for (; i < FSteps.size(); ++i) {
        const TStep &step = FSteps[i];
        switch (step.Kind) {
        case TStepKind::Identifier: {
            // The handler may look at the parser, so the reading state is first put back to where
            // this name was read. Without a handler, or when it sets nothing, the name counts as
            // null.
            RestoreState(step.State);
            QVariant value;
            if (OnGetIdentifier)
                OnGetIdentifier(step.Text, value);
            FStack.push_back(std::move(value));
            break;
        }
        case TStepKind::Constant:
            FStack.push_back(step.Value);
            break;
        case TStepKind::Error:
            RestoreState(step.State);
            // Recorded errors are reported on every run, also when the steps are reused, and the
            // evaluation continues with the null that was put in for the bad operand.
            if (Scanner().ScannerError())
                Scanner().ScannerError()(step.Code, &step.Where, step.Text, step.ErrorType);
            break;
        case TStepKind::LineReport:
            RestoreState(step.State);
            if (FOnStatusUpdate)
                FOnStatusUpdate(*this, TCocoStatusType::cstLineNum, QString(), step.Code);
            break;
        case TStepKind::Compare: {
            // The right operand was pushed last and so comes off first; the left one stays on the
            // stack and is overwritten with the result.
            const QVariant right = std::move(FStack.back());
            FStack.pop_back();
            QVariant &value = FStack.back();
            const int order = CompareValues(value, right);
            const bool nullSide = KindOf(value) == TKind::Null || KindOf(right) == TKind::Null;
            bool result = false;
            // The outcome is a boolean even when nulls take part: NULL = NULL is true, NULL <> 5
            // is true, and < or > with a null is false. For <= and >= a null fits another null
            // alone; NULL <= 5 has order -1 but yields false.
            switch (step.Code) {
            case symEqual:
                result = order == 0;
                break;
            case symNotEqual:
                result = order != 0;
                break;
            case symLess:
                result = !nullSide && order < 0;
                break;
            case symLessEqual:
                result = order <= 0 && (!nullSide || order == 0);
                break;
            case symGreater:
                result = !nullSide && order > 0;
                break;
            default:
                result = order >= 0 && (!nullSide || order == 0);
                break;
            }
            value = result;
            break;
        }
        case TStepKind::Logic: {
            const QVariant right = std::move(FStack.back());
            FStack.pop_back();
            FStack.back() = Logic(FStack.back(), right, step.Code == symAnd);
            break;
        }
        case TStepKind::Arith: {
            const QVariant right = std::move(FStack.back());
            FStack.pop_back();
            FStack.back() = Arith(FStack.back(), right, step.Code);
            break;
        }
        case TStepKind::Divide: {
            // Division by a zero that is a value yields null, as does any zero-division failure.
            const QVariant right = std::move(FStack.back());
            FStack.pop_back();
            QVariant &value = FStack.back();
            const TKind kr = KindOf(right);
            bool zero = false;
            // An empty text is not taken for zero; it goes on to Arith, which raises on it unless
            // the dividend is null.
            if (kr != TKind::Null && !(kr == TKind::Text && right.toString().isEmpty())) {
                try {
                    // This conversion serves the zero test alone, so its failure is passed over.
                    // Arith converts the divisor again and raises the error there, or returns null
                    // when the dividend is null.
                    zero = ToDouble(right) == 0.0;
                } catch (const EConvertError &) {
                    zero = false;
                }
            }
            if (zero)
                value = QVariant();
            else
                value = Arith(value, right, symSlash);
            break;
        }
        case TStepKind::IsNull: {
            QVariant &value = FStack.back();
            const bool isNull = KindOf(value) == TKind::Null;
            value = step.Negate ? !isNull : isNull;
            break;
        }
        case TStepKind::Like: {
            // Like may call OnCustomLike, which should find the parser at this place in the text.
            RestoreState(step.State);
            const QVariant pattern = std::move(FStack.back());
            FStack.pop_back();
            QVariant &value = FStack.back();
            // Like returns false for a null value, so with the negation NULL NOT LIKE 'a%' is
            // true.
            value = step.Negate ? !Like(value, pattern) : Like(value, pattern);
            break;
        }
        case TStepKind::Between: {
            const QVariant high = std::move(FStack.back());
            FStack.pop_back();
            const QVariant low = std::move(FStack.back());
            FStack.pop_back();
            QVariant &value = FStack.back();
            // A null value or a null upper bound gives false. A null lower bound sorts below
            // everything and sets no limit: 5 BETWEEN NULL AND 10 compares as 1 and -1 and is
            // true.
            QVariant result = Logic(QVariant(CompareValues(value, low) >= 0 && KindOf(value) != TKind::Null),
                                    QVariant(CompareValues(value, high) <= 0 && KindOf(high) != TKind::Null), true);
            value = std::move(result);
            break;
        }
        case TStepKind::InBegin:
            FStack.push_back(QVariant(false));
            break;
        case TStepKind::InItem: {
            const QVariant item = std::move(FStack.back());
            FStack.pop_back();
            QVariant &result = FStack.back();
            const QVariant &value = FStack[FStack.size() - 2];
            // With the entry removed, the running result is on top and the tested value just below
            // it. For 2 IN 1, 2 the result goes from false to false OR false, then to false OR
            // true. A null entry matches a null value, as in ValuesEqual.
            result = Logic(result, QVariant(ValuesEqual(value, item)), false);
            break;
        }
        case TStepKind::InEnd: {
            // The result takes the place of the tested value, which had to stay on the stack until
            // the last entry was compared.
            QVariant result = std::move(FStack.back());
            FStack.pop_back();
            FStack.back() = std::move(result);
            break;
        }
        case TStepKind::Not: {
            QVariant &operand = FStack.back();
            // A boolean is inverted logically and a null stays null; other values are converted to
            // integers and complemented bit by bit. NOT 0 is -1 and NOT 5 is -6, in line with TRUE
            // counting as -1.
            switch (KindOf(operand)) {
            case TKind::Null:
                operand = QVariant();
                break;
            case TKind::Bool:
                operand = !BoolValue(operand);
                break;
            default:
                operand = ~ToInt64(operand);
                break;
            }
            break;
        }
        case TStepKind::Negate: {
            QVariant &operand = FStack.back();
            switch (KindOf(operand)) {
            case TKind::Null:
                operand = QVariant();
                break;
            case TKind::Int:
                operand = -IntValue(operand);
                break;
            case TKind::Bool:
                operand = BoolValue(operand) ? qint64(1) : qint64(0);
                break;
            default:
                operand = -ToDouble(operand);
                break;
            }
            break;
        }
        }
    }
    // From here on nothing has failed, and Parse sets the final reading state itself.
    restoreOnFailure.dismiss();
    // The outermost reader leaves one value on the stack, even for an empty text, where Term
    // supplies a null, so there is a value to take.
    QVariant result = std::move(FStack.back());
    FStack.clear();
    return result;
}

} // namespace Tallowin
