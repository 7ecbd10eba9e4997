/*
 * Parses one SQL text and answers questions about it from two records of the same run: the
 * statement nodes and the flat list of tokens read on the way. SetSQL fills both; the const
 * methods then walk the nodes for structure, such as tables and keys, or scan the tokens for
 * things that can stand anywhere, such as parameters. Token positions index the preprocessed text,
 * which may differ from the text that was set. The lock is recursive because public methods call
 * one another while holding it. GetParser shares parsers through a process-wide cache that has its
 * own lock.
 */
#include "sql/TSQLiteParser.h"

#include "sql/ISQLiteExtensionCollector.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/SplitSQLScript.h"
#include "sql/TAttachStmt.h"
#include "sql/TBeginStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TExpr.h"
#include "sql/TSQLiteHelperParser.h"
#include "sql/TSelectStmt.h"

#include <QMutex>
#include <QMutexLocker>

namespace Tallowin {

using namespace SQLiteSym;

namespace {

constexpr int ParserCacheSize = 64;

/// The process-wide parser cache; every member is guarded by Lock.
struct TParserCache
{
    QMutex Lock;
    std::vector<std::shared_ptr<TSQLiteParser>> Parsers;
    // The slot replaced last. GetParser advances it before use, so from the start value 0 the
    // first slot reused is 1, and slot 0 follows slot 63.
    int ReplacementIndex = 0;
};

TParserCache &ParserCache()
{
    static TParserCache cache;
    return cache;
}

// Identifiers, dots and stars make up a reference such as t.a or t.*; a nested node or a leaf of
// another kind means that the column is computed.
bool IsPlainColumnItem(const TSQLBase *item)
{
    const auto *leaf = dynamic_cast<const TSQLItem *>(item);
    if (!leaf)
        return false;
    const TSQLItemToken kind = leaf->SQLToken();
    return kind == TSQLItemToken::stIdentifier || kind == TSQLItemToken::stDot || kind == TSQLItemToken::stAll;
}

bool IsExpressionColumn(const TResultColumn &column)
{
    if (!column.Expr())
        return false;
    for (const auto &item : column.Expr()->Items())
        if (!IsPlainColumnItem(item.get()))
            return true;
    return false;
}

// Examines the columns of the leading core; cores joined to it by UNION and the like are not
// looked at.
bool HasExpressionColumn(const TSelectStmt &select)
{
    if (!select.SelectCore())
        return false;
    for (const auto &column : select.SelectCore()->Columns())
        if (IsExpressionColumn(*column))
            return true;
    return false;
}

// Declared ahead because the walkers call each other: a select leads to its sources, and a source
// may hold another select.
void WalkSelectTables(const TSelectStmt &select, QStringList &list);

void WalkSourceTables(const TSingleSource *source, QStringList &list);

void WalkJoinTables(const TJoinSource *joinSource, QStringList &list)
{
    if (!joinSource)
        return;
    WalkSourceTables(joinSource->SingleSource(), list);
    for (const auto &join : joinSource->Joins())
        WalkSourceTables(join->SingleSource(), list);
}

void WalkSourceTables(const TSingleSource *source, QStringList &list)
{
    if (const auto *table = dynamic_cast<const TSingleSourceTable *>(source)) {
        list.append(QuoteObjectNameIfNeeded(table->DatabaseName(), table->TableName()));
    } else if (const auto *select = dynamic_cast<const TSingleSourceSelect *>(source)) {
        // A parenthesised source holds joined tables or a select, and the join source is tried
        // first. The inner tables are listed, not the alias of the subquery.
        if (select->JoinSource())
            WalkJoinTables(select->JoinSource(), list);
        else if (const auto *query = dynamic_cast<const TSelectStmt *>(select->SelectStmt()))
            WalkSelectTables(*query, list);
    } else if (const auto *join = dynamic_cast<const TSingleSourceJoin *>(source)) {
        WalkJoinTables(join->JoinSource(), list);
    }
}

void WalkCoreTables(const TSelectCore *core, QStringList &list)
{
    if (!core)
        return;
    WalkJoinTables(core->JoinSource(), list);
    if (!core->Where())
        return;
    // Only the direct items of the WHERE clause are searched for sub-queries.
    for (const auto &item : core->Where()->Items())
        if (const auto *query = dynamic_cast<const TSelectStmt *>(item.get()))
            WalkSelectTables(*query, list);
}

void WalkSelectTables(const TSelectStmt &select, QStringList &list)
{
    WalkCoreTables(select.SelectCore(), list);
    for (const auto &compound : select.CompoundSelectCores())
        WalkCoreTables(compound->SelectCore(), list);
}

void CollectInfoTables(const TJoinSource *joinSource, TTableInfoRecs &tables);

// Appends records in the order of the sources; a field's TableIndex is a position in this list. A
// subquery is represented by its inner tables, so its own alias gets no record.
void CollectInfoTables(const TSingleSource *source, TTableInfoRecs &tables)
{
    if (const auto *table = dynamic_cast<const TSingleSourceTable *>(source)) {
        TTableInfoRec rec;
        rec.DatabaseName = QuoteIdentifierIfNeededOrEmpty(table->DatabaseName());
        rec.TableName = QuoteIdentifierIfNeeded(table->TableName());
        rec.TableAlias = table->TableAlias().isEmpty() ? QString() : QuoteIdentifierIfNeeded(table->TableAlias());
        tables.append(rec);
    } else if (const auto *select = dynamic_cast<const TSingleSourceSelect *>(source)) {
        if (select->JoinSource()) {
            CollectInfoTables(select->JoinSource(), tables);
        } else if (const auto *query = dynamic_cast<const TSelectStmt *>(select->SelectStmt())) {
            // Unlike WalkSelectTables, this follows the first core alone and leaves out compound
            // parts and the WHERE clause.
            if (query->SelectCore())
                CollectInfoTables(query->SelectCore()->JoinSource(), tables);
        }
    } else if (const auto *join = dynamic_cast<const TSingleSourceJoin *>(source)) {
        CollectInfoTables(join->JoinSource(), tables);
    }
}

void CollectInfoTables(const TJoinSource *joinSource, TTableInfoRecs &tables)
{
    if (!joinSource)
        return;
    CollectInfoTables(joinSource->SingleSource(), tables);
    for (const auto &join : joinSource->Joins())
        CollectInfoTables(join->SingleSource(), tables);
}

int MatchTable(const TTableInfoRecs &tables, const QString &table, const QString &schema)
{
    // A single record is the answer whatever the qualifier says. With several, a column without a
    // qualifier gives -1.
    if (tables.size() == 1)
        return 0;
    if (table.isEmpty())
        return -1;
    if (schema.isEmpty()) {
        // Aliases are searched before names because an alias hides the table name. With FROM a AS
        // x JOIN b AS a, the qualifier a gives 1 through the alias of b; a name search would give
        // 0.
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (SameIdentifier(tables.at(i).TableAlias, table))
                return int(i);
        for (qsizetype i = 0; i < tables.size(); ++i)
            if (SameIdentifier(tables.at(i).TableName, table))
                return int(i);
        return -1;
    }
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (SameIdentifier(tables.at(i).TableName, table) && SameIdentifier(tables.at(i).DatabaseName, schema))
            return int(i);
    return -1;
}

const TSQLItem *LeafAt(const TExpr &expr, qsizetype index)
{
    // Null when the item is not a leaf, which the shape tests above ColumnParts treat as a
    // mismatch. The index must be below the item count; ColumnParts ensures that by switching on
    // Count().
    return dynamic_cast<const TSQLItem *>(expr.Items().At(index));
}

bool IsNameLeaf(const TSQLItem *leaf)
{
    return leaf && leaf->SQLToken() == TSQLItemToken::stIdentifier;
}

bool IsNameOrStarLeaf(const TSQLItem *leaf)
{
    return leaf && (leaf->SQLToken() == TSQLItemToken::stIdentifier || leaf->SQLToken() == TSQLItemToken::stAll ||
                    leaf->Value() == u"*");
}

bool IsDotLeaf(const TSQLItem *leaf)
{
    return leaf && leaf->SQLToken() == TSQLItemToken::stDot;
}

/// The column text, table and schema qualifier of a result column; false when the column's
/// expression has one, three or five items of another shape (it then gets no field entry).
bool ColumnParts(const TResultColumn &column, QString &name, QString &table, QString &schema)
{
    const TExpr *expr = column.Expr();
    if (!expr) {
        name = column.All() ? QStringLiteral("*") : column.ColumnName();
        table = column.TableName();
        schema = column.DatabaseName();
        return true;
    }
    // The item count picks the shape, as a dot is an item of its own: 1 for a, 3 for t.a, 5 for
    // main.t.a.
    switch (expr->Items().Count()) {
    case 1:
        if (!IsNameOrStarLeaf(LeafAt(*expr, 0)))
            return false;
        name = LeafAt(*expr, 0)->Value();
        return true;
    case 3:
        if (!IsNameLeaf(LeafAt(*expr, 0)) || !IsDotLeaf(LeafAt(*expr, 1)) || !IsNameOrStarLeaf(LeafAt(*expr, 2)))
            return false;
        table = LeafAt(*expr, 0)->Value();
        name = LeafAt(*expr, 2)->Value();
        return true;
    case 5:
        if (!IsNameLeaf(LeafAt(*expr, 0)) || !IsDotLeaf(LeafAt(*expr, 1)) || !IsNameLeaf(LeafAt(*expr, 2)) ||
            !IsDotLeaf(LeafAt(*expr, 3)) || !IsNameOrStarLeaf(LeafAt(*expr, 4)))
            return false;
        schema = LeafAt(*expr, 0)->Value();
        table = LeafAt(*expr, 2)->Value();
        name = LeafAt(*expr, 4)->Value();
        return true;
    // Other counts succeed with the three texts left as the caller passed them, so GetFieldInfo
    // still makes an entry and records the alias.
    default:
        return true;
    }
}

QString UnquoteStringLiteral(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return text;
    QString inner = text.mid(1, text.size() - 2);
    // Two quotes inside a literal stand for one: 'it''s' loses its outer pair and becomes it's.
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

} // namespace

// --- Parsing and token recording ---

QString TSQLiteParser::GetSQL() const
{
    const QMutexLocker locker(&FLock);
    return FSQL;
}

// Parses the text as given and, if that fails, once more in reflowed form. FSQL keeps the given
// text either way, because GetParser compares against it.
void TSQLiteParser::SetSQL(const QString &value)
{
    const QMutexLocker locker(&FLock);
    // A new parser has an empty FSQL, so without FParsed a first call with an empty text would
    // return before anything was parsed.
    if (FParsed && value == FSQL)
        return;
    FParsed = true;
    FSQL = value;
    FPreprocessedSQL = value;
    SetSourceStream(value);
    Execute();
    if (!Successful()) {
        // This has to change together with the source, since the tokens of the second run carry
        // positions in the reflowed text.
        FPreprocessedSQL = ReflowSQLText(value);
        SetSourceStream(FPreprocessedSQL);
        Execute();
    }
}

void TSQLiteParser::DoBeforeParse()
{
    // Position 0 is a valid token position, so the mark starts at -1; starting at 0 would drop the
    // first token. Clearing the list keeps tokens of a failed first run out of the second.
    FLastPosition = -1;
    FTokens.clear();
    TSQLiteBaseParser::DoBeforeParse();
}

void TSQLiteParser::Get()
{
    TSQLiteBaseParser::Get();
    if (La() == EndOfFile)
        return;
    // Tokens read again after a look-ahead restored the reading state are recorded once.
    const TSymbolPosition &symbol = GetScanner().NextSymbol();
    // Halving turns the scanner position into a QString index, so 14 becomes 7.
    // SplitSelectStatement and PostProcessBuilderOutput cut the text with this value.
    const int position = symbol.Pos() / 2;
    if (position <= FLastPosition)
        return;
    FTokens.push_back({La(), LookAheadName(), LookAheadString(), position, symbol.Len()});
    FLastPosition = position;
}

// --- Simple answers ---

QString TSQLiteParser::GetErrorMessage() const
{
    const QMutexLocker locker(&FLock);
    return ListText();
}

QString TSQLiteParser::GetFriendlyErrorMessage() const
{
    const QMutexLocker locker(&FLock);
    return FriendlyErrorMessage(ListText());
}

QString TSQLiteParser::GetPreprocessedSQL() const
{
    const QMutexLocker locker(&FLock);
    return FPreprocessedSQL;
}

bool TSQLiteParser::GetSuccessful() const
{
    const QMutexLocker locker(&FLock);
    return TSQLiteBaseParser::GetSuccessful();
}

// Takes no lock itself; the callers hold FLock. Blank text gives null, which the callers'
// dynamic_cast passes on as null, leading to their empty answers.
TSQLStmt *TSQLiteParser::FirstStmt() const
{
    if (IsBlank())
        return nullptr;
    return SQLList().First();
}

TSQLStmt *TSQLiteParser::GetMainStmt() const
{
    const QMutexLocker locker(&FLock);
    TSQLStmt *statement = FirstStmt();
    // Steps through WITH wrappers to the statement inside. A null main statement also ends the
    // loop and is returned.
    while (const auto *with = dynamic_cast<const TWithStmt *>(statement))
        statement = with->MainStmt();
    return statement;
}

// Answers for the statement under a WITH, where GetSQLCommand answers for the outer one: WITH c AS
// (SELECT 1) SELECT * FROM c is scSelect here and scWith there.
TSQLCommand TSQLiteParser::GetMainSQLCommand() const
{
    const QMutexLocker locker(&FLock);
    const TSQLStmt *statement = GetMainStmt();
    return statement ? statement->SQLCommand() : TSQLCommand::scUnknown;
}

TSQLCommand TSQLiteParser::GetSQLCommand() const
{
    const QMutexLocker locker(&FLock);
    const TSQLStmt *statement = FirstStmt();
    return statement ? statement->SQLCommand() : TSQLCommand::scUnknown;
}

bool TSQLiteParser::IsSelectSQL() const
{
    return GetMainSQLCommand() == TSQLCommand::scSelect;
}

bool TSQLiteParser::IsRollbackSQL() const
{
    return GetMainSQLCommand() == TSQLCommand::scRollback;
}

bool TSQLiteParser::IsAlterSQL() const
{
    return GetMainSQLCommand() == TSQLCommand::scAlterTable;
}

bool TSQLiteParser::IsExplainSQL() const
{
    return GetMainSQLCommand() == TSQLCommand::scExplain;
}

// Reads the first statement alone and does not unwrap a WITH, while HasOrderBy looks through the
// whole script.
QString TSQLiteParser::GetOrderBy() const
{
    const QMutexLocker locker(&FLock);
    const auto *select = dynamic_cast<const TSelectStmt *>(FirstStmt());
    if (!select)
        return QString();
    QStringList terms;
    for (const auto &term : select->OrderingTerms())
        terms.append(term->Text());
    return terms.join(QStringLiteral(", "));
}

bool TSQLiteParser::HasOrderBy() const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank())
        return false;
    for (const auto &statement : SQLList())
        if (const auto *select = dynamic_cast<const TSelectStmt *>(statement.get()))
            if (!select->OrderingTerms().IsEmpty())
                return true;
    return false;
}

