// Statement analysis over the SQLite grammar parser: one parsed text with every token it read,
// and the process-wide cache of recently analysed texts.
#pragma once

#include "sql/ISQLiteParser.h"
#include "sql/TSQLiteBaseParser.h"

#include <QRecursiveMutex>

#include <memory>

namespace Tallowin {

/// Parses one SQL text and answers ISQLiteParser from that parse. Owns its statements and tokens.
/// Every operation holds the parser's own lock, so a parser shared through the cache may be asked
/// from several threads; nodes handed out (GetSQLList, GetMainStmt) are rendered by one thread at
/// a time. A parser created directly is freed by its creator; GetParser shares cached ones.
class TSQLiteParser : public TSQLiteBaseParser, public ISQLiteParser
{
public:
    TSQLiteParser() = default;

    QString GetSQL() const override;
    void SetSQL(const QString &value) override;
    QString GetErrorMessage() const override;
    QString GetFriendlyErrorMessage() const override;
    TSQLCommand GetMainSQLCommand() const override;
    TSQLStmt *GetMainStmt() const override;
    const TTokenInfoList &GetTokens() const override { return FTokens; }
    QString GetPreprocessedSQL() const override;
    const TSQLStmtList &GetSQLList() const override { return SQLList(); }
    bool GetSuccessful() const override;
    QString GetOrderBy() const override;
    bool HasOrderBy() const override;
    bool HasExpressionColumns() const override;
    bool IsSelectSQL() const override;
    bool IsRollbackSQL() const override;
    bool IsAlterSQL() const override;
    bool IsExplainSQL() const override;
    TSQLCommand GetSQLCommand() const override;
    void GetTableNames(QStringList &list) const override;
    QString GetFirstTableName() const override;
    int GetTableCount() const override;
    QString GetSavepointName() const override;
    QString GetDatabaseName() const override;
    QByteArray GetEncryptionKey() const override;
    bool IsWithoutRowID() const override;
    bool IsStrict() const override;
    bool IsLoadExtension() const override;
    bool IsSimpleSelect() const override;
    void SplitSelectStatement(QString &selectClause, QString &sqlTail) const override;
    QString PostProcessBuilderOutput() override;
    void GetParams(QStringList &params) const override;
    void GetFieldInfo(TFieldInfoRecs &fieldInfoRecs, TTableInfoRecs &tableInfoRecs) const override;
    QString GetPrimaryKeyColumns() const override;
    void GetExtensionInfo(ISQLiteExtensionCollector &extensions) const override;

    /// The cached parser for the trimmed text: the first one holding exactly that text, else a
    /// new one while fewer than 64 are cached, else the next cached one round the list is
    /// re-targeted to it. A cached parser still held by a caller is never re-targeted: its slot
    /// gets a new parser instead. Safe to call from any thread.
    static std::shared_ptr<ISQLiteParser> GetParser(const QString &sql);
    /// The number of cached parsers and the text of the one at index (for tests).
    static int ParserCacheCount();
    static QString CachedParserSQL(int index);
    /// Empties the cache and resets its replacement index (for tests and benchmarks).
    static void ClearParserCache();

protected:
    void Get() override;
    void DoBeforeParse() override;

private:
    bool IsBlank() const { return FSQL.trimmed().isEmpty(); }
    TSQLStmt *FirstStmt() const;

    mutable QRecursiveMutex FLock;
    bool FParsed = false;
    int FLastPosition = -1;
    QString FSQL;
    QString FPreprocessedSQL;
    TTokenInfoList FTokens;
};

} // namespace Tallowin
