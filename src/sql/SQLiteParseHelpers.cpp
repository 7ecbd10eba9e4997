/*
 * Runs SQL text through a local TSQLiteParser in each parsing routine and hands back a statement,
 * a re-rendered script or an edited condition. ParseStatement is the base of the single-statement
 * routines: one wrapper drops its error text, the other turns a null result into an exception. The
 * filter routine works on the parser's tokens instead of its statements. No parser outlives the
 * call that made it.
 */
#include "sql/SQLiteParseHelpers.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLiteParser.h"

namespace Tallowin {

namespace {

// The text FilterToSQLCondition puts before the filter so that it parses as a condition.
const QString FilterPrefix = QStringLiteral("select * from mytable where ");

} // namespace

std::unique_ptr<TSQLStmt> ParseStatement(const QString &sql, QString &errorText)
{
    errorText.clear();
    TSQLiteParser parser;
    parser.SetSQL(sql);
    // Success alone is not enough: "select 1; select 2" may parse but counts two statements, so it
    // gives null. Take moves the node out of the list, so it survives the parser's destruction.
    if (parser.GetSuccessful() && parser.SQLList().Count() == 1)
        return parser.SQLList().Take(0);
    errorText = parser.GetErrorMessage();
    return nullptr;
}

std::unique_ptr<TSQLStmt> TryParseStatement(const QString &sql)
{
    QString errorText;
    return ParseStatement(sql, errorText);
}

std::unique_ptr<TSQLStmt> ParseStatementOrRaise(const QString &sql)
{
    QString errorText;
    std::unique_ptr<TSQLStmt> statement = ParseStatement(sql, errorText);
    if (!statement)
        throw ECustomException(QStringLiteral("Parsing unsuccessful: ") + errorText);
    return statement;
}

QString EnsureTrailingSemicolon(const QString &sql)
{
    // An empty text becomes ";", and "select 1; " with its trailing blank gains a second one.
    if (sql.endsWith(u';'))
        return sql;
    return sql + u';';
}

QString ReformatSQL(const QString &sql)
{
    TSQLiteParser parser;
    parser.SetSQL(sql);
    if (!parser.GetSuccessful())
        throw ECustomException(parser.GetErrorMessage());
    TSQLBuilder builder;
    for (const auto &statement : parser.SQLList()) {
        builder.Append(statement->Text());
        builder.Append(QStringLiteral(";\r\n\r\n"));
    }
    return builder.ToString();
}

void FilterToSQLCondition(const QString &filter, const QStringList &fieldNames, QString &condition)
{
    TSQLiteParser parser;
    parser.SetSQL(FilterPrefix + filter);
    // Token positions are applied to this preprocessed text, so the prefix has to stay in place
    // until the loop is done.
    condition = parser.GetPreprocessedSQL();
    const TTokenInfoList &tokens = parser.GetTokens();
    // Backwards, so that the positions of the tokens still to visit stay valid.
    for (std::size_t i = tokens.size(); i-- > 0;) {
        const TTokenInfo &token = tokens[i];
        if (token.InputSymbol == SQLiteSym::Ident && ListContainsColumnName(fieldNames, token.CurrentString)) {
            condition.clear();
            return;
        }
        // Only an operator directly before NULL is rewritten. In "a = NULL and b <> NULL" the "<>"
        // is replaced first, then "=" grows by one character without shifting any position still
        // needed.
        const bool nullFollows = i + 1 < tokens.size() && tokens[i + 1].InputSymbol == SQLiteSym::Null;
        if (!nullFollows)
            continue;
        if (token.InputSymbol == SQLiteSym::Equal)
            condition.replace(token.Position, token.Len, QStringLiteral("IS"));
        else if (token.InputSymbol == SQLiteSym::LessGreater)
            condition.replace(token.Position, token.Len, QStringLiteral("IS NOT"));
    }
    condition.remove(0, FilterPrefix.size());
}

int AddFieldInfoRec(TFieldInfoRecs &fieldInfoRecs)
{
    fieldInfoRecs.append(TFieldInfoRec());
    // The index stays usable when later appends reallocate the list, which a reference to the
    // record would not.
    return int(fieldInfoRecs.size() - 1);
}

} // namespace Tallowin
