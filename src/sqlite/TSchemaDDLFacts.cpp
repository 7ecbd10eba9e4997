/*
 * Reads facts about a CREATE statement from its tokens alone, without a full parse or a database.
 * Analyze tokenizes the first statement into TWords, picks the command from the leading keywords
 * and, for tables and triggers, passes the index after them to a reader. The readers work their
 * way forward by token index, each helper returning where the next one starts. Keyword lookups
 * past the end match nothing, so they can look ahead without bounds checks.
 */
#include "sqlite/TSchemaDDLFacts.h"

#include "sql/SQLQuoting.h"
#include "sql/TTokenizer.h"

#include <vector>

namespace Tallowin {

namespace {

struct TWord
{
    QString Text;
    bool Quoted = false;
    TTokenType Type = TTokenType::ttUnknown;
};

/// The tokens of the first statement of a text.
class TWords
{
public:
    explicit TWords(const QString &text)
    {
        TTokenizer tokenizer;
        tokenizer.SetText(text);
        for (int i = 0; i < tokenizer.TokenCount(); ++i) {
            const TToken *token = tokenizer.Tokens(i);
            // Stopping here leaves out everything after the first semicolon, which for a trigger
            // cuts the body after its first statement; the table it names comes earlier.
            if (token->FTokenType == TTokenType::ttSemicolon)
                break;
            FWords.push_back({token->FValue, token->FIsIdent, token->FTokenType});
        }
    }

