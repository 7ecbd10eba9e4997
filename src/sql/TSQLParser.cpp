/*
 * Gives SQL tokens their meaning once the base tokenizer has cut the text. One walk from left to
 * right first merges and recognises keywords through the tables, then picks names such as table,
 * column or alias by context rules. Those rules look at the command, the current section and the
 * kinds of up to two tokens before, so a label depends on the labels to its left, and FSQLCommand
 * and FCurrentSection carry that state along. A last sweep over SELECT turns operands into
 * expressions. The order of the rules, and of the groups that hold them, is part of the logic.
 */
#include "sql/TSQLParser.h"

#include <array>

namespace Tallowin {

namespace {

using T = TSQLTokenType;

// A keyword spelled with several tokens. MatchPhrase folds the tokens into one, so later rules can
// test a single previous kind, such as stOnDelete, instead of two words.
struct TPhrase
{
    // Compared with the token text without regard to case. Slots from Count onwards are not read.
    std::array<QStringView, 3> Words;
    // Must equal the number of real words, 2 or 3, because Classify passes exactly this many to
    // MatchPhrase. A count of 3 on a two-word phrase would make the filler slot part of the match.
    int Count;
    TSQLTokenType Kind;
};

// Tried from top to bottom, and the first match ends the search. No phrase here is the beginning
// of another, so the present order does not affect results; a new phrase that extends an existing
// one must stand before it. `IS NOT NULL` does not clash with `NOT NULL`, since the walk reaches
// IS first and merges all three tokens.
const TPhrase KeywordPhrases[] = {
    {{u"FOREIGN", u"KEY", u""}, 2, T::stForeignKey},
    {{u"ON", u"DELETE", u""}, 2, T::stOnDelete},
    {{u"ON", u"UPDATE", u""}, 2, T::stOnUpdate},
    {{u"SET", u"NULL", u""}, 2, T::stSetNull},
    {{u"SET", u"DEFAULT", u""}, 2, T::stSetDefault},
    {{u"DEFAULT", u"VALUES", u""}, 2, T::stDefaultValues},
    {{u"NO", u"ACTION", u""}, 2, T::stNoAction},
    {{u"NOT", u"DEFERRABLE", u""}, 2, T::stNotDeferrable},
    {{u"INITIALLY", u"DEFERRED", u""}, 2, T::stInitiallyDeferred},
    {{u"INITIALLY", u"IMMEDIATE", u""}, 2, T::stInitiallyImmediate},
    {{u"UPDATE", u"OF", u""}, 2, T::stUpdateOf},
    {{u"CREATE", u"TABLE", u""}, 2, T::stCreateTable},
    {{u"CREATE", u"TEMPORARY", u"TABLE"}, 3, T::stCreateTable},
    {{u"CREATE", u"TEMP", u"TABLE"}, 3, T::stCreateTable},
    {{u"CREATE", u"VIRTUAL", u"TABLE"}, 3, T::stCreateVirtualTable},
    {{u"CREATE", u"VIEW", u""}, 2, T::stCreateView},
    {{u"CREATE", u"TEMPORARY", u"VIEW"}, 3, T::stCreateView},
    {{u"CREATE", u"TEMP", u"VIEW"}, 3, T::stCreateView},
    {{u"CREATE", u"TRIGGER", u""}, 2, T::stCreateTrigger},
    {{u"CREATE", u"TEMPORARY", u"TRIGGER"}, 3, T::stCreateTrigger},
    {{u"CREATE", u"TEMP", u"TRIGGER"}, 3, T::stCreateTrigger},
    {{u"CREATE", u"INDEX", u""}, 2, T::stCreateIndex},
    {{u"CREATE", u"UNIQUE", u"INDEX"}, 3, T::stCreateIndex},
    {{u"INDEXED", u"BY", u""}, 2, T::stIndexedBy},
    {{u"NOT", u"INDEXED", u""}, 2, T::stNotIndexed},
    {{u"ALTER", u"TABLE", u""}, 2, T::stAlterTable},
    {{u"DETACH", u"DATABASE", u""}, 2, T::stDetach},
    {{u"DROP", u"TABLE", u""}, 2, T::stDropTable},
    {{u"DROP", u"INDEX", u""}, 2, T::stDropIndex},
    {{u"DROP", u"VIEW", u""}, 2, T::stDropView},
    {{u"DROP", u"TRIGGER", u""}, 2, T::stDropTrigger},
    {{u"ON", u"CONFLICT", u""}, 2, T::stOnConflict},
    {{u"IS", u"NULL", u""}, 2, T::stIsNull},
    {{u"IS", u"NOT", u"NULL"}, 3, T::stIsNotNull},
    {{u"NOT", u"NULL", u""}, 2, T::stNotNull},
    {{u"IF", u"EXISTS", u""}, 2, T::stIfExists},
    {{u"GROUP", u"BY", u""}, 2, T::stGroupBy},
    {{u"ORDER", u"BY", u""}, 2, T::stOrderBy},
    {{u"FOR", u"UPDATE", u""}, 2, T::stForUpdate},
    {{u"PRIMARY", u"KEY", u""}, 2, T::stPrimaryKey},
    {{u"INSTEAD", u"OF", u""}, 2, T::stInsteadOf},
    {{u"FOR", u"EACH", u"ROW"}, 3, T::stForEachRow},
    {{u"FOR", u"EACH", u"STATEMENT"}, 3, T::stForEachStatement},
    {{u"ADD", u"COLUMN", u""}, 2, T::stAddColumn},
    {{u"RENAME", u"TO", u""}, 2, T::stRenameTo},
    {{u"QUERY", u"PLAN", u""}, 2, T::stQueryPlan},
    {{u"WITHOUT", u"ROWID", u""}, 2, T::stWithoutRowid},
    {{u"GENERATED", u"ALWAYS", u""}, 2, T::stGenerated},
};

struct TKeyword
{
    QStringView Word;
    TSQLTokenType Kind;
};

// Searched only after the phrases have failed, so an entry like GROUP catches the word standing
// without its BY. Different spellings may share a kind, as TEMP and TEMPORARY do, and the symbols
// marked stOperator can then be told apart only by their text.
const TKeyword KeywordWords[] = {
    {u"REFERENCES", T::stReferences},
    {u"CASCADE", T::stCascade},
    {u"RESTRICT", T::stRestrict},
    {u"MATCH", T::stMatch},
    {u"DEFERRABLE", T::stDeferrable},
    {u"SELECT", T::stSelect},
    {u"UPDATE", T::stUpdate},
    {u"INSERT", T::stInsert},
    {u"DELETE", T::stDelete},
    {u"BEGIN", T::stBegin},
    {u"COMMIT", T::stCommit},
    {u"DATABASE", T::stDatabase},
    {u"TRANSACTION", T::stTransaction},
    {u"CREATE", T::stCreate},
    {u"INDEX", T::stIndex},
    {u"ALTER", T::stAlter},
    {u"ANALYZE", T::stAnalyze},
    {u"ATTACH", T::stAttach},
    {u"TEMPORARY", T::stTemporary},
    {u"DETACH", T::stDetach},
    {u"DROP", T::stDrop},
    {u"ROLLBACK", T::stRollback},
    {u"REPLACE", T::stReplace},
    {u"REINDEX", T::stReindex},
    {u"PRAGMA", T::stPragma},
    {u"EXPLAIN", T::stExplain},
    {u"VACUUM", T::stVacuum},
    {u"LIMIT", T::stLimit},
    {u"OFFSET", T::stOffset},
    {u"END", T::stEnd},
    {u"DISTINCT", T::stDistinct},
    {u"AUTOINCREMENT", T::stAutoincrement},
    {u"AND", T::stAnd},
    {u"OR", T::stOr},
    {u"ON", T::stOn},
    {u"AS", T::stAs},
    {u"LIKE", T::stLike},
    {u"FROM", T::stFrom},
    {u"WHERE", T::stWhere},
    {u"HAVING", T::stHaving},
    {u"UNION", T::stUnion},
    {u"PLAN", T::stPlan},
    {u"COLLATE", T::stCollate},
    {u"CONSTRAINT", T::stConstraint},
    {u"UNIQUE", T::stUnique},
    {u"VALUES", T::stValues},
    {u"DEFAULT", T::stDefault},
    {u"INTO", T::stInto},
    {u"ALL", T::stAll},
    {u"AVG", T::stAvg},
    {u"COUNT", T::stCount},
    {u"MAX", T::stMax},
    {u"MIN", T::stMin},
    {u"SUM", T::stSum},
    {u"TOTAL", T::stTotal},
    {u"CHECK", T::stCheck},
    {u"BEFORE", T::stBefore},
    {u"AFTER", T::stAfter},
    {u"INTERSECT", T::stIntersect},
    {u"EXCEPT", T::stExcept},
    {u"WHEN", T::stWhen},
    {u"TO", T::stTo},
    {u"SAVEPOINT", T::stSavepoint},
    {u"RELEASE", T::stRelease},
    {u"TABLE", T::stTable},
    {u"VIEW", T::stView},
    {u"TRIGGER", T::stTrigger},
    {u"VIRTUAL", T::stVirtual},
    {u"LOAD_EXTENSION", T::stLoadExtension},
    {u"ABORT", T::stAbort},
    {u"ACTION", T::stAction},
    {u"ADD", T::stAdd},
    {u"BETWEEN", T::stBetween},
    {u"BY", T::stBy},
    {u"CASE", T::stCase},
    {u"CAST", T::stCast},
    {u"COLUMN", T::stColumn},
    {u"CONFLICT", T::stConflict},
    {u"CROSS", T::stCross},
    {u"CURRENT_DATE", T::stCURRENT_DATE},
    {u"CURRENT_TIME", T::stCURRENT_TIME},
    {u"CURRENT_TIMESTAMP", T::stCURRENT_TIMESTAMP},
    {u"DEFERRED", T::stDeferred},
    {u"EACH", T::stEach},
    {u"ELSE", T::stElse},
    {u"ESCAPE", T::stEscape},
    {u"EXCLUSIVE", T::stExclusive},
    {u"EXISTS", T::stExists},
    {u"FAIL", T::stFail},
    {u"FOR", T::stFor},
    {u"FOREIGN", T::stForeign},
    {u"FULL", T::stFull},
    {u"GLOB", T::stGlob},
    {u"GROUP", T::stGroup},
    {u"IF", T::stIf},
    {u"IGNORE", T::stIgnore},
    {u"IMMEDIATE", T::stImmediate},
    {u"IN", T::stIn},
    {u"INDEXED", T::stIndexed},
    {u"INITIALLY", T::stInitially},
    {u"INNER", T::stInner},
    {u"INSTEAD", T::stInstead},
    {u"IS", T::stIs},
    {u"JOIN", T::stJoin},
    {u"KEY", T::stKey},
    {u"LEFT", T::stLeft},
    {u"NATURAL", T::stNatural},
    {u"NO", T::stNo},
    {u"NOT", T::stNot},
    {u"NULL", T::stNull},
    {u"OF", T::stOf},
    {u"ORDER", T::stOrder},
    {u"OUTER", T::stOuter},
    {u"PRIMARY", T::stPrimary},
    {u"QUERY", T::stQuery},
    {u"RAISE", T::stRaise},
    {u"REGEXP", T::stRegexp},
    {u"RENAME", T::stRename},
    {u"RIGHT", T::stRight},
    {u"ROW", T::stRow},
    {u"SET", T::stSet},
    {u"THEN", T::stThen},
    {u"USING", T::stUsing},
    {u"WITH", T::stWith},
    {u"STRICT", T::stStrict},
    {u"RETURNING", T::stReturning},
    {u"STORED", T::stStored},
    {u"DO", T::stDo},
    {u"NOTHING", T::stNothing},
    {u"WINDOW", T::stWindow},
    {u"FILTER", T::stFilter},
    {u"OVER", T::stOver},
    {u"PARTITION", T::stPartition},
    {u"RANGE", T::stRange},
    {u"RECURSIVE", T::stRecursive},
    {u"UNBOUNDED", T::stUnbounded},
    {u"PRECEDING", T::stPreceding},
    {u"FOLLOWING", T::stFollowing},
    {u"CURRENT", T::stCurrent},
    {u"TEMP", T::stTemporary},
    {u"ASC", T::stAscending},
    {u"ASCENDING", T::stAscending},
    {u"DESC", T::stDescending},
    {u"DESCENDING", T::stDescending},
    {u"*", T::stAllFields},
    {u"||", T::stOperator},
    {u"/", T::stOperator},
    {u"%", T::stOperator},
    {u"+", T::stOperator},
    {u"-", T::stOperator},
    {u"<<", T::stOperator},
    {u">>", T::stOperator},
    {u"&", T::stOperator},
    {u"|", T::stOperator},
    {u"<", T::stOperator},
    {u"<=", T::stOperator},
    {u">", T::stOperator},
    {u">=", T::stOperator},
    {u"=", T::stOperator},
    {u"==", T::stOperator},
    {u"!=", T::stOperator},
    {u"<>", T::stOperator},
};

/// One context rule; `stUnknown` in a condition means no condition.
struct TContextRule
{
    // Compared with FSQLCommand, which is still stUnknown until the first command keyword has been
    // fully handled.
    TSQLTokenType Command;
    // Compared with FCurrentSection, the last section keyword met outside parentheses. A kind that
    // IsSectionKind does not list never becomes the section.
    TSQLTokenType Section;
    // Kind of the token two places to the left. It stands before Previous so that a row reads in
    // the order of the SQL text: `PRIMARY KEY (` is written as stPrimaryKey, stOpenParen.
    TSQLTokenType BeforePrevious;
    // Kind of the token directly to the left, as decided earlier in the same walk. Since stUnknown
    // switches the test off, a rule cannot demand an unclassified neighbour.
    TSQLTokenType Previous;
    // True demands a dot after the token. False means the next token is not looked at, not that a
    // dot is forbidden.
    bool NextIsDot;
    // The label given when every condition holds. It replaces whatever kind the token had.
    TSQLTokenType Kind;
};

// Runs before the keyword lookup and stops at the first match, so a keyword can serve as a name or
// a clause. In `CREATE TABLE order` the second token becomes stTableName and is never tried as a
// keyword; in `ON CONFLICT REPLACE` the last word becomes stOnConflictClause, not stReplace.
const TContextRule GroupPRules[] = {
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stOnConflict, false, T::stOnConflictClause},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stCreateTable, false, T::stTableName},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stIfNotExists, false, T::stTableName},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stConstraint, false, T::stConstraintName},
};