bool TSQLiteParser::HasExpressionColumns() const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank())
        return false;
    for (const auto &statement : SQLList())
        if (const auto *select = dynamic_cast<const TSelectStmt *>(statement.get()))
            if (HasExpressionColumn(*select))
                return true;
    return false;
}

// The nodes rule out other statements and computed columns, the tokens rule out the rest.
// GetSQLCommand does not look under a WITH, so such a query is not simple.
bool TSQLiteParser::IsSimpleSelect() const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank() || GetSQLCommand() != TSQLCommand::scSelect || HasExpressionColumns())
        return false;
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
        switch (FTokens[i].InputSymbol) {
        case Union:
        case Distinct:
        case Group:
        case Intersect:
        case Except:
            return false;
        // SELECT may stand as the first token; one further on belongs to a subquery, a compound
        // part or another statement.
        case Select:
            if (i > 0)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

void TSQLiteParser::GetTableNames(QStringList &list) const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank())
        return;
    for (const auto &statement : SQLList())
        if (const auto *select = dynamic_cast<const TSelectStmt *>(statement.get()))
            WalkSelectTables(*select, list);
}

QString TSQLiteParser::GetFirstTableName() const
{
    QStringList names;
    GetTableNames(names);
    return names.isEmpty() ? QString() : names.first();
}

