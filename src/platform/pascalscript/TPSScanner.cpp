/*
 * Turns script text into tokens, one for each call of Next. Next first lets SkipToToken pass over
 * white space, comments, directives and excluded text, then picks the kind of token from its first
 * character. Include files sit on a stack of sources, each with its own index, row and column; a
 * finished one is popped and reading goes on in the file that included it. Defines and open
 * conditionals are shared by all sources. Errors are thrown as EPSCompileError with a source
 * position, so the first one ends the scan.
 */
#include "platform/pascalscript/TPSScanner.h"

#include "platform/pascalscript/TPSMessages.h"

#include <QStringDecoder>

namespace Tallowin {

namespace {

// The entries are in lower case and looked up exactly, so callers must lower the word first, as
// Next does.
const QSet<QString> &Keywords()
{
    static const QSet<QString> words = {
        QStringLiteral("and"),        QStringLiteral("array"),     QStringLiteral("as"),
        QStringLiteral("asm"),        QStringLiteral("begin"),     QStringLiteral("case"),
        QStringLiteral("class"),      QStringLiteral("const"),     QStringLiteral("constructor"),
        QStringLiteral("destructor"), QStringLiteral("div"),       QStringLiteral("do"),
        QStringLiteral("downto"),     QStringLiteral("else"),      QStringLiteral("end"),
        QStringLiteral("except"),     QStringLiteral("finally"),   QStringLiteral("for"),
        QStringLiteral("function"),   QStringLiteral("goto"),      QStringLiteral("if"),
        QStringLiteral("in"),         QStringLiteral("inherited"), QStringLiteral("interface"),
        QStringLiteral("is"),         QStringLiteral("label"),     QStringLiteral("mod"),
        QStringLiteral("nil"),        QStringLiteral("not"),       QStringLiteral("of"),
        QStringLiteral("or"),         QStringLiteral("packed"),    QStringLiteral("procedure"),
        QStringLiteral("program"),    QStringLiteral("property"),  QStringLiteral("raise"),
        QStringLiteral("record"),     QStringLiteral("repeat"),    QStringLiteral("set"),
        QStringLiteral("shl"),        QStringLiteral("shr"),       QStringLiteral("string"),
        QStringLiteral("then"),       QStringLiteral("to"),        QStringLiteral("try"),
        QStringLiteral("type"),       QStringLiteral("until"),     QStringLiteral("uses"),
        QStringLiteral("var"),        QStringLiteral("while"),     QStringLiteral("with"),
        QStringLiteral("xor"),        QStringLiteral("object"),    QStringLiteral("file"),
    };
    return words;
}

// Only ASCII letters and the underscore count, so an accented letter outside a string or comment
// ends in the invalid character error.
bool IsIdentStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           c == QLatin1Char('_');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

QString TPSToken::Describe() const
{
    switch (Kind) {
    case TPSTokenKind::EndOfFile:
        return QStringLiteral("end of file");
    case TPSTokenKind::String:
        return QLatin1Char('\'') + Text + QLatin1Char('\'');
    default:
        return Text;
    }
}

TPSScanner::TPSScanner(const QString &text, TNeedFile needFile, const QStringList &defines)
    : FNeedFile(std::move(needFile))
{
    // Symbols are kept in upper case, and Directive raises its symbol the same way; that makes
    // conditionals ignore case.
    for (const QString &d : defines)
        FDefines.insert(d.toUpper());
    // The main script is the bottom source, marked by an empty file name. It is never popped, so
    // there is a current source even after the end.
    FSources.push_back(TSource{text, QString(), 0, 1, 1});
}

bool TPSScanner::IsKeyword(const QString &lower)
{
    return Keywords().contains(lower);
}

QString TPSScanner::DecodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return QString::fromUtf8(data);
}

// Past the end this gives a null character, so callers may look ahead without a check. It sees
// only the current source: a token cannot run from an include into the file after it.
QChar TPSScanner::Peek(int ahead)
{
    const TSource &s = Src();
    const int i = s.Index + ahead;
    return i < s.Text.size() ? s.Text.at(i) : QChar();
}

bool TPSScanner::AtEnd()
{
    return Src().Index >= Src().Text.size();
}

// Must not be called at the end of the source. CR, LF and the CR LF pair each count as one line
// break and come back as a line feed, so rows agree whatever the line endings.
QChar TPSScanner::Advance()
{
    TSource &s = Src();
    const QChar c = s.Text.at(s.Index++);
    if (c == QLatin1Char('\r')) {
        if (s.Index < s.Text.size() && s.Text.at(s.Index) == QLatin1Char('\n'))
            ++s.Index;
        ++s.Row;
        s.Col = 1;
        return QLatin1Char('\n');
    }
    if (c == QLatin1Char('\n')) {
        ++s.Row;
        s.Col = 1;
    } else {
        ++s.Col;
    }
    return c;
}

TPSSourcePos TPSScanner::Here()
{
    return TPSSourcePos{Src().FileName, Src().Row, Src().Col};
}

// kind: 0 for { }, 1 for (* *), 2 for //
void TPSScanner::SkipComment(const TPSSourcePos &start, int kind)
{
    // The line break itself is left for SkipToToken, and the end of the source closes such a
    // comment without an error.
    if (kind == 2) {
        while (!AtEnd() && Peek() != QLatin1Char('\r') && Peek() != QLatin1Char('\n'))
            Advance();
        return;
    }
    // Comments do not nest: the first closing mark of the same kind ends them, while a brace
    // inside (* *) is plain text.
    while (!AtEnd()) {
        if (kind == 0 && Peek() == QLatin1Char('}')) {
            Advance();
            return;
        }
        if (kind == 1 && Peek() == QLatin1Char('*') && Peek(1) == QLatin1Char(')')) {
            Advance();
            Advance();
            return;
        }
        Advance();
    }
    throw EPSCompileError{start, QString::fromLatin1(PSText::UnterminatedComment)};
}

// Splits the directive into name and argument, then acts on it. Conditionals are handled before
// the Active check, since nested ones must be matched even in excluded text; the directives after
// it have no effect there.
void TPSScanner::Directive(const TPSSourcePos &start)
{
    // Positioned after "{$".
    QString name;
    while (!AtEnd() && (IsIdentStart(Peek()) || IsDigit(Peek())))
        name += Advance();
    QString arg;
    while (!AtEnd() && Peek() != QLatin1Char('}'))
        arg += Advance();
    if (AtEnd())
        throw EPSCompileError{start, QString::fromLatin1(PSText::UnterminatedComment)};
    // The closing brace is consumed before anything else happens, so that after an include is
    // popped, reading resumes just behind the directive.
    Advance();
    arg = arg.trimmed();
    const QString upper = name.toUpper();
    const QString symbol = arg.section(QLatin1Char(' '), 0, 0).toUpper();

    if (upper == QLatin1String("IFDEF") || upper == QLatin1String("IFNDEF")) {
        const bool defined = FDefines.contains(symbol);
        const bool parent = Active();
        // Pushed in excluded text too, so that the matching ENDIF has something to pop. With an
        // inactive parent the branch stays inactive whatever the symbol.
        FConditions.push_back(
            TCondition{parent, parent && (upper == QLatin1String("IFDEF") ? defined : !defined), false, start});
        return;
    }
    if (upper == QLatin1String("ELSE") || upper == QLatin1String("ENDIF")) {
        if (FConditions.empty())
            throw EPSCompileError{start, QString::fromLatin1(PSText::MisplacedDirective).arg(upper)};
        if (upper == QLatin1String("ENDIF")) {
            FConditions.pop_back();
            return;
        }
        TCondition &c = FConditions.back();
        if (c.ElseSeen)
            throw EPSCompileError{start, QString::fromLatin1(PSText::MisplacedDirective).arg(upper)};
        c.ElseSeen = true;
        // Flips the branch only under an active parent. With an active parent and a false IFDEF,
        // the ELSE part becomes true && !false = true; inside excluded text both parts stay off.
        c.Active = c.ParentActive && !c.Active;
        return;
    }
    if (!Active())
        return;
    if (upper == QLatin1String("DEFINE")) {
        FDefines.insert(symbol);
        return;
    }
    if (upper == QLatin1String("UNDEF")) {
        FDefines.remove(symbol);
        return;
    }
    const bool isInclude =
        upper == QLatin1String("INCLUDE") ||
        (upper == QLatin1String("I") && !arg.isEmpty() && arg != QLatin1String("+") && arg != QLatin1String("-"));
    if (!isInclude)
        return; // other directives (switches, modes) do not change this kit's language
    QString fileName = arg;
    if (fileName.size() >= 2 && fileName.startsWith(QLatin1Char('\'')) && fileName.endsWith(QLatin1Char('\'')))
        fileName = fileName.mid(1, fileName.size() - 2);
    // The main script is one of the sources, so exactly MaxIncludeDepth includes may be open at
    // once. This also stops a file that includes itself.
    if (static_cast<int>(FSources.size()) > MaxIncludeDepth)
        throw EPSCompileError{start, QString::fromLatin1(PSText::IncludeTooDeep).arg(fileName)};
    std::optional<QByteArray> bytes;
    if (FNeedFile)
        bytes = FNeedFile(fileName);
    if (!bytes)
        throw EPSCompileError{start, QString::fromLatin1(PSText::FileNotFound).arg(fileName)};
    FSources.push_back(TSource{DecodeText(*bytes), fileName, 0, 1, 1});
}

bool TPSScanner::SkipToToken()
{
    for (;;) {
        if (AtEnd()) {
            // An include may end with a conditional still open, as the balance is checked only at
            // the end of the main script.
            if (FSources.size() > 1) {
                FSources.pop_back();
                continue;
            }
            if (!FConditions.empty())
                throw EPSCompileError{FConditions.back().Pos, QString::fromLatin1(PSText::MissingEndif)};
            return false;
        }
        const QChar c = Peek();
        const TPSSourcePos start = Here();
        // Comments and directives come before the Active check, because an ELSE or ENDIF in
        // excluded text must still be seen.
        if (c == QLatin1Char('{')) {
            Advance();
            if (Peek() == QLatin1Char('$'))
                Advance(), Directive(start);
            else
                SkipComment(start, 0);
            continue;
        }
        if (c == QLatin1Char('(') && Peek(1) == QLatin1Char('*')) {
            Advance();
            Advance();
            SkipComment(start, 1);
            continue;
        }
        if (c == QLatin1Char('/') && Peek(1) == QLatin1Char('/')) {
            SkipComment(start, 2);
            continue;
        }
        // A byte order mark counts as white space, so one left at the start of the main text does
        // no harm.
        if (c.isSpace() || c == QChar(0xFEFF)) {
            Advance();
            continue;
        }
        if (!Active()) {
            // Excluded text: strings are skipped to their end or the line's end so that a brace
            // inside one does not open a comment.
            if (c == QLatin1Char('\'')) {
                // A doubled quote needs no special case: 'it''s' is passed over as two strings
                // side by side.
                Advance();
                while (!AtEnd() && Peek() != QLatin1Char('\'') && Peek() != QLatin1Char('\n') &&
                       Peek() != QLatin1Char('\r'))
                    Advance();
                if (!AtEnd() && Peek() == QLatin1Char('\''))
                    Advance();
            } else {
                Advance();
            }
            continue;
        }
        return true;
    }
}

TPSToken TPSScanner::Number(const TPSSourcePos &start)
{
    TPSToken t;
    t.Pos = start;
    QString text;
    if (Peek() == QLatin1Char('$')) {
        text += Advance();
        while (!AtEnd() && IsHexDigit(Peek()))
            text += Advance();
        bool ok = false;
        // All 64 bits may be used and the pattern is kept, so $FFFFFFFFFFFFFFFF becomes -1. More
        // than 16 significant digits fail the conversion.
        t.IntValue = static_cast<qint64>(text.mid(1).toULongLong(&ok, 16));
        if (!ok)
            throw EPSCompileError{start, QString::fromLatin1(PSText::InvalidNumber).arg(text)};
        t.Kind = TPSTokenKind::Integer;
        t.Text = text;
        return t;
    }
    while (!AtEnd() && IsDigit(Peek()))
        text += Advance();
    bool isReal = false;
    // The point belongs to the number only when a digit follows. In 1..5 it is left alone, which
    // gives 1, then the symbol .. and then 5.
    if (Peek() == QLatin1Char('.') && IsDigit(Peek(1))) {
        isReal = true;
        text += Advance();
        while (!AtEnd() && IsDigit(Peek()))
            text += Advance();
    }
    // Looks up to two characters ahead before taking the e, so 2e+5 is one real, while 2ex gives
    // the integer 2 and the identifier ex.
    if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) &&
        (IsDigit(Peek(1)) || ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && IsDigit(Peek(2))))) {
        isReal = true;
        text += Advance();
        if (Peek() == QLatin1Char('+') || Peek() == QLatin1Char('-'))
            text += Advance();
        while (!AtEnd() && IsDigit(Peek()))
            text += Advance();
    }
    t.Text = text;
    bool ok = false;
    if (isReal) {
        t.Kind = TPSTokenKind::Real;
        t.RealValue = text.toDouble(&ok);
    } else {
        t.Kind = TPSTokenKind::Integer;
        t.IntValue = text.toLongLong(&ok);
    }
    // Catches values too large for their type, such as 9223372036854775808 or 1e400. A minus sign
    // is a separate symbol and plays no part here.
    if (!ok)
        throw EPSCompileError{start, QString::fromLatin1(PSText::InvalidNumber).arg(text)};
    return t;
}

