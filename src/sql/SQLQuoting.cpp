/*
 * Turns names into SQL text and back, and decides whether two differently written names are the
 * same. A dotted name is split into dequoted parts, each part is quoted again with the configured
 * pair, and dotted names are compared in that rewritten form, folding only ASCII letters. Two
 * pieces of state are shared between threads: the atomic index of the quote pair and the
 * mutex-guarded pointer to an immutable keyword list. Helpers ending in With take the pair as an
 * argument, so an operation on several parts reads the setting once. Both settings start from
 * defaults, so no set-up call is needed.
 */
#include "sql/SQLQuoting.h"

#include "foundation/ECustomException.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace Tallowin {

namespace {

// --- Case folding of A to Z only ---------------------------------------------------------------

inline char16_t FoldAscii(char16_t c)
{
    // Folds upward, which puts "_" (0x5F) after A to Z. Sorting and searching a word list must use
    // the same fold, or the binary search would miss words.
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

int CompareAsciiNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i].unicode());
        const char16_t y = FoldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // One text is a prefix of the other here, and the shorter one sorts first: "IS" comes before
    // "ISNULL".
    return a.size() < b.size() ? -1 : 1;
}

// --- The quote pair: an atomic index into two constant pairs -----------------------------------

std::atomic<int> GQuotePairIndex{int(TQuoteChars::qcBrackets)};

QString PairFor(int index)
{
    // Any index other than qcDoubleQuotes gives brackets, so the result has two characters
    // whatever is stored, as QuoteWithPair requires.
    return index == int(TQuoteChars::qcDoubleQuotes) ? QStringLiteral("\"\"") : QStringLiteral("[]");
}

QString DoubleQuotePair()
{
    return QStringLiteral("\"\"");
}

// --- Word lists --------------------------------------------------------------------------------

const char DefaultKeywordText[] =
    "ABORT,ACTION,ADD,AFTER,ALL,ALTER,ALWAYS,ANALYZE,AND,AS,ASC,ATTACH,AUTOINCREMENT,BEFORE,BEGIN,BETWEEN,BY,"
    "CASCADE,CASE,CAST,CHECK,COLLATE,COLUMN,COMMIT,CONFLICT,CONSTRAINT,CREATE,CROSS,CURRENT,CURRENT_DATE,"
    "CURRENT_TIME,CURRENT_TIMESTAMP,DATABASE,DEFAULT,DEFERRABLE,DEFERRED,DELETE,DESC,DETACH,DISTINCT,DO,DROP,"
    "EACH,ELSE,END,ESCAPE,EXCEPT,EXCLUDE,EXCLUSIVE,EXISTS,EXPLAIN,FAIL,FILTER,FIRST,FOLLOWING,FOR,FOREIGN,FROM,"
    "FULL,GENERATED,GLOB,GROUP,GROUPS,HAVING,IF,IGNORE,IMMEDIATE,IN,INDEX,INDEXED,INITIALLY,INNER,INSERT,"
    "INSTEAD,INTERSECT,INTO,IS,ISNULL,JOIN,KEY,LAST,LEFT,LIKE,LIMIT,MATCH,MATERIALIZED,NATURAL,NO,NOT,NOTHING,"
    "NOTNULL,NULL,NULLS,OF,OFFSET,ON,OR,ORDER,OTHERS,OUTER,OVER,PARTITION,PLAN,PRAGMA,PRECEDING,PRIMARY,QUERY,"
    "RAISE,RANGE,RECURSIVE,REFERENCES,REGEXP,REINDEX,RELEASE,RENAME,REPLACE,RESTRICT,RETURNING,RIGHT,ROLLBACK,"
    "ROW,ROWS,SAVEPOINT,SELECT,SET,TABLE,TEMP,TEMPORARY,THEN,TIES,TO,TRANSACTION,TRIGGER,UNBOUNDED,UNION,"
    "UNIQUE,UPDATE,USING,VACUUM,VALUES,VIEW,VIRTUAL,WHEN,WHERE,WINDOW,WITH,WITHOUT";