// Counts references, not distinct tables: FROM t AS a JOIN t AS b gives 2.
int TSQLiteParser::GetTableCount() const
{
    QStringList names;
    GetTableNames(names);
    return int(names.size());
}

QString TSQLiteParser::GetSavepointName() const
{
    const QMutexLocker locker(&FLock);
    const TSQLStmt *statement = FirstStmt();
    if (const auto *savepoint = dynamic_cast<const TSavepointStmt *>(statement))
        return savepoint->SavepointName();
    if (const auto *release = dynamic_cast<const TReleaseStmt *>(statement))
        return release->SavepointName();
    if (const auto *rollback = dynamic_cast<const TRollbackStmt *>(statement))
        return rollback->SavepointName();
    return QString();
}

QString TSQLiteParser::GetDatabaseName() const
{
    const QMutexLocker locker(&FLock);
    const TSQLStmt *statement = FirstStmt();
    if (const auto *detach = dynamic_cast<const TDetachStmt *>(statement))
        return detach->DatabaseName();
    if (const auto *attach = dynamic_cast<const TAttachStmt *>(statement))
        return attach->DatabaseName();
    return QString();
}

QByteArray TSQLiteParser::GetEncryptionKey() const
{
    const QMutexLocker locker(&FLock);
    if (const auto *attach = dynamic_cast<const TAttachStmt *>(FirstStmt()))
        return attach->EncryptionKey();
    return QByteArray();
}