// The token's Text is the decoded value, without quotes. 'a'#13#10'b' is one literal of four
// characters; a space between the pieces would end it and start a new token.
TPSToken TPSScanner::StringLiteral(const TPSSourcePos &start)
{
    // A run of quoted pieces and #n characters forms one literal.
    QString value;
    for (;;) {
        if (Peek() == QLatin1Char('\'')) {
            const TPSSourcePos quote = Here();
            Advance();
            for (;;) {
                if (AtEnd() || Peek() == QLatin1Char('\r') || Peek() == QLatin1Char('\n'))
                    throw EPSCompileError{quote, QString::fromLatin1(PSText::UnterminatedString)};
                const QChar c = Advance();
                if (c == QLatin1Char('\'')) {
                    // Two quotes in a row inside a piece stand for one quote character, so 'a''b'
                    // yields a'b.
                    if (Peek() == QLatin1Char('\'')) {
                        Advance();
                        value += QLatin1Char('\'');
                        continue;
                    }
                    break;
                }
                value += c;
            }
        } else if (Peek() == QLatin1Char('#')) {
            const TPSSourcePos hash = Here();
            Advance();
            QString digits;
            bool hex = false;
            if (Peek() == QLatin1Char('$')) {
                hex = true;
                Advance();
                while (!AtEnd() && IsHexDigit(Peek()))
                    digits += Advance();
            } else {
                while (!AtEnd() && IsDigit(Peek()))
                    digits += Advance();
            }
            bool ok = false;
            const uint code = digits.toUInt(&ok, hex ? 16 : 10);
            // A code must fit one UTF-16 unit. A # without digits fails the conversion and is
            // rejected here as well.
            if (!ok || code > 0xFFFF)
                throw EPSCompileError{hash, QString::fromLatin1(PSText::InvalidNumber).arg(QLatin1Char('#') + digits)};
            value += QChar(static_cast<char16_t>(code));
        } else {
            break;
        }
    }
    TPSToken t;
    t.Kind = TPSTokenKind::String;
    t.Text = value;
    t.Pos = start;
    return t;
}