const char ReservedWordText[] =
    "ADD,ALL,ALTER,AND,AS,AUTOINCREMENT,BETWEEN,CASE,CHECK,COLLATE,COMMIT,CONSTRAINT,CREATE,DEFAULT,DEFERRABLE,"
    "DELETE,DISTINCT,DROP,ELSE,ESCAPE,EXCEPT,EXISTS,FOREIGN,FROM,GROUP,HAVING,IN,INDEX,INSERT,INTERSECT,INTO,IS,"
    "ISNULL,JOIN,LIMIT,NOT,NOTHING,NOTNULL,NULL,ON,OR,ORDER,PRIMARY,REFERENCES,RETURNING,SELECT,SET,TABLE,THEN,"
    "TO,TRANSACTION,UNION,UNIQUE,UPDATE,USING,VALUES,WHEN,WHERE";

/// An immutable, sorted word list; replaced whole, never changed in place.
struct TWordList
{
    QStringList Words;

    // Sorts first because std::unique removes only neighbouring duplicates: key, ADD, KEY becomes
    // ADD and one spelling of key. Which spelling stays is unspecified, since std::sort is not
    // stable.
    explicit TWordList(QStringList words) : Words(std::move(words))
    {
        std::sort(Words.begin(), Words.end(),
                  [](const QString &a, const QString &b) { return CompareAsciiNoCase(a, b) < 0; });
        Words.erase(std::unique(Words.begin(), Words.end(),
                                [](const QString &a, const QString &b) { return CompareAsciiNoCase(a, b) == 0; }),
                    Words.end());
    }

    // Binary search that relies on the order made by the constructor, so both must compare with
    // CompareAsciiNoCase.
    bool Contains(QStringView word) const
    {
        const auto it = std::lower_bound(Words.cbegin(), Words.cend(), word, [](const QString &item, QStringView w) {
            return CompareAsciiNoCase(item, w) < 0;
        });
        // lower_bound gives the first item not less than the word, which need not be equal: in the
        // default keywords "IFX" lands on IGNORE and must be refused here.
        return it != Words.cend() && CompareAsciiNoCase(*it, word) == 0;
    }
};

QStringList WordsOf(const char *text)
{
    // Items are not trimmed, so a blank after a comma in the word texts would become part of the
    // word and lookups would miss it.
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

std::shared_ptr<const TWordList> DefaultKeywordList()
{
    // Never destroyed: the process driver, itself a function-local static, falls back to this list when
    // it unloads its library at exit, and may do so after this function's statics would be gone.
    static const auto *list =
        new std::shared_ptr<const TWordList>(std::make_shared<const TWordList>(WordsOf(DefaultKeywordText)));
    return *list;
}

// Built on the first call and never changed afterwards, so readers need no lock, unlike the
// keyword list.
const TWordList &ReservedWordList()
{
    static const TWordList list(WordsOf(ReservedWordText));
    return list;
}

// The keyword list is written on the main thread only, but read from any thread: readers take a
// snapshot of the current list under the lock and search it after releasing it.
std::mutex GKeywordLock;
// Null until the first read or write; CurrentKeywords fills in the defaults on demand. Access it
// only while holding GKeywordLock.
std::shared_ptr<const TWordList> GKeywords;

// Returns a counted reference, so a caller can go on searching its list after another thread has
// replaced GKeywords; the old list is freed when its last holder lets go.
std::shared_ptr<const TWordList> CurrentKeywords()
{
    std::lock_guard lock(GKeywordLock);
    if (!GKeywords)
        GKeywords = DefaultKeywordList();
    return GKeywords;
}

// --- Quoting helpers ---------------------------------------------------------------------------

bool IsLetter(QChar c)
{
    // Tests one UTF-16 unit at a time. Half of a surrogate pair has none of these categories, so a
    // name with a letter beyond U+FFFF is not plain and gets quoted.
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

// True only if the first closing character that is not part of a doubled pair is also the last
// character of the name. Thus "a"."b" is refused at its second quote, which keeps a dotted name
// from being taken for a single quoted one.
bool IsEnclosedBy(QStringView name, char16_t open, char16_t close, bool allowDoubling)
{
    if (name.size() < 2 || name[0].unicode() != open)
        return false;
    const qsizetype last = name.size() - 1;
    qsizetype i = 1;
    while (i <= last) {
        if (name[i].unicode() == close) {
            if (i == last)
                return true;
            if (allowDoubling && name[i + 1].unicode() == close) {
                // Skips both halves of a doubled quote. When that uses up the final character, as
                // in a text of three double quotes, the loop ends and the name counts as unclosed.
                i += 2;
                continue;
            }
            return false;
        }
        ++i;
    }
    return false;
}

QString EncloseWith(const QString &name, const QString &pair)
{
    // Brackets have no escape for a bracket inside the name, so a]b is written "a]b" even when
    // brackets are configured.
    if (pair.at(0) == QLatin1Char('[') && (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))))
        return QuoteWithPair(name, DoubleQuotePair());
    return QuoteWithPair(name, pair);
}