bool TSQLiteParser::IsWithoutRowID() const
{
    const QMutexLocker locker(&FLock);
    const auto *table = dynamic_cast<const TCreateTableStmt *>(FirstStmt());
    return table && table->WithoutRowid();
}

bool TSQLiteParser::IsStrict() const
{
    const QMutexLocker locker(&FLock);
    const auto *table = dynamic_cast<const TCreateTableStmt *>(FirstStmt());
    return table && table->Strict();
}

bool TSQLiteParser::IsLoadExtension() const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank())
        return false;
    // Searching tokens instead of nodes finds the name however deeply the call is nested. The name
    // alone is enough here; GetExtensionInfo also checks the parenthesis and the literal after it.
    for (const TTokenInfo &token : FTokens)
        if (token.InputSymbol == Ident && token.CurrentString.compare(u"load_extension", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TSQLiteParser::GetParams(QStringList &params) const
{
    const QMutexLocker locker(&FLock);
    if (IsBlank())
        return;
    // Parameters come in reading order with repeats kept, so a = :p OR b = :p appends :p twice.
    for (const TTokenInfo &token : FTokens)
        if (token.InputSymbol == BindParam)
            params.append(token.CurrentString);
}

// --- Text surgery ---

void TSQLiteParser::SplitSelectStatement(QString &selectClause, QString &sqlTail) const
{
    const QMutexLocker locker(&FLock);
    selectClause.clear();
    sqlTail.clear();
    if (IsBlank() || GetSQLCommand() != TSQLCommand::scSelect)
        return;
    selectClause = FPreprocessedSQL;
    for (const TTokenInfo &token : FTokens) {
        if (token.InputSymbol == From) {
            // In SELECT a FROM t the FROM token stands at 9, so the first nine characters become
            // the clause and FROM t the tail. Without a FROM the whole text stays in the clause.
            selectClause = FPreprocessedSQL.left(token.Position);
            sqlTail = FPreprocessedSQL.mid(token.Position);
            return;
        }
    }
}

// Drops the schema from qualified stars and returns the reformatted text. It changes the parser:
// SetSQL parses the shortened text anew, so answers taken before the call describe the old text.
QString TSQLiteParser::PostProcessBuilderOutput()
{
    const QMutexLocker locker(&FLock);
    if (!IsBlank() && GetSQLCommand() == TSQLCommand::scSelect) {
        bool changed = true;
        while (changed) {
            changed = false;
            // Written as i + 4 because size() is unsigned, and size() - 4 would wrap round to a
            // huge value for fewer than four tokens.
            for (std::size_t i = 0; i + 4 < FTokens.size(); ++i) {
                if (FTokens[i].InputSymbol == Ident && FTokens[i + 1].InputSymbol == Point &&
                    FTokens[i + 2].InputSymbol == Ident && FTokens[i + 3].InputSymbol == Point &&
                    FTokens[i + 4].InputSymbol == Star) {
                    QString text = FPreprocessedSQL;
                    // Removes the first name and its dot. In SELECT main.t.* the two names stand
                    // at 7 and 12, so five characters go and t.* remains.
                    text.remove(FTokens[i].Position, FTokens[i + 2].Position - FTokens[i].Position);
                    SetSQL(text);
                    changed = true;
                    // SetSQL has rebuilt FTokens, so the indexes and positions of this pass no
                    // longer hold and the scan starts again.
                    break;
                }
            }
        }
    }
    return ReformatSQL(FSQL);
}

// --- Fields, keys and extensions ---

void TSQLiteParser::GetFieldInfo(TFieldInfoRecs &fieldInfoRecs, TTableInfoRecs &tableInfoRecs) const
{
    const QMutexLocker locker(&FLock);
    fieldInfoRecs.clear();
    tableInfoRecs.clear();
    if (IsBlank() || SQLList().Count() != 1)
        return;
    const auto *select = dynamic_cast<const TSelectStmt *>(SQLList().First());
    if (!select || !select->SelectCore())
        return;
    const TSelectCore &core = *select->SelectCore();
    CollectInfoTables(core.JoinSource(), tableInfoRecs);
    for (const auto &column : core.Columns()) {
        QString name;
        QString table;
        QString schema;
        // A skipped column leaves no gap, so positions in fieldInfoRecs need not match those in
        // the select list.
        if (!ColumnParts(*column, name, table, schema))
            continue;
        TFieldInfoRec rec;
        rec.FieldName = DequoteIdentifier(name);
        rec.FieldAlias = DequoteIdentifier(column->ColumnAlias());
        rec.TableIndex = MatchTable(tableInfoRecs, table, schema);
        fieldInfoRecs.append(rec);
    }
}

QString TSQLiteParser::GetPrimaryKeyColumns() const
{
    const QMutexLocker locker(&FLock);
    const auto *table = dynamic_cast<const TCreateTableStmt *>(FirstStmt());
    if (!table)
        return QString();
    for (const auto &column : table->ColumnDefs())
        if (column->PrimaryKey())
            return column->ColumnName();
    QStringList names;
    // Reached when no column carries the key itself. A key part without a column name is given by
    // its expression text; PRIMARY KEY (a, b) gives a;b.
    for (const auto &column : table->PrimaryKeyColumns())
        names.append(
            QuoteIdentifierIfNeeded(column->ColumnName().isEmpty() ? column->ExprText() : column->ColumnName()));
    return names.join(u';');
}

void TSQLiteParser::GetExtensionInfo(ISQLiteExtensionCollector &extensions) const
{
    const QMutexLocker locker(&FLock);
    const std::size_t count = FTokens.size();
    for (std::size_t i = 0; i + 2 < count; ++i) {
        if (FTokens[i].InputSymbol != Ident ||
            FTokens[i].CurrentString.compare(u"load_extension", Qt::CaseInsensitive) != 0 ||
            FTokens[i + 1].InputSymbol != OpenParen || FTokens[i + 2].InputSymbol != StringLiteral)
            continue;
        QString entryPoint;
        // The second argument counts when the call closes right after it: load_extension('a', 'b')
        // fills tokens i to i + 5, hence the bound. Otherwise the entry point is reported empty.
        if (i + 5 < count && FTokens[i + 3].InputSymbol == Comma && FTokens[i + 4].InputSymbol == StringLiteral &&
            FTokens[i + 5].InputSymbol == CloseParen)
            entryPoint = UnquoteStringLiteral(FTokens[i + 4].CurrentString);
        extensions.AddExtension(UnquoteStringLiteral(FTokens[i + 2].CurrentString), entryPoint, false);
    }
}

// --- The parser cache ---

std::shared_ptr<ISQLiteParser> TSQLiteParser::GetParser(const QString &sql)
{
    // Trimming lets texts that differ in outer white space share a parser; inner differences still
    // make separate entries.
    const QString text = sql.trimmed();
    TParserCache &cache = ParserCache();
    // Held through the search and the parse. GetSQL and SetSQL take the parser's own lock inside
    // it, so the order is cache first, parser second; code holding a parser's lock must not enter
    // the cache.
    const QMutexLocker locker(&cache.Lock);
    for (const auto &parser : cache.Parsers)
        if (parser->GetSQL() == text)
            return parser;
    if (cache.Parsers.size() < std::size_t(ParserCacheSize)) {
        auto parser = std::make_shared<TSQLiteParser>();
        parser->SetSQL(text);
        cache.Parsers.push_back(parser);
        return parser;
    }
    cache.ReplacementIndex = (cache.ReplacementIndex + 1) % int(cache.Parsers.size());
    std::shared_ptr<TSQLiteParser> &slot = cache.Parsers[std::size_t(cache.ReplacementIndex)];
    // A caller may still be reading the parser of this slot (on another thread): it keeps that
    // parser, and the slot takes a new one.
    if (slot.use_count() > 1)
        slot = std::make_shared<TSQLiteParser>();
    // If the cache held the sole reference, the old parser is reused for the new text. GetParser
    // cannot hand it out meanwhile, because the cache lock is held.
    slot->SetSQL(text);
    return slot;
}

int TSQLiteParser::ParserCacheCount()
{
    TParserCache &cache = ParserCache();
    const QMutexLocker locker(&cache.Lock);
    return int(cache.Parsers.size());
}

QString TSQLiteParser::CachedParserSQL(int index)
{
    TParserCache &cache = ParserCache();
    const QMutexLocker locker(&cache.Lock);
    if (index < 0 || std::size_t(index) >= cache.Parsers.size())
        return QString();
    return cache.Parsers[std::size_t(index)]->GetSQL();
}

void TSQLiteParser::ClearParserCache()
{
    TParserCache &cache = ParserCache();
    const QMutexLocker locker(&cache.Lock);
    // Drops the cache's references; a parser still held by a caller lives on until that caller
    // releases it.
    cache.Parsers.clear();
    cache.ReplacementIndex = 0;
}

} // namespace Tallowin
