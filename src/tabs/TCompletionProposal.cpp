/*
 * Answers a completion window's request with the items that fit at the caret. The text is cut down
 * to the statement around the caret, split into tokens and turned into the set of token kinds
 * allowed next; each allowed kind then adds its keywords, commands or names, the names coming from
 * the FOnGet events. Candidates travel as single strings that start with a sort digit, so sorting
 * and removing doubles work on plain text before they are split into items. FCurrentInput,
 * FTokensBefore and FAllowed are shared between the steps, so AnalyzeContext must run before
 * FillCompletionList.
 */
#include "tabs/TCompletionProposal.h"

#include "foundation/SwallowFailure.h"
#include "sql/SQLQuoting.h"
#include "sql/SplitSQLScript.h"

#include <QCoreApplication>

#include <algorithm>

namespace Tallowin {

namespace {

using K = TSQLTokenType;

// Parts the displayed text from the inserted text within one candidate line. The line is split at
// the first one found, so displayed text must not contain this control character.
const QChar ItemSeparator(1);

// Pragmas that are deprecated, for debugging builds only or without use in an editor.
const char *const HiddenPragmas[] = {
    "count_changes",
    "data_store_directory",
    "default_cache_size",
    "empty_result_callbacks",
    "full_column_names",
    "short_column_names",
    "temp_store_directory",
    "parser_trace",
    "sql_trace",
    "stats",
    "vdbe_addoptrace",
    "vdbe_debug",
    "vdbe_eqp",
    "vdbe_listing",
    "vdbe_trace",
};

bool IsHiddenPragma(const QString &name)
{
    return std::any_of(std::begin(HiddenPragmas), std::end(HiddenPragmas), [&name](const char *hidden) {
        return name.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0;
    });
}

// The tokens of the text, classified.
TSQLTokenItemArray ClassifiedTokens(const QString &text)
{
    // The parser lives only for this call, so kind, section and value are copied out of its
    // tokens.
    TSQLParser parser;
    parser.SetText(text);
    TSQLTokenItemArray tokens;
    const int count = parser.TokenCount();
    tokens.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TSQLToken *token = parser.GetTokens(i);
        tokens.push_back({token->FSQLToken, token->FSection, token->FValue});
    }
    return tokens;
}

bool EndsWith(const TSQLTokenItemArray &tokens, std::initializer_list<K> kinds)
{
    if (tokens.size() < kinds.size())
        return false;
    // The size check above keeps this iterator from starting before the first token. The kinds are
    // compared in reading order, so a database name followed by a dot is given as {stDatabaseName,
    // stDot}.
    auto at = tokens.end() - static_cast<std::ptrdiff_t>(kinds.size());
    for (K kind : kinds) {
        if ((at++)->FSQLToken != kind)
            return false;
    }
    return true;
}

// The table an alias stands for in the FROM or JOIN clauses of the whole statement.
bool ResolveAlias(const QString &statement, QString &schema, QString &table)
{
    // On entry table holds the name as typed, possibly an alias; on success it is replaced by the
    // real table, and schema is set if one is written. A false result leaves both as they were.
    const TSQLTokenItemArray tokens = ClassifiedTokens(statement);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TSQLTokenItem &token = tokens[i];
        if (token.FSQLToken != K::stTableAlias || (token.FSection != K::stFrom && token.FSection != K::stJoin) ||
            token.FValue.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Steps back from the alias over an optional AS to the table name. In "FROM main.Users AS
        // u" the alias u leads past AS to Users, and the dot and database name before that give
        // the schema main.
        std::size_t at = i;
        if (at > 0 && tokens[at - 1].FSQLToken == K::stAs)
            --at;
        // An alias without a table name directly before it stands for no table whose columns could
        // be asked for, so the search ends here.
        if (at == 0 || tokens[at - 1].FSQLToken != K::stTableName)
            return false;
        const std::size_t name = at - 1;
        table = tokens[name].FValue;
        if (name >= 2 && tokens[name - 1].FSQLToken == K::stDot && tokens[name - 2].FSQLToken == K::stDatabaseName)
            schema = tokens[name - 2].FValue;
        return true;
    }
    return false;
}

} // namespace

