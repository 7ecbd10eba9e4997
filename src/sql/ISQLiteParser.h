// The questions the rest of the system asks about one SQL text: its kind, the tables it reads,
// its parameters, keys and result fields, answered from one parse of the text.
#pragma once

#include "sql/SQLiteInfoRecs.h"
#include "sql/TSQLBase.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace Tallowin {

class ISQLiteExtensionCollector;

/// One token as the parser read it: its symbol number, its text with "a" to "z" upper-cased, its
/// text as written, and where it stands in the parsed text (0-based character index and length).
struct TTokenInfo
{
    int InputSymbol = 0;
    QString CurrentName;
    QString CurrentString;
    int Position = 0;
    int Len = 0;
};

using TTokenInfoList = std::vector<TTokenInfo>;

/// Statement analysis of one SQL text. A blank text (empty once trimmed) answers nothing: empty,
/// false, 0 or null. Answers come from whatever the last run built, also when it recorded errors.
/// References returned stay valid until the text changes. Implementations guard every operation
/// against concurrent callers; a reference to a parser does not own it.
class ISQLiteParser
{
public:
    virtual ~ISQLiteParser() = default;

    virtual QString GetSQL() const = 0;
    /// Parses the text unless it equals the current one exactly; a text that does not parse is
    /// parsed again in its re-flowed form, whose result stands.
    virtual void SetSQL(const QString &value) = 0;
    /// The whole error listing of the last run; empty after a run without errors.
    virtual QString GetErrorMessage() const = 0;
    /// The listing up to the first error marker with at most 14 source lines before it.
    virtual QString GetFriendlyErrorMessage() const = 0;
    virtual TSQLCommand GetMainSQLCommand() const = 0;
    /// The first statement, or the statement a WITH statement leads to; null when there is none.
    virtual TSQLStmt *GetMainStmt() const = 0;
    /// The tokens read, in text order, positions in GetPreprocessedSQL.
    virtual const TTokenInfoList &GetTokens() const = 0;
    /// The text actually parsed last (the re-flowed text when the original did not parse).
    virtual QString GetPreprocessedSQL() const = 0;
    virtual const TSQLStmtList &GetSQLList() const = 0;
    virtual bool GetSuccessful() const = 0;
    /// The ordering terms of the first statement when it is a SELECT, joined by ", ".
    virtual QString GetOrderBy() const = 0;
    virtual bool HasOrderBy() const = 0;
    virtual bool HasExpressionColumns() const = 0;
    virtual bool IsSelectSQL() const = 0;
    virtual bool IsRollbackSQL() const = 0;
    virtual bool IsAlterSQL() const = 0;
    virtual bool IsExplainSQL() const = 0;
    /// The kind of the first statement (a WITH statement gives scWith).
    virtual TSQLCommand GetSQLCommand() const = 0;
    /// Appends the tables the queries of the text read, in order, duplicates included.
    virtual void GetTableNames(QStringList &list) const = 0;
    virtual QString GetFirstTableName() const = 0;
    virtual int GetTableCount() const = 0;
    virtual QString GetSavepointName() const = 0;
    /// The database an ATTACH or DETACH names.
    virtual QString GetDatabaseName() const = 0;
    /// The key bytes of an ATTACH (empty without KEY).
    virtual QByteArray GetEncryptionKey() const = 0;
    virtual bool IsWithoutRowID() const = 0;
    virtual bool IsStrict() const = 0;
    virtual bool IsLoadExtension() const = 0;
    /// A SELECT of plain columns without DISTINCT, GROUP BY, compound parts or sub-queries.
    virtual bool IsSimpleSelect() const = 0;
    /// For a SELECT: the text before the first FROM token and the rest, beginning with FROM.
    virtual void SplitSelectStatement(QString &selectClause, QString &sqlTail) const = 0;
    /// Drops the schema of every schema.table.* of a SELECT (re-parsing the text), then returns
    /// the text re-rendered; throws ECustomException when it does not parse.
    virtual QString PostProcessBuilderOutput() = 0;
    /// Appends every parameter token as written, in text order, duplicates included.
    virtual void GetParams(QStringList &params) const = 0;
    /// The result columns and tables of a single SELECT (both emptied first).
    virtual void GetFieldInfo(TFieldInfoRecs &fieldInfoRecs, TTableInfoRecs &tableInfoRecs) const = 0;
    /// The primary-key column of a CREATE TABLE, or its table key's columns joined by ";".
    virtual QString GetPrimaryKeyColumns() const = 0;
    /// Hands every load_extension('file'[, 'entry']) call of the text to the collector.
    virtual void GetExtensionInfo(ISQLiteExtensionCollector &extensions) const = 0;
};

} // namespace Tallowin
