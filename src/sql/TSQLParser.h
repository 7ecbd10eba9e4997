// Keyword classification for code completion: statement kind, token kinds and sections of
// one (possibly incomplete) statement, from rules over the tokenizer's tokens.
#pragma once

#include "sql/TTokenizer.h"

#include <span>

namespace Tallowin {

/// The kind of a classified token, a section or a statement. The values and their order are
/// shared with code completion's tables.
enum class TSQLTokenType {
    stUnknown,
    stAbort,
    stAction,
    stAdd,
    stAddColumn,
    stAfter,
    stAllFields,
    stAll,
    stAlter,
    stAlterTable,
    stAnalyze,
    stAnd,
    stAs,
    stAscending,
    stAttach,
    stAutoincrement,
    stAvg,
    stBefore,
    stBegin,
    stBetween,
    stBy,
    stCascade,
    stCase,
    stCast,
    stCheck,
    stCheckExpr,
    stChildFieldName,
    stCloseParen,
    stCollate,
    stCollateOption,
    stColumn,
    stComma,
    stCommit,
    stConflict,
    stConstraint,
    stConstraintName,
    stCount,
    stCreate,
    stCreateIndex,
    stCreateTable,
    stCreateTrigger,
    stCreateView,
    stCreateVirtualTable,
    stCross,
    stCurrent,
    stCURRENT_DATE,
    stCURRENT_TIME,
    stCURRENT_TIMESTAMP,
    stDatabase,
    stDatabaseName,
    stDefault,
    stDefaultValue,
    stDefaultValues,
    stDeferrable,
    stDeferred,
    stDelete,
    stDescending,
    stDetach,
    stDistinct,
    stDot,
    stDrop,
    stDropIndex,
    stDropTable,
    stDropTrigger,
    stDropView,
    stEach,
    stElse,
    stEnd,
    stEntryPoint,
    stEscape,
    stExcept,
    stExclude,
    stExclusive,
    stExists,
    stExplain,
    stExpression,
    stFail,
    stFieldAlias,
    stFieldName,
    stFieldScale,
    stFieldSize,
    stFieldType,
    stFileName,
    stFilter,
    stFirst,
    stFollowing,
    stFor,
    stForEachRow,
    stForEachStatement,
    stForeign,
    stForeignKey,
    stForUpdate,
    stFrom,
    stFull,
    stGlob,
    stGroup,
    stGroupBy,
    stGroups,
    stHaving,
    stIf,
    stIfExists,
    stIfNotExists,
    stIgnore,
    stImmediate,
    stIn,
    stIndex,
    stIndexed,
    stIndexedBy,
    stIndexName,
    stInitially,
    stInitiallyDeferred,
    stInitiallyImmediate,
    stInner,
    stInsert,
    stInstead,
    stInsteadOf,
    stIntersect,
    stInto,
    stIs,
    stIsNotNull,
    stIsNull,
    stJoin,
    stKey,
    stLast,
    stLeft,
    stLike,
    stLimit,
    stLiteral,
    stLoadExtension,
    stMatch,
    stMatchIdentifier,
    stMaterialized,
    stMax,
    stMin,
    stModuleName,
    stModuleArgument,
    stNatural,
    stNo,
    stNoAction,
    stNot,
    stNotDeferrable,
    stNotIndexed,
    stNotMaterialized,
    stNotNull,
    stNull,
    stNulls,
    stNumber,
    stOf,
    stOffset,
    stOn,
    stOnConflict,
    stOnConflictClause,
    stOnDelete,
    stOnDeleteAction,
    stOnUpdate,
    stOnUpdateAction,
    stOpenParen,
    stOperator,
    stOr,
    stOrder,
    stOrderBy,
    stOthers,
    stOuter,
    stOver,
    stParam,
    stParentFieldName,
    stParentTableName,
    stPartition,
    stPlan,
    stPragma,
    stPragmaName,
    stPreceding,
    stPredicate,
    stPrimary,
    stPrimaryKey,
    stPrimaryKeyFieldName,
    stQuery,
    stQueryPlan,
    stRaise,
    stRange,
    stRecursive,
    stReferences,
    stRegexp,
    stReindex,
    stRelease,
    stRename,
    stRenameTo,
    stReplace,
    stRestrict,
    stRight,
    stRollback,
    stRow,
    stRows,
    stSavepoint,
    stSavepointName,
    stSelect,
    stSemicolon,
    stSet,
    stSetDefault,
    stSetNull,
    stSum,
    stTable,
    stTableAlias,
    stTableName,
    stTemp,
    stTemporary,
    stThen,
    stTies,
    stTo,
    stTotal,
    stTransaction,
    stTrigger,
    stTriggerName,
    stUnbounded,
    stUnion,
    stUnique,
    stUniqueFieldName,
    stUpdate,
    stUpdateOf,
    stUsing,
    stVacuum,
    stValue,
    stValues,
    stView,
    stViewName,
    stVirtual,
    stWhen,
    stWhere,
    stWindow,
    stWith,
    stWithoutRowid,
    stStrict,
    stReturning,
    stDo,
    stNothing,
    stGenerated,
    stStored,
};

/// A token with its kind and the section it lies in; owned by its `TSQLParser`.
class TSQLToken : public TToken
{
public:
    TSQLTokenType FSQLToken = TSQLTokenType::stUnknown;
    TSQLTokenType FSection = TSQLTokenType::stUnknown;
};

/// Classifies the tokens of one statement: merges multi-word keywords into one token, gives each
/// token a kind and a section (the last clause keyword before it outside parentheses), and finds
/// the statement kind. Classification runs once per text change, on the first read.
/// Used by one thread at a time (code completion on the main thread).
class TSQLParser : public TTokenizer
{
public:
    /// The statement kind (classifies first when stale).
    TSQLTokenType SQLCommand();

    /// The classified token at a 0-based index.
    TSQLToken *GetTokens(int index);

    /// When the token's text equals the word (case ignored), gives it the kind; reports success.
    bool MatchWord(int index, QStringView word, TSQLTokenType kind);

    /// When the tokens from the index on equal the words (case ignored), merges them into the
    /// first token, which gets the kind and their texts joined by single blanks; reports success.
    bool MatchPhrase(int index, std::span<const QStringView> words, TSQLTokenType kind);

    /// Gives the token the kind when every condition holds (`stUnknown` means no condition):
    /// the statement kind so far, the current section, the previous token's and the token two
    /// before's kinds and, with nextIsDot, a following ".". Reports success.
    bool ApplyContextRule(int index, TSQLTokenType command, TSQLTokenType section, TSQLTokenType kind, bool nextIsDot,
                          TSQLTokenType previous, TSQLTokenType beforePrevious);

protected:
    void Scan() override;
    std::unique_ptr<TToken> CreateToken() override;
    void Invalidate() override;

private:
    void Classify();
    TSQLToken *At(int index);

    TSQLTokenType FSQLCommand = TSQLTokenType::stUnknown;
    /// The section while classifying.
    TSQLTokenType FCurrentSection = TSQLTokenType::stUnknown;
};

} // namespace Tallowin