// Runs after the keyword lookup and overwrites its result. In `ON DELETE CASCADE` the last word is
// first stCascade, then stOnDeleteAction, because the token before it was merged into stOnDelete.
const TContextRule GroupARules[] = {
    {T::stCreateVirtualTable, T::stCreateVirtualTable, T::stUnknown, T::stUsing, false, T::stModuleName},
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stOnDelete, false, T::stOnDeleteAction},
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stOnUpdate, false, T::stOnUpdateAction},
    {T::stCreateTable, T::stUnknown, T::stConstraintName, T::stPrimaryKey, false, T::stFieldName},
};

// All rules run and the last match wins, so the general rules come first. In `REFERENCES p (id)`
// inside CREATE TABLE, id follows a parenthesis and becomes stFieldName, then stParentFieldName
// because p is an stParentTableName. Moving the general rules down would undo the special ones.
const TContextRule GroupBRules[] = {
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stOpenParen, false, T::stFieldName},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stComma, false, T::stFieldName},
    {T::stCreateTable, T::stUnknown, T::stParentTableName, T::stOpenParen, false, T::stParentFieldName},
    {T::stCreateTable, T::stUnknown, T::stParentFieldName, T::stComma, false, T::stParentFieldName},
};

// Refines what group B has just set, so it must run after it. The comma rules work as a chain: in
// `PRIMARY KEY (a, b, c)`, a is recognised by the parenthesis, b by the comma and the kind of a,
// and c by the comma and the kind of b. One broken link would leave the rest as plain stFieldName.
const TContextRule GroupCRules[] = {
    {T::stCreateTable, T::stUnknown, T::stPrimaryKey, T::stOpenParen, false, T::stPrimaryKeyFieldName},
    {T::stCreateTable, T::stUnknown, T::stPrimaryKeyFieldName, T::stComma, false, T::stPrimaryKeyFieldName},
    {T::stCreateTable, T::stUnknown, T::stUnique, T::stOpenParen, false, T::stUniqueFieldName},
    {T::stCreateTable, T::stUnknown, T::stUniqueFieldName, T::stComma, false, T::stUniqueFieldName},
    {T::stAttach, T::stUnknown, T::stUnknown, T::stAttach, false, T::stFileName},
    {T::stAttach, T::stUnknown, T::stAttach, T::stDatabase, false, T::stFileName},
    {T::stCreateTable, T::stUnknown, T::stForeignKey, T::stOpenParen, false, T::stChildFieldName},
    {T::stCreateTable, T::stUnknown, T::stChildFieldName, T::stComma, false, T::stChildFieldName},
};