QString QuoteIdentifierWith(const QString &name, const QString &pair)
{
    // A star must stay bare to keep its meaning in SQL. A name quoted in any of the four styles is
    // also returned as it is, so its quotes may differ from the pair passed in.
    if (name.trimmed() == QLatin1String("*") || IsQuotedIdentifier(name))
        return name;
    return EncloseWith(name, pair);
}

QString QuoteIfNeededWith(const QString &name, const QString &pair)
{
    // Dequoting first removes needless quotes and brings the needed ones to the given pair: "abc"
    // becomes abc, while `a b` becomes [a b] with brackets.
    const QString dequoted = DequoteIdentifier(name);
    if (IsPlainIdentifier(dequoted))
        return dequoted;
    return QuoteIdentifierWith(dequoted, pair);
}

bool CountsAsEmpty(const QString &part)
{
    // SameIdentifier also compares the dequoted forms, so a bare pair such as [] counts as empty
    // just like an empty string.
    return SameIdentifier(part, QString());
}

// The second part is written even when it is empty, as a bare pair; only the first part can be
// dropped, together with its dot.
QString JoinTwo(const QString &first, const QString &second, const QString &pair, bool ifNeeded)
{
    const QString tail = ifNeeded ? QuoteIfNeededWith(second, pair) : QuoteIdentifierWith(second, pair);
    if (CountsAsEmpty(first))
        return tail;
    const QString head = ifNeeded ? QuoteIfNeededWith(first, pair) : QuoteIdentifierWith(first, pair);
    return head + QLatin1Char('.') + tail;
}

// Object names (schema.name) and column names (table.column) share this two-part form.
QString QuoteQualifiedNameWith(const QString &text, const QString &pair)
{
    // The parts come back dequoted, so main.t, "main".[t] and [main].t all give [main].[t] with
    // brackets. This common form is what the comparisons below rely on.
    const TObjectName parts = SplitObjectName(text);
    return JoinTwo(parts.Schema, parts.Name, pair, false);
}

} // namespace

// --- The process-wide quote pair -------------------------------------------------------------

QString IdentifierQuotePair()
{
    return PairFor(GQuotePairIndex.load(std::memory_order_acquire));
}

void SetIdentifierQuotePair(TQuoteChars quoteChars)
{
    GQuotePairIndex.store(int(quoteChars), std::memory_order_release);
}

// --- Keyword and reserved-word lists -----------------------------------------------------------

QStringList SQLiteKeywords()
{
    return CurrentKeywords()->Words;
}

void SetSQLiteKeywords(const QStringList &keywords)
{
    // Sorted before the lock is taken, so readers wait only for the pointer swap.
    auto list = std::make_shared<const TWordList>(keywords);
    std::lock_guard lock(GKeywordLock);
    GKeywords = std::move(list);
}

void LoadDefaultKeywords()
{
    // Shares the one default list instead of sorting the words again.
    auto list = DefaultKeywordList();
    std::lock_guard lock(GKeywordLock);
    GKeywords = std::move(list);
}

QStringList ReservedWords()
{
    return ReservedWordList().Words;
}

bool IsSQLiteKeyword(QStringView word)
{
    // The temporary snapshot lives until the end of this statement, which keeps the list valid
    // during the search.
    return CurrentKeywords()->Contains(word);
}

bool IsReservedWord(QStringView word)
{
    return ReservedWordList().Contains(word);
}

// --- Tests on single names ---------------------------------------------------------------------

