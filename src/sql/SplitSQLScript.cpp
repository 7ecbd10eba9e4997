#include "sql/SplitSQLScript.h"

#include "sql/SQLScanner_p.h"

#include <array>
#include <deque>
#include <mutex>
#include <vector>

namespace Tallowin {

namespace {

// --- Trigger detection -------------------------------------------------------------------------

// The upper-case form of a character as far as the words CREATE and TRIGGER care: ASCII letters,
// plus the two non-ASCII letters whose upper case is an ASCII letter (dotless i and long s).
inline char16_t UpperForMatch(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 32);
    if (c == 0x0131)
        return u'I';
    if (c == 0x017F)
        return u'S';
    return c;
}

bool MatchesAt(const char16_t *s, qsizetype n, qsizetype at, const char16_t *word, qsizetype length)
{
    if (at + length > n)
        return false;
    for (qsizetype k = 0; k < length; ++k) {
        if (UpperForMatch(s[at + k]) != word[k])
            return false;
    }
    return true;
}

bool MayHoldTrigger(QStringView text)
{
    // Most texts (rows of data among them) have no G in any case, which the vectorised character
    // search finds at once; G has no other letter that matches it.
    if (!text.contains(u'G') && !text.contains(u'g'))
        return false;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    bool hasCreate = false;
    bool hasTrigger = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i] | 0x20;
        if (c == u't' && !hasTrigger && MatchesAt(s, n, i, u"TRIGGER", 7))
            hasTrigger = true;
        else if (c == u'c' && !hasCreate && MatchesAt(s, n, i, u"CREATE", 6))
            hasCreate = true;
        if (hasCreate && hasTrigger)
            return true;
    }
    return false;
}

// --- The token splitter's words ----------------------------------------------------------------

enum class TWord { Other, Semicolon, Create, Trigger, Temp, Begin, Case, End };

bool SameWord(const char16_t *s, qsizetype length, const char16_t *upper)
{
    for (qsizetype k = 0; k < length; ++k) {
        char16_t c = s[k];
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != upper[k])
            return false;
    }
    return true;
}

TWord WordOf(const char16_t *s, qsizetype length, TTokenType type, bool enclosed)
{
    if (type == TTokenType::ttSemicolon)
        return TWord::Semicolon;
    if (type != TTokenType::ttUnknown || enclosed)
        return TWord::Other;
    switch (length) {
    case 3:
        return SameWord(s, 3, u"END") ? TWord::End : TWord::Other;
    case 4:
        if (SameWord(s, 4, u"CASE"))
            return TWord::Case;
        return SameWord(s, 4, u"TEMP") ? TWord::Temp : TWord::Other;
    case 5:
        return SameWord(s, 5, u"BEGIN") ? TWord::Begin : TWord::Other;
    case 6:
        return SameWord(s, 6, u"CREATE") ? TWord::Create : TWord::Other;
    case 7:
        return SameWord(s, 7, u"TRIGGER") ? TWord::Trigger : TWord::Other;
    case 9:
        return SameWord(s, 9, u"TEMPORARY") ? TWord::Temp : TWord::Other;
    default:
        return TWord::Other;
    }
}

// --- The cache ---------------------------------------------------------------------------------

struct TSplitCacheEntry
{
    QString Script;
    QStringList Statements;
};

constexpr std::size_t SplitCacheCapacity = 64;

/// Recent scripts and their statements, in the order they were added (hits do not move an
/// entry). One lock covers the lookup, the filling of a new entry and the copy of its result.
struct TSplitCache
{
    std::mutex Lock;
    std::deque<TSplitCacheEntry> Entries;
};

TSplitCache &SplitCache()
{
    static TSplitCache cache;
    return cache;
}

} // namespace

QStringList SplitSQLScriptUncached(const QString &text)
{
    if (text.isEmpty())
        return {};
    return MayHoldTrigger(text) ? SplitTriggerScript(text) : SplitPlainScript(text);
}