// Used for tokens still unknown, and the first match wins, so special rules must stand above
// general ones. In `SELECT a FROM t u`, t follows FROM and is a table name; u follows a table name
// and meets the stTableAlias rule before the general FROM rule that would call it another table.
// Likewise a rule with NextIsDot has effect only above its twin without it: `FROM main.t` labels
// main as stDatabaseName, while `FROM t` falls through to stTableName.
const TContextRule GroupDRules[] = {
    {T::stSelect, T::stSelect, T::stUnknown, T::stOperator, false, T::stExpression},
    {T::stUnknown, T::stUnknown, T::stFieldName, T::stComma, true, T::stTableName},
    {T::stUnknown, T::stUnknown, T::stFieldName, T::stComma, false, T::stFieldName},
    {T::stUnknown, T::stUnknown, T::stTableName, T::stComma, true, T::stDatabaseName},
    {T::stUnknown, T::stUnknown, T::stTableName, T::stComma, false, T::stTableName},
    {T::stUnknown, T::stUnknown, T::stValue, T::stComma, false, T::stValue},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stCollate, false, T::stCollateOption},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stFrom, true, T::stDatabaseName},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stFrom, false, T::stTableName},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stOn, false, T::stTableName},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stOn, true, T::stDatabaseName},
    {T::stUnknown, T::stUnknown, T::stIndexed, T::stBy, false, T::stIndexName},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stIndexedBy, false, T::stIndexName},
    {T::stUnknown, T::stUnknown, T::stTableName, T::stDot, false, T::stFieldName},
    {T::stUnknown, T::stReturning, T::stUnknown, T::stReturning, false, T::stFieldName},
    {T::stUnknown, T::stReturning, T::stUnknown, T::stComma, false, T::stFieldName},
    {T::stAlterTable, T::stUnknown, T::stUnknown, T::stAlterTable, true, T::stDatabaseName},
    {T::stAlterTable, T::stUnknown, T::stUnknown, T::stAlterTable, false, T::stTableName},
    {T::stAlterTable, T::stUnknown, T::stRename, T::stTo, false, T::stTableName},
    {T::stAlterTable, T::stUnknown, T::stAdd, T::stColumn, false, T::stFieldName},
    {T::stAnalyze, T::stUnknown, T::stUnknown, T::stAnalyze, true, T::stTableName},
    {T::stAnalyze, T::stUnknown, T::stUnknown, T::stAnalyze, false, T::stDatabaseName},
    {T::stAttach, T::stUnknown, T::stFileName, T::stAs, false, T::stDatabaseName},
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stReferences, false, T::stParentTableName},
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stMatch, false, T::stMatchIdentifier},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stFieldName, false, T::stFieldType},
    {T::stCreateTable, T::stUnknown, T::stUnknown, T::stDefault, false, T::stDefaultValue},
    {T::stCreateTable, T::stUnknown, T::stConstraintName, T::stPrimaryKey, false, T::stFieldName},
    {T::stCreateTable, T::stCreateTable, T::stFieldType, T::stOpenParen, false, T::stFieldSize},
    {T::stCreateTable, T::stCreateTable, T::stFieldSize, T::stComma, false, T::stFieldScale},
    {T::stCreateTable, T::stUnknown, T::stPrimaryKey, T::stOpenParen, false, T::stPrimaryKeyFieldName},
    {T::stCreateTable, T::stUnknown, T::stPrimaryKeyFieldName, T::stComma, false, T::stPrimaryKeyFieldName},
    {T::stCreateTable, T::stUnknown, T::stUnique, T::stOpenParen, false, T::stUniqueFieldName},
    {T::stCreateTable, T::stUnknown, T::stUniqueFieldName, T::stComma, false, T::stUniqueFieldName},
    {T::stCreateTable, T::stCreateTable, T::stCheck, T::stOpenParen, false, T::stUnknown},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stOpenParen, false, T::stFieldName},
    {T::stCreateTable, T::stCreateTable, T::stUnknown, T::stComma, false, T::stFieldName},
    {T::stCreateIndex, T::stCreateIndex, T::stUnknown, T::stCreateIndex, true, T::stDatabaseName},
    {T::stCreateIndex, T::stCreateIndex, T::stCreateIndex, T::stIfNotExists, true, T::stDatabaseName},
    {T::stCreateIndex, T::stCreateIndex, T::stDatabaseName, T::stDot, false, T::stIndexName},
    {T::stCreateIndex, T::stCreateIndex, T::stUnknown, T::stCreateIndex, false, T::stIndexName},
    {T::stCreateIndex, T::stCreateIndex, T::stCreateIndex, T::stIfNotExists, false, T::stIndexName},
    {T::stCreateIndex, T::stUnknown, T::stUnknown, T::stOpenParen, false, T::stFieldName},
    {T::stCreateIndex, T::stUnknown, T::stUnknown, T::stComma, false, T::stFieldName},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stCreateView, true, T::stDatabaseName},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stIfNotExists, true, T::stDatabaseName},
    {T::stCreateView, T::stCreateView, T::stDatabaseName, T::stDot, false, T::stViewName},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stCreateView, false, T::stViewName},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stIfNotExists, false, T::stViewName},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stAs, false, T::stUnknown},
    {T::stCreateView, T::stCreateView, T::stUnknown, T::stUnknown, false, T::stViewName},
    {T::stCreateTrigger, T::stOn, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stCreateTrigger, T::stUnknown, T::stUnknown, T::stCreateTrigger, true, T::stDatabaseName},
    {T::stCreateTrigger, T::stUnknown, T::stUnknown, T::stIfNotExists, true, T::stDatabaseName},
    {T::stCreateTrigger, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stTriggerName},
    {T::stCreateTrigger, T::stUnknown, T::stUnknown, T::stCreateTrigger, false, T::stTriggerName},
    {T::stCreateTrigger, T::stUnknown, T::stCreateTrigger, T::stIfNotExists, false, T::stTriggerName},
    {T::stCreateTrigger, T::stUnknown, T::stUnknown, T::stUpdateOf, false, T::stFieldName},
    {T::stCreateTrigger, T::stUnknown, T::stUnknown, T::stFieldName, false, T::stFieldName},
    {T::stDelete, T::stDelete, T::stDelete, T::stFrom, true, T::stDatabaseName},
    {T::stDelete, T::stDelete, T::stDelete, T::stFrom, false, T::stTableName},
    {T::stDelete, T::stDelete, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stDetach, T::stUnknown, T::stUnknown, T::stDetach, false, T::stDatabaseName},
    {T::stInsert, T::stInsert, T::stUnknown, T::stInto, true, T::stDatabaseName},
    {T::stInsert, T::stInsert, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stInsert, T::stInsert, T::stUnknown, T::stInto, false, T::stTableName},
    {T::stInsert, T::stValues, T::stUnknown, T::stValues, false, T::stValue},
    {T::stInsert, T::stInsert, T::stUnknown, T::stOpenParen, false, T::stFieldName},
    {T::stPragma, T::stUnknown, T::stUnknown, T::stPragma, false, T::stPragmaName},
    {T::stReindex, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stReindex, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stReindex, T::stUnknown, T::stUnknown, T::stReindex, false, T::stTableName},
    {T::stReplace, T::stReplace, T::stUnknown, T::stInto, true, T::stDatabaseName},
    {T::stReplace, T::stReplace, T::stUnknown, T::stInto, false, T::stTableName},
    {T::stReplace, T::stValues, T::stUnknown, T::stValues, false, T::stValue},
    {T::stReplace, T::stReplace, T::stUnknown, T::stOpenParen, false, T::stFieldName},
    {T::stRollback, T::stUnknown, T::stUnknown, T::stSavepoint, false, T::stSavepointName},
    {T::stRollback, T::stUnknown, T::stUnknown, T::stTo, false, T::stSavepointName},
    {T::stSelect, T::stUnknown, T::stLoadExtension, T::stOpenParen, false, T::stFileName},
    {T::stSelect, T::stLoadExtension, T::stFileName, T::stComma, false, T::stEntryPoint},
    {T::stSelect, T::stFrom, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stSelect, T::stJoin, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stSelect, T::stFrom, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stSelect, T::stJoin, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stSelect, T::stUnknown, T::stFieldName, T::stAs, false, T::stFieldAlias},
    {T::stSelect, T::stUnknown, T::stTableName, T::stAs, false, T::stTableAlias},
    {T::stSelect, T::stFrom, T::stUnknown, T::stTableName, false, T::stTableAlias},
    {T::stSelect, T::stJoin, T::stUnknown, T::stTableName, false, T::stTableAlias},
    {T::stSelect, T::stFrom, T::stUnknown, T::stUnknown, false, T::stTableName},
    {T::stSelect, T::stJoin, T::stUnknown, T::stUnknown, false, T::stTableName},
    {T::stSelect, T::stUnknown, T::stUnknown, T::stFieldName, false, T::stFieldAlias},
    {T::stSelect, T::stSelect, T::stUnknown, T::stUnknown, true, T::stTableName},
    {T::stSelect, T::stSelect, T::stUnknown, T::stUnknown, false, T::stFieldName},
    {T::stSelect, T::stOrderBy, T::stUnknown, T::stOrderBy, true, T::stTableName},
    {T::stSelect, T::stOrderBy, T::stUnknown, T::stOrderBy, false, T::stFieldName},
    {T::stSelect, T::stGroupBy, T::stUnknown, T::stGroupBy, true, T::stTableName},
    {T::stSelect, T::stGroupBy, T::stUnknown, T::stGroupBy, false, T::stFieldName},
    {T::stUpdate, T::stUpdate, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stUpdate, T::stUpdate, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stUpdate, T::stUpdate, T::stUnknown, T::stUnknown, false, T::stTableName},
    {T::stUpdate, T::stUnknown, T::stUnknown, T::stSet, false, T::stFieldName},
    {T::stUpdate, T::stUnknown, T::stUnknown, T::stComma, false, T::stFieldName},
    {T::stSavepoint, T::stUnknown, T::stUnknown, T::stSavepoint, false, T::stSavepointName},
    {T::stRelease, T::stUnknown, T::stUnknown, T::stSavepoint, false, T::stSavepointName},
    {T::stRelease, T::stUnknown, T::stUnknown, T::stUnknown, false, T::stSavepointName},
    {T::stDropTable, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stDropTable, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stDropTable, T::stUnknown, T::stUnknown, T::stUnknown, false, T::stTableName},
    {T::stDropView, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stDropView, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stViewName},
    {T::stDropView, T::stUnknown, T::stUnknown, T::stUnknown, false, T::stViewName},
    {T::stDropTrigger, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stDropTrigger, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stTriggerName},
    {T::stDropTrigger, T::stUnknown, T::stUnknown, T::stUnknown, false, T::stTriggerName},
    {T::stDropIndex, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stDatabaseName},
    {T::stDropIndex, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stIndexName},
    {T::stDropIndex, T::stUnknown, T::stUnknown, T::stUnknown, false, T::stIndexName},
    {T::stCreateVirtualTable, T::stUnknown, T::stUnknown, T::stCreateVirtualTable, true, T::stDatabaseName},
    {T::stCreateVirtualTable, T::stUnknown, T::stDatabaseName, T::stDot, false, T::stTableName},
    {T::stCreateVirtualTable, T::stUnknown, T::stUnknown, T::stCreateVirtualTable, false, T::stTableName},
    {T::stUnknown, T::stUnknown, T::stUnknown, T::stUnknown, true, T::stTableName},
};