bool SameIdentifierText(QStringView a, QStringView b)
{
    // The length test is a shortcut; CompareAsciiNoCase never returns 0 for different lengths.
    return a.size() == b.size() && CompareAsciiNoCase(a, b) == 0;
}

bool IsPlainIdentifier(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('_') || IsLetter(c))
            continue;
        // A digit may not come first: a1 is plain, 1a is not. The category test accepts decimal
        // digits of other scripts as well as 0 to 9.
        if (i > 0 && c.category() == QChar::Number_DecimalDigit)
            continue;
        return false;
    }
    return true;
}

bool IsQuotedIdentifier(QStringView name)
{
    return IsEnclosedBy(name, u'[', u']', false) || IsEnclosedBy(name, u'"', u'"', true) ||
           IsEnclosedBy(name, u'`', u'`', true) || IsEnclosedBy(name, u'\'', u'\'', true);
}

bool IsIdentifierWord(QStringView word)
{
    if (word.isEmpty())
        return false;
    const char16_t first = word.front().unicode();
    const char16_t last = word.back().unicode();
    if (word.size() == 1 && (first == u'"' || first == u'\'' || first == u'[' || first == u']'))
        return false;

    const bool bracketed = first == u'[' && last == u']';
    const bool quoted = (first == u'"' || first == u'`' || first == u'\'') && last == first;
    if (bracketed || quoted) {
        // Checks only the characters between the enclosing ones. This is stricter than
        // IsQuotedIdentifier: a line break or a doubled quote inside, as in "a""b", makes the word
        // fail.
        for (qsizetype i = 1; i + 1 < word.size(); ++i) {
            const char16_t c = word[i].unicode();
            if (c >= 256)
                continue;
            if (c == u'\n' || c == u'\r')
                return false;
            if (bracketed ? (c == u'[' || c == u']') : c == first)
                return false;
        }
        return true;
    }

    // These characters start a number or a parameter in SQL, so a bare word may not begin with
    // them, though digits, "$" and "@" are accepted further on.
    if ((first >= u'0' && first <= u'9') || first == u'$' || first == u':' || first == u'?' || first == u'@')
        return false;
    for (const QChar ch : word) {
        const char16_t c = ch.unicode();
        if (c >= 127)
            continue;
        const bool allowed = c == u'!' || c == u'#' || c == u'$' || (c >= u'0' && c <= u'9') || c == u'@' ||
                             (c >= u'A' && c <= u'Z') || c == u'[' || c == u'\\' || c == u']' || c == u'^' ||
                             c == u'_' || (c >= u'a' && c <= u'z') || c == u'{' || c == u'}' || c == u'~';
        if (!allowed)
            return false;
    }
    return true;
}

// --- Quoting and unquoting ---------------------------------------------------------------------

QString QuoteWithPair(const QString &name, const QString &pair)
{
    if (pair.size() < 2)
        throw ECustomException(QStringLiteral("An identifier quote pair needs two characters"));
    const QChar open = pair.at(0);
    const QChar close = pair.at(1);
    if (open != close)
        return open + name + close;
    // Each inner quote is doubled so that it cannot end the name early: a"b becomes "a""b".
    // DequoteIdentifier reverses this.
    QString doubled = name;
    doubled.replace(open, QString(2, open));
    return open + doubled + close;
}

QString EncloseIdentifier(const QString &name)
{
    return EncloseWith(name, IdentifierQuotePair());
}

QString QuoteIdentifier(const QString &name)
{
    return QuoteIdentifierWith(name, IdentifierQuotePair());
}

QString DequoteIdentifier(const QString &name)
{
    // Past this test the name has at least two characters and its inner quotes come in pairs, so
    // the cuts and the replacement below cannot go wrong on a stray quote.
    if (!IsQuotedIdentifier(name))
        return name;
    const QChar q = name.at(0);
    QString inner = name.mid(1, name.size() - 2);
    if (q == QLatin1Char('['))
        return inner;
    // Halves the doubled quotes and removes just one layer of quoting: "a""b" becomes a"b.
    inner.replace(QString(2, q), QString(q));
    return inner;
}

QString QuoteIdentifierIfNeeded(const QString &name)
{
    return QuoteIfNeededWith(name, IdentifierQuotePair());
}