// The window is optional: with no factory, or a factory that returns none, the object keeps its
// settings and the methods that need a window do nothing.
TCompletionProposal::TCompletionProposal(QObject *parent) : TNotifyPropertyChanged(parent), FFont(new TFont(this))
{
    if (const TCompletionWindowFactory &factory = CompletionWindowFactory()) {
        FWindow = factory();
        if (FWindow) {
            // The handler captures this object, so the window must not call it once the object is
            // gone.
            FWindow->SetExecuteHandler([this](const TCompletionRequest &request, QList<TCompletionItem> &items) {
                return CompletionProposalExecute(request, items);
            });
            // The setters forward only changes, so the starting values have to be handed to a new
            // window here.
            FWindow->SetAutoInvoke(FAutoInvoke);
            FWindow->SetTimerInterval(FTimerInterval);
            FWindow->SetFont(*FFont);
        }
    }
}

TCompletionProposal::~TCompletionProposal() = default;

void TCompletionProposal::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    NotifyPropertyChanged(QStringLiteral("Enabled"));
}

void TCompletionProposal::SetAutoInvoke(bool value)
{
    if (value == FAutoInvoke)
        return;
    FAutoInvoke = value;
    if (FWindow)
        FWindow->SetAutoInvoke(value);
    NotifyPropertyChanged(QStringLiteral("AutoInvoke"));
}

void TCompletionProposal::SetTimerInterval(int value)
{
    if (value == FTimerInterval)
        return;
    FTimerInterval = value;
    if (FWindow)
        FWindow->SetTimerInterval(value);
    NotifyPropertyChanged(QStringLiteral("TimerInterval"));
}

void TCompletionProposal::SetFont(TFont *value)
{
    if (!value || *value == *FFont)
        return;
    // The value is copied into the object's own font; the caller's object is not kept.
    FFont->Assign(*value);
    if (FWindow)
        FWindow->SetFont(*FFont);
    NotifyPropertyChanged(QStringLiteral("Font"));
}

void TCompletionProposal::AddEditor(QObject *editor)
{
    if (FWindow && editor)
        FWindow->AddEditor(editor);
}

bool TCompletionProposal::RemoveEditor(QObject *editor)
{
    return FWindow && editor && FWindow->RemoveEditor(editor);
}

void TCompletionProposal::ReduceToStatement(const QString &before, const QString &after, QString &statementBefore,
                                            QString &statementAfter)
{
    SplitStatementAtCaret(before, after, statementBefore, statementAfter);
}

// Returns false only when completion is disabled. A failure while filling still returns true, with
// an empty list, so callers must not read true as having items.
bool TCompletionProposal::CompletionProposalExecute(const TCompletionRequest &request, QList<TCompletionItem> &items)
{
    items.clear();
    if (!FEnabled)
        return false;
    const bool filled = RunSwallowingFailure([&] {
        // 1.
        if (FWindow)
            FWindow->ApplyColors();
        // Set before the analysis, which uses it to drop the unfinished word and clears it when no
        // statement text stands before the caret.
        FCurrentInput = request.CurrentInput;
        // 2.
        AnalyzeContext(request);
        // 3. and 4.
        const QStringList lines = FillCompletionList();
        items.reserve(lines.size());
        for (const QString &line : lines) {
            // Undoes the layout made by AddItem: the sort digit at index 0 is skipped, the text up
            // to the separator is displayed and the rest is inserted. With the separator at index
            // 40, the displayed text is the 39 characters from index 1 to 39.
            const qsizetype separator = line.indexOf(ItemSeparator);
            items.append({line.mid(1, separator - 1), line.mid(separator + 1)});
        }
    });
    // A name list that cannot be read leaves the list empty; nothing is shown.
    if (!filled)
        items.clear();
    return true;
}