// Chooses the kinds that may become FCurrentSection. Adding one here also changes which context
// rules apply to the tokens after it, because the previous section is then no longer current.
bool IsSectionKind(TSQLTokenType kind)
{
    switch (kind) {
    case T::stCreateIndex:
    case T::stCreateTable:
    case T::stCreateVirtualTable:
    case T::stFrom:
    case T::stGroupBy:
    case T::stInsert:
    case T::stJoin:
    case T::stLoadExtension:
    case T::stOn:
    case T::stOrderBy:
    case T::stSelect:
    case T::stUpdate:
    case T::stValues:
    case T::stWhere:
    case T::stReturning:
        return true;
    default:
        return false;
    }
}

// Chooses the kinds that can name the statement. The bare stCreate, stDrop and stAlter are absent,
// so an unfinished `CREATE` leaves the command unknown until a full phrase such as `CREATE TABLE`
// is present.
bool IsCommandKind(TSQLTokenType kind)
{
    switch (kind) {
    case T::stAlterTable:
    case T::stAnalyze:
    case T::stAttach:
    case T::stBegin:
    case T::stCommit:
    case T::stCreateIndex:
    case T::stCreateTable:
    case T::stCreateTrigger:
    case T::stCreateView:
    case T::stCreateVirtualTable:
    case T::stDelete:
    case T::stDetach:
    case T::stDropIndex:
    case T::stDropTable:
    case T::stDropTrigger:
    case T::stDropView:
    case T::stEnd:
    case T::stExplain:
    case T::stInsert:
    case T::stPragma:
    case T::stReindex:
    case T::stRelease:
    case T::stReplace:
    case T::stRollback:
    case T::stSavepoint:
    case T::stSelect:
    case T::stUpdate:
    case T::stVacuum:
        return true;
    default:
        return false;
    }
}