QString QuoteIdentifierIfNeededOrEmpty(const QString &name)
{
    if (name.isEmpty())
        return name;
    return QuoteIdentifierIfNeeded(name);
}

// --- Dotted names ------------------------------------------------------------------------------

QString NextNamePart(const QString &text, int &position)
{
    const int length = int(text.size());
    const int start = std::max(position, 1) - 1;
    char16_t closing = 0;
    int i = start;
    for (; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (closing) {
            // A doubled quote closes here and reopens on the next character, so no separate case
            // is needed and a dot later in the quoted part still does not split.
            if (c == closing)
                closing = 0;
            continue;
        }
        if (c == u'.')
            break;
        if (c == u'"' || c == u'\'' || c == u'`')
            closing = c;
        else if (c == u'[')
            closing = u']';
    }
    const QString part = DequoteIdentifier(text.mid(start, i - start));
    position = i + 2; // past the part and the dot that ended it (1-based)
    return part;
}

TObjectName SplitObjectName(const QString &text)
{
    int position = 1;
    const QString first = NextNamePart(text, position);
    // A trailing dot also ends up here: "a." leaves position at 3 with a size of 2, so a is the
    // name and the schema stays empty.
    if (position > text.size())
        return {QString(), first};
    const QString second = NextNamePart(text, position);
    return {first, second};
}

TColumnName SplitColumnName(const QString &text)
{
    int position = 1;
    const QString first = NextNamePart(text, position);
    if (position > text.size())
        return {QString(), QString(), first};
    const QString second = NextNamePart(text, position);
    if (position > text.size())
        return {QString(), first, second};
    const QString third = NextNamePart(text, position);
    return {first, second, third};
}

QString QuoteObjectName(const QString &schema, const QString &name)
{
    return JoinTwo(schema, name, IdentifierQuotePair(), false);
}

QString QuoteColumnName(const QString &table, const QString &column)
{
    return JoinTwo(table, column, IdentifierQuotePair(), false);
}

QString QuoteFullColumnName(const QString &schema, const QString &table, const QString &column)
{
    // Read once, so the three parts cannot get different quotes if the setting changes meanwhile.
    // The name then grows from right to left, so an empty table between schema and column leaves
    // no stray dot.
    const QString pair = IdentifierQuotePair();
    QString result = QuoteIdentifierWith(column, pair);
    if (!CountsAsEmpty(table))
        result = QuoteIdentifierWith(table, pair) + QLatin1Char('.') + result;
    if (!CountsAsEmpty(schema))
        result = QuoteIdentifierWith(schema, pair) + QLatin1Char('.') + result;
    return result;
}

QString QuoteObjectNameIfNeeded(const QString &schema, const QString &name)
{
    return JoinTwo(schema, name, IdentifierQuotePair(), true);
}

QString QuoteQualifiedName(const QString &text)
{
    return QuoteQualifiedNameWith(text, IdentifierQuotePair());
}

QString QuoteQualifiedColumnName(const QString &text)
{
    return QuoteQualifiedNameWith(text, IdentifierQuotePair());
}

QString QuoteQualifiedNameIfNeeded(const QString &text)
{
    const TObjectName parts = SplitObjectName(text);
    return QuoteObjectNameIfNeeded(parts.Schema, parts.Name);
}

QString QualifyWithMainSchema(const QString &text)
{
    const TObjectName parts = SplitObjectName(text);
    // With brackets configured, [a b] becomes main.[a b], while temp.t keeps its own schema.
    return QuoteObjectNameIfNeeded(SchemaNameOrMain(parts.Schema), parts.Name);
}

QString RemoveMainSchema(const QString &text)
{
    const TObjectName parts = SplitObjectName(text);
    // A name without a schema does not match, because an empty schema is rewritten as a bare pair,
    // and so the text comes back untouched.
    if (SameObjectName(parts.Schema, QStringLiteral("main"), false))
        return QuoteIdentifierIfNeeded(parts.Name);
    return text;
}

QString SchemaNameOrMain(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("main") : name;
}

bool HasTableQualifier(const QString &text)
{
    return !SplitColumnName(text).Table.isEmpty();
}

// --- Comparisons -------------------------------------------------------------------------------

