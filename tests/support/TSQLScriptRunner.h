// A runner of SQL test scripts in the sqllogictest manner: "statement ok", "statement error"
// with the expected message, and "query" with the expected rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Tallowin::Test {

/// What a script runs against: a connection adapter the test provides.
class ISQLScriptTarget
{
public:
    virtual ~ISQLScriptTarget() = default;

    /// Runs sql; raises an exception derived from std::exception (what() is the message) when it fails.
    virtual void Execute(const QString &sql) = 0;
    /// Runs a query and returns its rows, each value as text.
    virtual QList<QStringList> Query(const QString &sql) = 0;
};

/// One record of a script.
struct TSQLScriptRecord
{
    enum class TKind { StatementOk, StatementError, Query };

    TKind Kind = TKind::StatementOk;
    /// 1-based line of the record's first line.
    int Line = 0;
    QString SQL;
    /// StatementError: text the message must contain (empty: any error).
    QString ExpectedError;
    /// Query: the expected rows; values separated by "|" in the script.
    QList<QStringList> ExpectedRows;
    /// Query: "query rowsort" compares the rows sorted.
    bool RowSort = false;
};

/// The records of a script. Records are separated by blank lines; "#" starts a comment line.
///
///     statement ok
///     CREATE TABLE t(a, b)
///
///     statement error no such table: x
///     SELECT * FROM x
///
///     query rowsort
///     SELECT a, b FROM t
///     ----
///     1|one
///
/// A malformed record is reported by RunSQLScript as a failure with its line.
QList<TSQLScriptRecord> ParseSQLScript(const QString &text, QStringList *problems = nullptr);

/// Runs every record in order; returns one "line N: ..." text per failure (empty when all pass).
QStringList RunSQLScript(const QString &text, ISQLScriptTarget &target);

/// RunSQLScript of a UTF-8 file; a file that cannot be read is a failure.
QStringList RunSQLScriptFile(const QString &path, ISQLScriptTarget &target);

} // namespace Tallowin::Test