void TCompletionProposal::AnalyzeContext(const TCompletionRequest &request)
{
    // 1. The text before the caret (lines above with CR LF, then the caret line up to the
    // caret) and after it.
    QString before;
    // Out-of-range positions are pulled to the nearest valid line. With no lines at all the upper
    // bound becomes 0 rather than -1, the loop adds nothing, and value() below gives an empty
    // line.
    const int caretLine = std::clamp(request.CaretLine, 0, std::max(0, int(request.Lines.size()) - 1));
    for (int i = 0; i < caretLine; ++i)
        before += request.Lines[i] + QLatin1String("\r\n");
    const QString line = request.Lines.value(caretLine);
    const int column = std::clamp(request.CaretColumn, 0, int(line.size()));
    before += line.left(column);
    QString after = line.mid(column) + QLatin1String("\r\n");
    after += request.Lines.mid(caretLine + 1).join(QLatin1String("\r\n"));
    // 2.
    ReduceToStatement(before, after, FSQLBefore, FSQLAfter);
    // 3.
    if (FSQLBefore.isEmpty())
        FCurrentInput.clear();
    // 4.
    FTokensBefore = ClassifiedTokens(FSQLBefore);
    // The word being typed must not count as context. For "SELECT * FROM Us" with the input Us,
    // the last token is dropped and the analysis sees a statement that ends in FROM. FSQLBefore
    // keeps the word.
    if (!FCurrentInput.isEmpty() && !FTokensBefore.empty())
        FTokensBefore.pop_back();
    // 5.
    FAllowed = AnalyzeCompletionContext(FTokensBefore);
}

TSQLTokenType TCompletionProposal::FirstToken() const
{
    // An empty statement gives stUnknown, so comparisons with a particular statement kind simply
    // fail.
    return FTokensBefore.empty() ? K::stUnknown : FTokensBefore.front().FSQLToken;
}

// Builds one candidate line: sort digit, kind, marked-up name, separator, inserted text. The group
// must stay a single digit, because the reader removes exactly one character. An empty insert
// means the name itself is inserted.
void TCompletionProposal::AddItem(QStringList &lines, int group, const QString &kind, const QString &name,
                                  const QString &insert) const
{
    lines.append(QString::number(group) + kind + QLatin1String("\\column{}\\style{+B}") + name +
                 QLatin1String("\\style{-B}") + ItemSeparator + (insert.isEmpty() ? name : insert));
}

// Goes through the token kinds by number and collects what each allowed one offers; a kind may add
// keywords and commands as well as names. The order of collecting matters little, since the lines
// are sorted at the end, where the leading digit puts databases (0) before objects (1), fields
// (3), functions and savepoints (4) and the rest (5).
QStringList TCompletionProposal::FillCompletionList()
{
    QStringList lines;
    const QString keyword = QStringLiteral("keyword");
    const QString command = QStringLiteral("command");
    for (int index = 0; index < SQLTokenTypeCount; ++index) {
        if (!FAllowed.test(static_cast<std::size_t>(index)))
            continue;
        const K kind = static_cast<K>(index);
        for (const QString &text : KeywordTexts(kind))
            AddItem(lines, 5, keyword, text);
        for (const QString &text : CommandTexts(kind))
            AddItem(lines, 5, command, text);
        switch (kind) {
        case K::stAllFields:
            AddItem(lines, 5, QStringLiteral("field"), QStringLiteral("*"));
            break;
        case K::stEntryPoint:
            AddItem(lines, 5, QStringLiteral("entry point"), QStringLiteral("'sqlite3_extension_init'"));
            break;
        case K::stFieldType:
            for (const QString &type : FieldTypeNames())
                AddItem(lines, 5, QStringLiteral("type"), type);
            break;
        case K::stDatabaseName:
            AddNamed(lines, FOnGetDatabases, 0, QStringLiteral("database"));
            break;
        case K::stSavepointName:
            AddNamed(lines, FOnGetSavepoints, 4, QStringLiteral("savepoint"));
            break;
        case K::stCollateOption:
            AddNamed(lines, FOnGetCollations, 5, QStringLiteral("collation"));
            break;
        case K::stPragmaName:
            AddPragmas(lines);
            break;
        // Both kinds ask the same event, so with both allowed each name is added twice; the
        // removal of equal lines below takes the second one out.
        case K::stTableName:
        case K::stParentTableName:
            AddObjectNames(lines, FOnGetTableNames);
            break;
        case K::stViewName:
            AddObjectNames(lines, FOnGetViewNames);
            break;
        case K::stIndexName:
            AddObjectNames(lines, FOnGetIndexNames);
            break;
        case K::stTriggerName:
            AddObjectNames(lines, FOnGetTriggerNames);
            break;
        case K::stChildFieldName:
        case K::stParentFieldName:
            AddFieldNames(lines);
            break;
        case K::stFieldName:
            AddFieldNames(lines);
            AddFunctions(lines);
            break;
        default:
            break;
        }
    }
    // Sorted without regard to case; of lines equal in that sense the first stays.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // std::unique drops only neighbours, so it depends on the sort above using the same
    // comparison. The whole line is compared, so the same name under two kinds stays as two items.
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
                lines.end());
    return lines;
}