TPSToken TPSScanner::Next()
{
    // The end can be asked for repeatedly: the main source stays on the stack, so each further
    // call gives another end token at the same place.
    if (!SkipToToken()) {
        TPSToken t;
        t.Kind = TPSTokenKind::EndOfFile;
        t.Pos = Here();
        return t;
    }
    const TPSSourcePos start = Here();
    const QChar c = Peek();
    if (IsIdentStart(c)) {
        TPSToken t;
        t.Pos = start;
        while (!AtEnd() && (IsIdentStart(Peek()) || IsDigit(Peek())))
            t.Text += Advance();
        // Text keeps the spelling of the script for messages, while Lower is the form for
        // comparing names and keywords.
        t.Lower = t.Text.toLower();
        t.Kind = IsKeyword(t.Lower) ? TPSTokenKind::Keyword : TPSTokenKind::Identifier;
        return t;
    }
    if (IsDigit(c) || (c == QLatin1Char('$') && IsHexDigit(Peek(1))))
        return Number(start);
    if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
        return StringLiteral(start);
    // Tried before the single characters, otherwise := would come out as a colon and an equals
    // sign.
    static const char *const twoChar[] = {":=", "<=", ">=", "<>", ".."};
    TPSToken t;
    t.Kind = TPSTokenKind::Symbol;
    t.Pos = start;
    for (const char *sym : twoChar) {
        if (c == QLatin1Char(sym[0]) && Peek(1) == QLatin1Char(sym[1])) {
            Advance();
            Advance();
            t.Text = QString::fromLatin1(sym);
            t.Lower = t.Text;
            return t;
        }
    }
    // A dollar sign reaches this point only without a hex digit after it; not being in the list,
    // it is reported as an invalid character.
    static const QString single = QStringLiteral("+-*/=<>()[].,;:^@");
    if (single.contains(c)) {
        Advance();
        t.Text = c;
        t.Lower = t.Text;
        return t;
    }
    throw EPSCompileError{start, QString::fromLatin1(PSText::InvalidCharacter).arg(c)};
}

} // namespace Tallowin