QStringList SplitSQLScript(const QString &text)
{
    if (text.isEmpty())
        return {};
    TSplitCache &cache = SplitCache();
    std::lock_guard lock(cache.Lock);
    TSplitCacheEntry *entry = nullptr;
    for (TSplitCacheEntry &candidate : cache.Entries) {
        if (candidate.Script == text) {
            entry = &candidate;
            break;
        }
    }
    if (!entry) {
        cache.Entries.push_back({text, {}});
        if (cache.Entries.size() > SplitCacheCapacity)
            cache.Entries.pop_front();
        entry = &cache.Entries.back();
    }
    if (entry->Statements.isEmpty())
        entry->Statements = MayHoldTrigger(text) ? SplitTriggerScript(text) : SplitPlainScript(text);
    return entry->Statements;
}

void SplitStatementAtCaret(const QString &before, const QString &after, QString &head, QString &tail)
{
    const QStringList beforeStatements = SplitSQLScript(before);
    head = beforeStatements.isEmpty() ? QString() : beforeStatements.last();
    // The token splitter gives the blanks after an unfinished statement as an item of their own;
    // the character splitter keeps them with the statement, and so does the caret.
    const qsizetype count = beforeStatements.size();
    if (count >= 2 && head.trimmed().isEmpty() && !beforeStatements[count - 2].trimmed().endsWith(QLatin1Char(';')))
        head = beforeStatements[count - 2] + head;
    if (head.trimmed().endsWith(QLatin1Char(';')))
        head.clear();
    const QStringList whole = SplitSQLScript(head + after);
    tail = whole.isEmpty() ? QString() : whole.first().mid(head.size());
}

QStringList SplitPlainScript(const QString &text)
{
    // Characters that matter outside quotes; everything else is skipped without a look.
    static constexpr auto Special = [] {
        std::array<bool, 128> table{};
        for (char c : {'"', '\'', '[', '-', '/', ';'})
            table[std::size_t(c)] = true;
        return table;
    }();

    QStringList statements;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    const QStringView view(text);
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c >= 128 || !Special[c]) {
            ++i;
            continue;
        }
        switch (c) {
        case u'"':
        case u'\'':
        case u'[': {
            // A doubled quote closes and reopens the quote, which changes nothing here.
            const qsizetype close = view.indexOf(QChar(c == u'[' ? u']' : c), i + 1);
            i = close < 0 ? n : close + 1;
            break;
        }
        case u'-':
            if (i + 1 < n && s[i + 1] == u'-') {
                i += 2;
                while (i < n && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
            } else {
                ++i;
            }
            break;
        case u'/':
            if (i + 1 < n && s[i + 1] == u'*') {
                const qsizetype close = view.indexOf(u"*/", i + 2);
                i = close < 0 ? n : close + 2;
            } else if (i + 1 < n && s[i + 1] == u'/') {
                i += 2;
                while (i < n && s[i] != u'\t' && s[i] != u'\n' && s[i] != u'\r')
                    ++i;
            } else {
                ++i;
            }
            break;
        default: // ';'
            statements.append(text.mid(start, i + 1 - start));
            start = ++i;
            break;
        }
    }
    if (start < n)
        statements.append(text.mid(start));
    return statements;
}