void TCompletionProposal::AddNamed(QStringList &lines, const TStringsEvent &event, int group, const QString &kind) const
{
    if (!event)
        return;
    QStringList names;
    // The event takes a sender that is not const, hence the cast in this const method; the same
    // holds for the methods below.
    event(const_cast<TCompletionProposal *>(this), names);
    for (const QString &name : std::as_const(names))
        AddItem(lines, group, kind, name, QuoteIdentifierIfNeeded(name));
}

void TCompletionProposal::AddFunctions(QStringList &lines) const
{
    static const K statements[] = {K::stCreateIndex, K::stCreateTrigger, K::stCreateView, K::stDelete, K::stInsert,
                                   K::stReplace,     K::stSelect,        K::stUpdate,     K::stWith};
    // Functions are offered only in statements that begin with one of the kinds listed; elsewhere
    // a field position gets columns alone.
    if (!FOnGetFunctions ||
        std::find(std::begin(statements), std::end(statements), FirstToken()) == std::end(statements))
        return;
    QStringList names;
    FOnGetFunctions(const_cast<TCompletionProposal *>(this), names);
    for (const QString &name : std::as_const(names))
        AddItem(lines, 4, QStringLiteral("function"), name, name + QLatin1Char('('));
}

void TCompletionProposal::AddPragmas(QStringList &lines) const
{
    if (!FOnGetPragmas)
        return;
    QStringList names;
    FOnGetPragmas(const_cast<TCompletionProposal *>(this), names);
    for (const QString &name : std::as_const(names)) {
        if (!IsHiddenPragma(name))
            AddItem(lines, 5, QStringLiteral("pragma"), name);
    }
}

void TCompletionProposal::AddObjectNames(QStringList &lines, const TStringsEvent &event) const
{
    if (!event)
        return;
    QString typedSchema;
    // The unfinished word is already removed from the tokens, so "main." and "main.Us" both end in
    // the database name and the dot here.
    const bool hasSchema = EndsWith(FTokensBefore, {K::stDatabaseName, K::stDot});
    if (hasSchema)
        typedSchema = FTokensBefore[FTokensBefore.size() - 2].FValue;
    const QString main = QStringLiteral("main");
    QStringList names;
    event(const_cast<TCompletionProposal *>(this), names);
    const QString kind = QStringLiteral("table");
    for (const QString &listed : std::as_const(names)) {
        const TObjectName parts = SplitObjectName(listed);
        // The object name part is dequoted; it goes in quoted where it needs it.
        const QString bare = QuoteIdentifierIfNeeded(parts.Name);
        if (hasSchema) {
            // A listed name without a schema counts as belonging to main.
            if (SameIdentifier(parts.Schema, typedSchema) ||
                (parts.Schema.isEmpty() && SameIdentifier(typedSchema, main)))
                AddItem(lines, 1, kind, bare);
        } else {
            AddItem(lines, 1, kind, listed);
            if (SameIdentifier(parts.Schema, main))
                AddItem(lines, 1, kind, bare);
        }
    }
}