    int Count() const { return static_cast<int>(FWords.size()); }
    const TWord &At(int index) const
    {
        static const TWord none;
        // A default word is empty and unquoted, so no keyword matches it and a lookahead such as
        // index + 2 needs no check.
        return index >= 0 && index < Count() ? FWords[static_cast<std::size_t>(index)] : none;
    }
    /// An unquoted word equal to the keyword, ignoring case.
    bool Is(int index, const char *keyword) const
    {
        const TWord &word = At(index);
        // Quoting matters: a column named "primary" in double quotes must not be read as the start
        // of a key.
        return !word.Quoted && word.Type == TTokenType::ttUnknown &&
               word.Text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
    TTokenType Type(int index) const
    {
        // Past the end the default word would claim ttUnknown, the type of an ordinary word, so a
        // semicolon is reported there as the end of the statement.
        return index >= 0 && index < Count() ? At(index).Type : TTokenType::ttSemicolon;
    }
    QString Name(int index) const { return DequoteIdentifier(At(index).Text); }

    /// Reads [schema.]name at index; returns the index after it.
    int QualifiedName(int index, QString &schema, QString &name) const
    {
        // With index 4, main.t takes three tokens and gives 7, while a plain t gives 5.
        if (Type(index + 1) == TTokenType::ttDot) {
            schema = Name(index);
            name = Name(index + 2);
            return index + 3;
        }
        schema.clear();
        name = Name(index);
        return index + 1;
    }

    int SkipIfNotExists(int index) const
    {
        return Is(index, "if") && Is(index + 1, "not") && Is(index + 2, "exists") ? index + 3 : index;
    }

private:
    std::vector<TWord> FWords;
};

/// Visits every comma-separated item between the parenthesis at open and the one that closes it
/// (splitting at depth 1 only) as [first, last) token indexes; returns the index after the close.
template <typename Visit> int ForEachItem(const TWords &words, int open, Visit visit)
{
    // The token at open must be the parenthesis itself, as it raises the depth to 1. In (a, b
    // DECIMAL(5,2)) the comma inside DECIMAL is at depth 2, so two items are visited. Without a
    // closing parenthesis the last item is not visited and the token count is returned.
    int depth = 0;
    int start = open + 1;
    for (int i = open; i < words.Count(); ++i) {
        const TTokenType type = words.Type(i);
        if (type == TTokenType::ttOpenParen) {
            ++depth;
        } else if (type == TTokenType::ttCloseParen) {
            if (--depth == 0) {
                visit(start, i);
                return i + 1;
            }
        } else if (type == TTokenType::ttComma && depth == 1) {
            visit(start, i);
            start = i + 1;
        }
    }
    return words.Count();
}

/// Whether PRIMARY KEY stands in the item outside any parentheses.
bool HasPrimaryKey(const TWords &words, int first, int last)
{
    int depth = 0;
    for (int i = first; i < last; ++i) {
        if (words.Type(i) == TTokenType::ttOpenParen)
            ++depth;
        else if (words.Type(i) == TTokenType::ttCloseParen)
            --depth;
        else if (depth == 0 && words.Is(i, "primary") && words.Is(i + 1, "key"))
            return true;
    }
    return false;
}

/// Whether a column constraint (or the end of the type) begins at index.
bool StartsColumnConstraint(const TWords &words, int index)
{
    for (const char *keyword : {"constraint", "primary", "not", "null", "unique", "check", "default", "collate",
                                "references", "generated", "as"}) {
        if (words.Is(index, keyword))
            return true;
    }
    return false;
}

void ReadTable(const TWords &words, int index, TSchemaDDLFacts &facts)
{
    QString schema;
    QString name;
    index = words.QualifiedName(words.SkipIfNotExists(index), schema, name);
    if (words.Type(index) != TTokenType::ttOpenParen)
        return; // CREATE TABLE ... AS SELECT: no key, no options
    QStringList columnKeys;
    QStringList tableKeys;
    QStringList integerColumns; // declared exactly "INTEGER"
    bool descendingColumnKey = false;
    index = ForEachItem(words, index, [&](int first, int last) {
        int i = first;
        // CONSTRAINT and its name take two tokens; i then differs from first, which marks the item
        // as a table constraint further down.
        if (words.Is(i, "constraint"))
            i += 2;
        if (words.Is(i, "primary") && words.Is(i + 1, "key") && words.Type(i + 2) == TTokenType::ttOpenParen) {
            // Only the first token of a key item is the column name; a COLLATE or DESC after it is
            // passed over.
            ForEachItem(words, i + 2, [&](int keyFirst, int) { tableKeys.append(words.Name(keyFirst)); });
            return;
        }
        const bool isTableConstraint = words.Is(i, "unique") || words.Is(i, "check") || words.Is(i, "foreign");
        if (i != first || isTableConstraint)
            return;
        // INTEGER must be the entire type: id INTEGER PRIMARY KEY qualifies, while INTEGER(8) or
        // INT does not.
        if (words.Is(first + 1, "integer") && (first + 2 >= last || StartsColumnConstraint(words, first + 2)))
            integerColumns.append(words.Name(first));
        if (HasPrimaryKey(words, first + 1, last)) {
            columnKeys.append(words.Name(first));
            for (int k = first + 1; k + 2 < last; ++k) {
                if (words.Is(k, "primary") && words.Is(k + 1, "key") && words.Is(k + 2, "desc"))
                    descendingColumnKey = true;
            }
        }
    });
    facts.PrimaryKeyColumns = tableKeys.isEmpty() ? columnKeys : tableKeys;
    // Table options follow the closing parenthesis, so the scan starts at the index ForEachItem
    // returned. It must precede the row id test below, which depends on WithoutRowID.
    for (int i = index; i < words.Count(); ++i) {
        if (words.Is(i, "without") && words.Is(i + 1, "rowid"))
            facts.WithoutRowID = true;
        else if (words.Is(i, "strict"))
            facts.Strict = true;
    }
    // The engine makes a single key column declared exactly INTEGER the row id itself, except
    // for the old quirk of a column constraint written PRIMARY KEY DESC.
    if (!facts.WithoutRowID && facts.PrimaryKeyColumns.size() == 1 &&
        integerColumns.contains(facts.PrimaryKeyColumns.front(), Qt::CaseInsensitive) &&
        !(tableKeys.isEmpty() && descendingColumnKey))
        facts.RowIDAliasColumn = facts.PrimaryKeyColumns.front();
}

void ReadTrigger(const TWords &words, int index, TSchemaDDLFacts &facts)
{
    QString schema;
    QString name;
    index = words.QualifiedName(words.SkipIfNotExists(index), schema, name);
    for (int i = index; i < words.Count(); ++i) {
        // The first ON names the table, since only the timing, the event and any UPDATE OF columns
        // stand before it; returning at once keeps the ON of a join in the body from replacing it.
        if (words.Is(i, "on")) {
            words.QualifiedName(i + 1, facts.TriggerTableSchema, facts.TriggerTable);
            return;
        }
    }
}

} // namespace

TSchemaDDLFacts TSchemaDDLFacts::Analyze(const QString &ddl)
{
    TSchemaDDLFacts facts;
    const TWords words(ddl);
    if (!words.Is(0, "create"))
        return facts;
    int index = 1;
    if (words.Is(index, "temp") || words.Is(index, "temporary"))
        ++index;
    if (words.Is(index, "table")) {
        facts.Command = TSQLCommand::scCreateTable;
        ReadTable(words, index + 1, facts);
    } else if (words.Is(index, "virtual") && words.Is(index + 1, "table")) {
        facts.Command = TSQLCommand::scCreateVirtualTable;
        QString schema;
        QString name;
        // The name is read only to move the index on to USING.
        index = words.QualifiedName(words.SkipIfNotExists(index + 2), schema, name);
        if (words.Is(index, "using"))
            facts.ModuleName = words.Name(index + 1);
    } else if (words.Is(index, "view")) {
        facts.Command = TSQLCommand::scCreateView;
    } else if (words.Is(index, "index") || (words.Is(index, "unique") && words.Is(index + 1, "index"))) {
        facts.Command = TSQLCommand::scCreateIndex;
    } else if (words.Is(index, "trigger")) {
        facts.Command = TSQLCommand::scCreateTrigger;
        ReadTrigger(words, index + 1, facts);
    }
    return facts;
}

} // namespace Tallowin