QStringList SplitTriggerScript(const QString &text)
{
    // State: 0 normal, 1 inside a CREATE TRIGGER head, 2 inside its body. A statement starts at
    // its first token (the first statement of the script at position 0, so leading comments stay
    // with it) and ends with the end of its last token.
    QStringList statements;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    int state = 0;
    int caseDepth = 0;
    int tokensInStatement = 0;
    qsizetype statementStart = 0;
    qsizetype lastTokenEnd = 0;
    qsizetype emittedEnd = 0;
    bool firstStatement = true;
    TWord previous = TWord::Other;
    TWord beforePrevious = TWord::Other;

    auto emitStatement = [&](qsizetype end) {
        const qsizetype from = firstStatement ? 0 : statementStart;
        if (end > from)
            statements.append(text.mid(from, end - from));
        firstStatement = false;
        emittedEnd = end;
        state = 0;
        caseDepth = 0;
        tokensInStatement = 0;
    };

    Detail::ScanSQLText(text, [&](qsizetype start, qsizetype length, TTokenType type, bool enclosed) {
        const TWord word = WordOf(s + start, length, type, enclosed);
        if (tokensInStatement == 0)
            statementStart = start;
        ++tokensInStatement;
        lastTokenEnd = start + length;

        if (tokensInStatement <= 3 && word == TWord::Trigger &&
            (previous == TWord::Create || (beforePrevious == TWord::Create && previous == TWord::Temp)))
            state = 1;

        if (state == 0) {
            if (word == TWord::Semicolon)
                emitStatement(lastTokenEnd);
        } else if (state == 1) {
            if (word == TWord::Begin)
                state = 2;
        } else {
            if (word == TWord::Case)
                ++caseDepth;
            if (previous == TWord::End) {
                if (word == TWord::Semicolon && caseDepth == 0)
                    emitStatement(lastTokenEnd);
                else if (caseDepth > 0)
                    --caseDepth;
            }
        }
        beforePrevious = previous;
        previous = word;
    });

    if (tokensInStatement > 0)
        emitStatement(lastTokenEnd);
    if (emittedEnd < text.size())
        statements.append(text.mid(emittedEnd));
    return statements;
}

QString ReflowSQLText(const QString &text)
{
    struct TSpan
    {
        qsizetype Start;
        qsizetype Length;
        bool IsDot;
        bool Joins; // a dot, a quoted name, a plain word or "*": a dot beside it is written without a blank
    };
    // A plain word is read again as the same word with a dot beside it; a number or an operator
    // run may not be ("t. 5" joined reads as "t" ".5").
    const auto isPlainWord = [&](qsizetype start, qsizetype length) {
        for (qsizetype i = 0; i < length; ++i) {
            const QChar c = text.at(start + i);
            if (!(c.isLetter() || c == u'_' || (i > 0 && c.isDigit())))
                return false;
        }
        return length > 0;
    };
    std::vector<TSpan> spans;
    Detail::ScanSQLText(text, [&](qsizetype start, qsizetype length, TTokenType type, bool enclosed) {
        const bool isDot = type == TTokenType::ttDot;
        const bool joins = isDot || (type == TTokenType::ttUnknown && (enclosed || isPlainWord(start, length) ||
                                                                       (length == 1 && text.at(start) == u'*')));
        spans.push_back({start, length, isDot, joins});
    });

    QString result;
    result.reserve(text.size());
    int sinceBreak = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        result.append(QStringView(text).mid(spans[k].Start, spans[k].Length));
        ++sinceBreak;
        if (k + 1 < spans.size() && (spans[k].IsDot || spans[k + 1].IsDot) && spans[k].Joins && spans[k + 1].Joins)
            continue;
        if (sinceBreak > 20) {
            result.append(QLatin1String("\r\n"));
            sinceBreak = 0;
        } else {
            result.append(QLatin1Char(' '));
        }
    }
    // Only the scanner's blanks are trimmed: a token may begin or end with another white space
    // character (a form feed), which must stay, or a second reflow would cut differently.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype first = 0;
    qsizetype last = result.size();
    while (first < last && isBlank(result.at(first)))
        ++first;
    while (last > first && isBlank(result.at(last - 1)))
        --last;
    return result.mid(first, last - first);
}

int SplitCacheCount()
{
    TSplitCache &cache = SplitCache();
    std::lock_guard lock(cache.Lock);
    return int(cache.Entries.size());
}

bool SplitCacheContains(const QString &text)
{
    TSplitCache &cache = SplitCache();
    std::lock_guard lock(cache.Lock);
    for (const TSplitCacheEntry &entry : cache.Entries) {
        if (entry.Script == text)
            return true;
    }
    return false;
}

void ClearSplitCache()
{
    TSplitCache &cache = SplitCache();
    std::lock_guard lock(cache.Lock);
    cache.Entries.clear();
}

} // namespace Tallowin