// Used by the last sweep of Classify to find operands. Word operators count as well as symbols, so
// in `SELECT a LIKE 'x'` the a ends up as stExpression.
bool IsOperatorKind(TSQLTokenType kind)
{
    switch (kind) {
    case T::stAnd:
    case T::stGlob:
    case T::stIn:
    case T::stIs:
    case T::stLike:
    case T::stMatch:
    case T::stOperator:
    case T::stOr:
    case T::stRegexp:
        return true;
    default:
        return false;
    }
}

// Keywords after which the rules of group B would take a table constraint for a column name.
bool KeepsTableConstraint(TSQLTokenType kind)
{
    // In `CREATE TABLE t (a INT, UNIQUE (a))` the word UNIQUE follows a comma, which group B would
    // relabel as stFieldName. Keeping stUnique also matters for the next name: group C recognises
    // the second a as stUniqueFieldName only if the token two places back is still stUnique.
    return kind == T::stCheck || kind == T::stConstraint || kind == T::stForeignKey || kind == T::stPrimaryKey ||
           kind == T::stUnique;
}

// Maps the lexical type to a starting kind. Only stUnknown and stLiteral leave a token open to the
// keyword and context rules; the other results are final unless the name lookahead in Classify
// overwrites them.
TSQLTokenType FirstKindOf(TTokenType type)
{
    switch (type) {
    case TTokenType::ttUnknown:
        return T::stUnknown;
    case TTokenType::ttPredicate:
        return T::stPredicate;
    case TTokenType::ttNumber:
        return T::stNumber;
    case TTokenType::ttComma:
        return T::stComma;
    case TTokenType::ttDot:
        return T::stDot;
    case TTokenType::ttOpenParen:
        return T::stOpenParen;
    case TTokenType::ttCloseParen:
        return T::stCloseParen;
    case TTokenType::ttSemicolon:
        return T::stSemicolon;
    case TTokenType::ttParam:
        return T::stParam;
    case TTokenType::ttLiteral:
        return T::stLiteral;
    }
    // Reached only for a value outside the listed enumerators. The switch has no default label, so
    // a compiler that warns about unhandled enumerators can point out a new TTokenType.
    return T::stUnknown;
}