bool SameIdentifier(const QString &a, const QString &b)
{
    // The first test is a shortcut. The whole text is treated as one name and dots are not split,
    // so main.t and [main].[t] differ here but match in SameObjectName.
    return SameIdentifierText(a, b) || SameIdentifierText(DequoteIdentifier(a), DequoteIdentifier(b));
}

bool SameObjectName(const QString &a, const QString &b, bool caseSensitive)
{
    // One pair for both sides, so a concurrent change of the setting cannot make a name differ from itself.
    const QString pair = IdentifierQuotePair();
    if (caseSensitive)
        return a == b || QuoteQualifiedNameWith(a, pair) == QuoteQualifiedNameWith(b, pair);
    return SameIdentifierText(a, b) ||
           SameIdentifierText(QuoteQualifiedNameWith(a, pair), QuoteQualifiedNameWith(b, pair));
}

QString ObjectNameKey(const QString &name)
{
    // With brackets main."t" gives [MAIN].[T]. The key contains the current quote pair, so keys
    // built before and after a change of that setting do not match and stored ones must be
    // rebuilt.
    QString key = QuoteQualifiedNameWith(name, IdentifierQuotePair());
    for (QChar &c : key)
        c = QChar(FoldAscii(c.unicode()));
    return key;
}

bool SameColumnName(const QString &a, const QString &b)
{
    const QString pair = IdentifierQuotePair();
    return SameIdentifierText(a, b) ||
           SameIdentifierText(QuoteQualifiedNameWith(a, pair), QuoteQualifiedNameWith(b, pair));
}

bool ListContainsIdentifier(const QStringList &list, const QString &name)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &item) { return SameIdentifier(item, name); });
}

bool ListContainsColumnName(const QStringList &list, const QString &name)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &item) { return SameColumnName(item, name); });
}

int CompareDequotedNames(const QString &a, const QString &b)
{
    // Without dequoting, the quote character would decide the order and "b" would sort before a.
    return CompareAsciiNoCase(DequoteIdentifier(a), DequoteIdentifier(b));
}

// --- Name lists --------------------------------------------------------------------------------

QString ExtractListItem(const QString &text, int &position, QChar delimiter)
{
    const int length = int(text.size());
    const int start = std::max(position, 1) - 1;
    int depth = 0;
    int i = start;
    for (; i < length; ++i) {
        const QChar c = text.at(i);
        // A stray closing bracket makes depth negative, and delimiters must still split the list
        // then, hence not a test for zero.
        if (c == delimiter && depth <= 0)
            break;
        if (c == QLatin1Char('"'))
            depth = depth == 0 ? 1 : depth - 1;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
    }
    position = i + 2;
    // Trimming comes first, because DequoteIdentifier recognises quotes only at the very ends;
    // blanks inside the quotes are kept.
    return DequoteIdentifier(text.mid(start, i - start).trimmed());
}

QStringList SplitIdentifierList(const QString &text, QChar delimiter)
{
    QStringList list;
    int position = 1;
    // Each call moves position forward by at least one, so the loop ends. "a;;b" gives a, an empty
    // item and b, but the trailing delimiter of "a;" adds no item, and an empty text gives an
    // empty list.
    while (position <= text.size())
        list.append(ExtractListItem(text, position, delimiter));
    return list;
}

void QuoteIdentifierList(QStringList &list)
{
    for (QString &item : list)
        item = QuoteIdentifier(item);
}

void QuoteIdentifierListIfNeeded(QStringList &list)
{
    for (QString &item : list)
        item = QuoteIdentifierIfNeeded(item);
}

void DequoteIdentifierList(QStringList &list)
{
    for (QString &item : list)
        item = DequoteIdentifier(item);
}

QString JoinIdentifierList(const QStringList &list, bool alwaysQuote, const QString &delimiter)
{
    // Works on a copy because the list helpers change items in place and the caller's list is
    // const.
    QStringList copy = list;
    if (alwaysQuote)
        QuoteIdentifierList(copy);
    else
        QuoteIdentifierListIfNeeded(copy);
    // Only a delimiter of exactly "," gains a blank; others are used as given.
    return copy.join(delimiter == QLatin1String(",") ? QStringLiteral(", ") : delimiter);
}

} // namespace Tallowin
