#include "sql/TSQLBuilder.h"

#include "sql/SQLQuoting.h"

#include <QStringList>

#include <atomic>

namespace Tallowin {

namespace {

// Each style value is one machine word, replaced whole by the main thread and read by any
// thread that renders SQL; relaxed ordering is enough since no other data hangs on them.
std::atomic<TSQLCase> GKeywordCase{TSQLCase::Upper};
std::atomic<TSQLCase> GFunctionCase{TSQLCase::Upper};
std::atomic<int> GIndentWidth{2};

QString ApplyCase(const QString &text, TSQLCase sqlCase)
{
    QString result = text;
    for (QChar &ch : result) {
        const char16_t code = ch.unicode();
        if (sqlCase == TSQLCase::Upper && code >= u'a' && code <= u'z')
            ch = QChar(char16_t(code - 32));
        else if (sqlCase == TSQLCase::Lower && code >= u'A' && code <= u'Z')
            ch = QChar(char16_t(code + 32));
    }
    return result;
}

// The lines of a text, cut at carriage returns, line feeds or both. A break inside a quoted
// string, a quoted name or a block comment is part of that token, not a line end: it stays in the
// line exactly as written, since re-indenting it would change a literal's value.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    QChar closing; // the character that ends the quoted token we are in; null outside one
    bool inComment = false;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = text.at(i);
        if (inComment) {
            if (ch == u'*' && i + 1 < length && text.at(i + 1) == u'/') {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (!closing.isNull()) {
            // A doubled closing quote is an escaped quote and keeps the token open; two quotes in
            // a row read as close-then-open here, which leaves the state the same.
            if (ch == closing)
                closing = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`') {
            closing = ch;
        } else if (ch == u'[') {
            closing = u']';
        } else if (ch == u'/' && i + 1 < length && text.at(i + 1) == u'*') {
            inComment = true;
            ++i;
        } else if (ch == u'-' && i + 1 < length && text.at(i + 1) == u'-') {
            // A line comment ends at the line break, which is a real line end.
            while (i + 1 < length && text.at(i + 1) != u'\r' && text.at(i + 1) != u'\n')
                ++i;
        } else if (ch == u'\r' || ch == u'\n') {
            lines.append(text.mid(start, i - start));
            if (ch == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

void TSQLBuilder::Append(const QString &text)
{
    FText += text;
    for (const QChar ch : text) {
        if (ch == u'\r' || ch == u'\n')
            FCurrentCol = 0;
        else
            ++FCurrentCol;
    }
}

void TSQLBuilder::AppendIdentifier(const QString &name)
{
    Append(GetAsIdentifier(name));
}

void TSQLBuilder::AppendObject(const QString &dottedName)
{
    Append(GetAsObject(dottedName));
}

void TSQLBuilder::AppendKeyword(const QString &text)
{
    Append(GetAsKeyword(text));
}

QString TSQLBuilder::GetAsIdentifier(const QString &name)
{
    return QuoteIdentifier(name);
}

QString TSQLBuilder::GetAsObject(const QString &dottedName)
{
    return QuoteQualifiedName(dottedName);
}

QString TSQLBuilder::GetAsKeyword(const QString &text)
{
    return ApplyCase(text, KeywordCase());
}

QString TSQLBuilder::GetAsFunction(const QString &name)
{
    return ApplyCase(name, FunctionCase());
}

TSQLCase TSQLBuilder::KeywordCase()
{
    return GKeywordCase.load(std::memory_order_relaxed);
}

void TSQLBuilder::SetKeywordCase(TSQLCase value)
{
    GKeywordCase.store(value, std::memory_order_relaxed);
}

TSQLCase TSQLBuilder::FunctionCase()
{
    return GFunctionCase.load(std::memory_order_relaxed);
}

void TSQLBuilder::SetFunctionCase(TSQLCase value)
{
    GFunctionCase.store(value, std::memory_order_relaxed);
}

int TSQLBuilder::IndentWidth()
{
    return GIndentWidth.load(std::memory_order_relaxed);
}

void TSQLBuilder::SetIndentWidth(int value)
{
    GIndentWidth.store(value < 0 ? 0 : value, std::memory_order_relaxed);
}

QString Spaces(int count)
{
    return count > 0 ? QString(count, u' ') : QString();
}

QString IndentLines(const QString &text, int indent, bool indentFirst)
{
    const QStringList lines = SplitLines(text);
    const QString prefix = Spaces(indent);
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += QStringLiteral("\r\n");
        if (i > 0 || indentFirst)
            result += prefix;
        result += lines.at(i);
    }
    return result;
}

QString ParenthesizeIfNeeded(const QString &text)
{
    if (!IsNumberText(text) && !IsQuotedLiteral(text) && HasOperatorChars(text) && NeedsParentheses(text))
        return u'(' + text + u')';
    return text;
}

bool IsNumberText(const QString &text)
{
    qsizetype i = 0;
    if (!text.isEmpty() && (text.at(0) == u'+' || text.at(0) == u'-'))
        i = 1;
    bool hasDigit = false;
    bool hasDot = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch >= u'0' && ch <= u'9') {
            hasDigit = true;
        } else if (ch == u'.' && !hasDot) {
            hasDot = true;
        } else {
            return false;
        }
    }
    return hasDigit;
}

bool IsQuotedLiteral(const QString &text)
{
    if (text.size() < 2)
        return false;
    const QChar first = text.at(0);
    return (first == u'"' || first == u'\'' || first == u'`') && text.back() == first;
}

bool HasOperatorChars(const QString &text)
{
    static const QString operatorChars = QStringLiteral("\"$%&'()*+,-./:;<=>?@`|");
    for (const QChar ch : text) {
        if (operatorChars.contains(ch))
            return true;
    }
    return false;
}

bool NeedsParentheses(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2 || trimmed.front() != u'(' || trimmed.back() != u')')
        return true;
    int depth = 1;
    QChar quote;
    for (qsizetype i = 1; i < trimmed.size() - 1; ++i) {
        const QChar ch = trimmed.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

} // namespace Tallowin