// Finds the table whose columns fit at the caret, then asks for them by its quoted name. It
// returns without candidates when the position takes no columns or no table can be found.
void TCompletionProposal::AddFieldNames(QStringList &lines)
{
    if (!FOnGetFieldNames)
        return;
    const TSQLTokenItemArray &tokens = FTokensBefore;
    // 1. In CREATE TABLE only the column list of a REFERENCES clause offers columns.
    if (FirstToken() == K::stCreateTable) {
        // Walks back from the caret. A closed pair of parentheses brings the depth back to where
        // it was, so depth 1 means just outside the innermost parenthesis still open. In "CREATE
        // TABLE A (x INTEGER REFERENCES B (" the walk meets REFERENCES at depth 1 and columns are
        // offered; after "CREATE TABLE A (x INTEGER," it meets stCreateTable first and none are.
        int depth = 0;
        bool inReferences = false;
        for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
            if (token->FSQLToken == K::stCloseParen)
                --depth;
            else if (token->FSQLToken == K::stOpenParen)
                ++depth;
            if (depth == 1 && (token->FSQLToken == K::stConstraint || token->FSQLToken == K::stCreateTable ||
                               token->FSQLToken == K::stReferences || token->FSQLToken == K::stUnique)) {
                inReferences = token->FSQLToken == K::stReferences;
                break;
            }
        }
        if (!inReferences)
            return;
    }
    // 2. The last table named, with the schema before it. The parser also marks the columns and
    // the names in the expressions of an UPDATE's SET list as table names; asking for the columns
    // of such a name would fail and leave the list empty, so the table before them is taken.
    QString schema;
    QString table;
    // The token count serves as the mark for no table found; later matches overwrite earlier ones,
    // so the last table wins.
    std::size_t named = tokens.size();
    bool inSetList = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TSQLTokenItem &token = tokens[i];
        // The flag lasts from SET until the UPDATE section ends or another UPDATE begins. In
        // "UPDATE Users SET Name = Id," the names after SET are passed over and Users stays the
        // table.
        if (token.FSQLToken == K::stSet && token.FSection == K::stUpdate)
            inSetList = true;
        else if (token.FSQLToken == K::stUpdate || token.FSection != K::stUpdate)
            inSetList = false;
        if (!inSetList && (token.FSQLToken == K::stTableName || token.FSQLToken == K::stParentTableName))
            named = i;
    }
    if (named < tokens.size()) {
        table = tokens[named].FValue;
        if (named >= 3 && tokens[named - 1].FSQLToken == K::stDot && tokens[named - 2].FSQLToken == K::stDatabaseName)
            schema = tokens[named - 2].FValue;
    }
    // 3. In a SELECT the name may be an alias of a table of the FROM clause, also after the caret.
    if (FirstToken() == K::stSelect && schema.isEmpty() && !table.isEmpty()) {
        // With nothing typed yet, "SELECT u. FROM Users u" has no name after the dot, so an x is
        // put at the caret to give the parser a complete expression. Otherwise the unfinished
        // word, still in FSQLBefore, fills that place.
        const QString statement = FSQLBefore + (FCurrentInput.isEmpty() ? QStringLiteral("x") : QString()) + FSQLAfter;
        // The result can be ignored: when no alias matches, table keeps the typed name, which may
        // itself be a real table.
        ResolveAlias(statement, schema, table);
    }
    if (table.isEmpty())
        return;
    // 4.
    QStringList names;
    FOnGetFieldNames(this, QuoteObjectName(schema, table), names);
    for (const QString &name : std::as_const(names))
        AddItem(lines, 3, QStringLiteral("field"), name, QuoteIdentifierIfNeeded(name));
}

// Creates the shared object on first use and returns null once it has been deleted at the
// application's end, so callers must check the result.
TCompletionProposal *CompletionProposal()
{
    static QPointer<TCompletionProposal> instance;
    // Tells a deliberate end from an object not yet made: the QPointer is null in both cases, and
    // without the flag a late call would create a new object during shutdown.
    static bool destroyed = false;
    if (!instance && !destroyed) {
        instance = new TCompletionProposal();
        // Its window must not outlive the application object.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                delete instance.data();
                destroyed = true;
            });
        }
    }
    return instance.data();
}

void RegisterCompletionProposal()
{
    // Registers a function rather than an object, so the proposal and its window are made only
    // when the provider is first asked.
    SetCompletionProposalProvider([]() -> QObject * { return CompletionProposal(); });
}

} // namespace Tallowin