// Kept apart from KeywordPhrases because Classify must try it before the group P rules, which run
// ahead of the phrase table.
constexpr QStringView IfNotExists[] = {u"IF", u"NOT", u"EXISTS"};

} // namespace

// Asks for tokenizing before reading the field, since Invalidate sets the command back to
// stUnknown. The result also stays stUnknown when no token has a command kind.
TSQLTokenType TSQLParser::SQLCommand()
{
    EnsureTokenized();
    return FSQLCommand;
}

TSQLToken *TSQLParser::GetTokens(int index)
{
    return static_cast<TSQLToken *>(Tokens(index));
}

// The cast relies on CreateToken, which makes each token a TSQLToken. The index is not checked
// here, so callers compare it with TokenCount() first.
TSQLToken *TSQLParser::At(int index)
{
    return static_cast<TSQLToken *>(Tokens(index));
}

// Compares the whole token text, not a prefix, without regard to case. On success only the kind
// changes; on failure the token is left as it was.
bool TSQLParser::MatchWord(int index, QStringView word, TSQLTokenType kind)
{
    TSQLToken *token = At(index);
    if (QStringView(token->FValue).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    token->FSQLToken = kind;
    return true;
}

// Recognises a run of tokens and folds it into the first one. The words are all compared before
// anything is changed, so a failed match leaves the token list untouched. After a success the list
// is shorter by count - 1, and indexes behind the phrase have moved down.
bool TSQLParser::MatchPhrase(int index, std::span<const QStringView> words, TSQLTokenType kind)
{
    const int count = int(words.size());
    // An empty list would otherwise match every position. The second test keeps the lookahead
    // inside the list: with 5 tokens, three words starting at index 3 need 6 and are refused.
    if (count == 0 || index + count > TokenCount())
        return false;
    for (int k = 0; k < count; ++k) {
        if (QStringView(At(index + k)->FValue).compare(words[std::size_t(k)], Qt::CaseInsensitive) != 0)
            return false;
    }
    TSQLToken *first = At(index);
    const TSQLToken *last = At(index + count - 1);
    // The joined text uses one space whatever stood between the words in the source, and keeps
    // their original case. It has to be built before the loop below deletes the tokens it reads.
    for (int k = 1; k < count; ++k)
        first->FValue += QLatin1Char(' ') + At(index + k)->FValue;
    // Covers the source text from the start of the first word to the end of the last, gaps
    // included. For `create   table` at position 0, the second word starts at 9 with size 5, so
    // the size is 9 + 5 - 0 = 14, although FValue holds only 12 characters. FSize must therefore
    // not be taken for the length of FValue.
    first->FSize = last->FStartPos + last->FSize - first->FStartPos;
    first->FSQLToken = kind;
    // The index stays at index + 1 because each deletion moves the following tokens down by one. A
    // three-word phrase deletes twice at the same place.
    for (int k = 1; k < count; ++k)
        DeleteToken(index + 1);
    return true;
}

// Labels the token if all given conditions hold, and changes nothing otherwise. It does not look
// at the token's own current kind, so the caller decides whether an existing label may be
// overwritten.
bool TSQLParser::ApplyContextRule(int index, TSQLTokenType command, TSQLTokenType section, TSQLTokenType kind,
                                  bool nextIsDot, TSQLTokenType previous, TSQLTokenType beforePrevious)
{
    if (command != T::stUnknown && FSQLCommand != command)
        return false;
    if (section != T::stUnknown && FCurrentSection != section)
        return false;
    // A condition on a neighbour that does not exist fails instead of being skipped, so the first
    // token can never satisfy a rule that names a previous kind. The tests below treat the second
    // neighbour and the following dot in the same way.
    if (previous != T::stUnknown && (index < 1 || At(index - 1)->FSQLToken != previous))
        return false;
    if (beforePrevious != T::stUnknown && (index < 2 || At(index - 2)->FSQLToken != beforePrevious))
        return false;
    if (nextIsDot && (index + 1 >= TokenCount() || At(index + 1)->FValue != QLatin1String(".")))
        return false;
    At(index)->FSQLToken = kind;
    return true;
}

// The base scan has to come first, because Classify works on the finished token list and also
// looks ahead in it.
void TSQLParser::Scan()
{
    TTokenizer::Scan();
    Classify();
}

// Makes the tokens of the type that At and GetTokens cast to, which has room for the SQL kind and
// the section. Returning a plain TToken here would make those casts invalid.
std::unique_ptr<TToken> TSQLParser::CreateToken()
{
    return std::make_unique<TSQLToken>();
}

// Clears the command together with the base state, so that no command from an earlier text
// remains. FCurrentSection needs no reset here, as Classify sets it before use.
void TSQLParser::Invalidate()
{
    TTokenizer::Invalidate();
    FSQLCommand = T::stUnknown;
}

// Sets FSQLToken and FSection on the tokens and finds FSQLCommand. For an open token the steps run
// in a fixed order: early names, keywords, the dotted name lookahead, then groups A, B, C and D.
// Each step may read or replace what the earlier ones decided.
void TSQLParser::Classify()
{
    auto apply = [this](int index, const TContextRule &rule) {
        // The parameters do not follow the order of the TContextRule fields: Previous is passed
        // before BeforePrevious. Several share the type TSQLTokenType, so a swapped pair would
        // compile without complaint.
        return ApplyContextRule(index, rule.Command, rule.Section, rule.Kind, rule.NextIsDot, rule.Previous,
                                rule.BeforePrevious);
    };
    // Stops at the first rule that fits, so the earlier row has priority.
    auto applyFirst = [&](int index, std::span<const TContextRule> rules) {
        for (const TContextRule &rule : rules) {
            if (apply(index, rule))
                return true;
        }
        return false;
    };
    // Tries every rule even after a match, so the later row has priority. This suits groups that
    // list a general label first and its refinements after it.
    auto applyAll = [&](int index, std::span<const TContextRule> rules) {
        for (const TContextRule &rule : rules)
            apply(index, rule);
    };

    // Has to be a pass of its own: the walk below looks at dots up to three tokens ahead, so those
    // tokens need their starting kind before the walk reaches them.
    for (int i = 0; i < TokenCount(); ++i)
        At(i)->FSQLToken = FirstKindOf(At(i)->FTokenType);

    // Both are reset once per pass. A semicolon does not reset them, so with several statements in
    // the text the first command found stays in force to the end.
    FSQLCommand = T::stUnknown;
    FCurrentSection = T::stUnknown;
    // Number of open parentheses around the current token. Sections change only at depth 0.
    int depth = 0;

    // The count is read at every step: merging phrases deletes tokens.
    for (int i = 0; i < TokenCount(); ++i) {
        TSQLToken *token = At(i);
        if (token->FSQLToken == T::stOpenParen)
            ++depth;
        else if (token->FSQLToken == T::stCloseParen)
            --depth;
        // Punctuation, numbers and parameters are finished here and only record their section, as
        // does a table name labelled in advance by the dotted name lookahead. Literals go on,
        // because a quoted string can still be a name: in `ATTACH 'x'` group C turns it into
        // stFileName.
        if (token->FSQLToken != T::stUnknown && token->FSQLToken != T::stLiteral) {
            token->FSection = FCurrentSection;
            continue;
        }

        // IF NOT EXISTS must be tested before group P. In `CREATE TABLE IF NOT EXISTS t`, group P
        // would otherwise take IF, the token after CREATE TABLE, for the table name. A merge keeps
        // token as the first word of the phrase and deletes only tokens behind it.
        const bool prelude = MatchPhrase(i, IfNotExists, T::stIfNotExists) || applyFirst(i, GroupPRules);
        // A name settled by the step above is not looked up as a keyword, and neither is a token
        // flagged FIsIdent. Both still pass through the rule groups below.
        if (!prelude && !token->FIsIdent) {
            bool matched = false;
            for (const TPhrase &phrase : KeywordPhrases) {
                // Phrases go before single words, because CREATE alone would match as stCreate and
                // the pair `CREATE TABLE` would never be merged.
                if (MatchPhrase(i, std::span(phrase.Words.data(), std::size_t(phrase.Count)), phrase.Kind)) {
                    matched = true;
                    break;
                }
            }
            // Runs only if no phrase matched. A token that matches nothing keeps its kind and is
            // left to the context rules.
            for (std::size_t k = 0; !matched && k < std::size(KeywordWords); ++k)
                matched = MatchWord(i, KeywordWords[k].Word, KeywordWords[k].Kind);
        }

        // Recognises a three-part name from its first part, since the two dots are visible only by
        // looking ahead. For `main.users.id` it labels main as the database and users as the
        // table; id then becomes stFieldName through the group D rule for a table name and a dot.
        // The bound on i + 3 covers all three lookaheads.
        if (i + 3 < TokenCount() && At(i + 1)->FSQLToken == T::stDot && At(i + 3)->FSQLToken == T::stDot) {
            token->FSQLToken = T::stDatabaseName;
            At(i + 2)->FSQLToken = T::stTableName;
        }

        // Groups A to C run even if the token already has a keyword kind, so that a keyword in the
        // place of a name or an action gets the label its position calls for.
        applyAll(i, GroupARules);
        // The test uses the kind found by the keyword lookup, so it has to follow that lookup.
        // Without it, a table constraint after a comma would be labelled as a column.
        if (!KeepsTableConstraint(token->FSQLToken))
            applyAll(i, GroupBRules);
        applyAll(i, GroupCRules);

        // Group D only fills gaps. Without this test its broad rules, several of which ask only
        // for a command, would overwrite keywords and the names found above.
        if (token->FSQLToken == T::stUnknown)
            applyFirst(i, GroupDRules);

        // Uses the final kind, after all rules. The depth test keeps the section steady inside
        // parentheses, so the column list of CREATE TABLE stays in the stCreateTable section that
        // groups B and P depend on.
        if (IsSectionKind(token->FSQLToken) && depth == 0)
            FCurrentSection = token->FSQLToken;
        // The first command wins, so an INSERT in the body of a trigger does not replace
        // stCreateTrigger. As this comes after the rules, those that require a command take effect
        // from the following token on.
        if (FSQLCommand == T::stUnknown && IsCommandKind(token->FSQLToken))
            FSQLCommand = token->FSQLToken;
        // Stored after the section update, so a section keyword outside parentheses belongs to the
        // section it opens, not to the one it ends.
        token->FSection = FCurrentSection;
    }

    // A left operand is labelled before its operator is seen, so it needs this second look. In
    // `SELECT a + b` the walk gives a stFieldName and b, which follows an operator, stExpression;
    // the sweep then changes a to stExpression as well. Only operators in the stSelect section
    // count, so a WHERE clause is not affected.
    if (FSQLCommand == T::stSelect) {
        // Starts at 1 because each step also reads the token before.
        for (int i = 1; i < TokenCount(); ++i) {
            const TSQLToken *token = At(i);
            TSQLToken *before = At(i - 1);
            if (token->FSection == T::stSelect && IsOperatorKind(token->FSQLToken) &&
                before->FSQLToken == T::stFieldName)
                before->FSQLToken = T::stExpression;
        }
    }
}

} // namespace Tallowin
