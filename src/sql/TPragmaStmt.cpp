#include "sql/TPragmaStmt.h"

#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"
#include "values/SQLBlobLiterals.h"

namespace Tallowin {

using namespace SQLWriter;

namespace {

// x'...' holding an even number of hexadecimal digits.
bool IsCompleteBlobLiteral(const QString &value)
{
    if (!IsBlobLiteral(value))
        return false;
    // The three characters taken off are the x and the two apostrophes: x'4A4B' has size 7 and so
    // 4 digits.
    const qsizetype digits = value.size() - 3;
    if (digits % 2 != 0)
        return false;
    for (qsizetype i = 2; i < value.size() - 1; ++i) {
        if (TryHexDigitValue(value.at(i)) < 0)
            return false;
    }
    return true;
}

// A quote character opens a literal only when the same character closes it at the very end
// with every inner one doubled; anything else (an unclosed quote, text after the closing one)
// is data and gets quoted, so a value can never carry a second statement into the text.
bool IsCompleteQuotedLiteral(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.at(0);
    return (first == u'"' || first == u'\'' || first == u'`') && IsQuotedIdentifier(value);
}

bool IsInt64Text(const QString &value)
{
    // toLongLong ignores white space at both ends, so it is refused first; otherwise " 5" would be
    // written bare.
    if (value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        return false;
    bool ok = false;
    // Overflow also clears ok, so 9223372036854775808 is not taken as an integer.
    value.toLongLong(&ok, 10);
    return ok;
}

QString PragmaValueText(const QString &value)
{
    if (IsCompleteQuotedLiteral(value) || IsCompleteBlobLiteral(value) || IsInt64Text(value) || IsIdentifierWord(value))
        return value;
    QString escaped = value;
    // Doubling comes before the enclosing quotes are added, so that those stay single: it's
    // becomes 'it''s'.
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

} // namespace

QString TPragmaStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("PRAGMA "));
    if (!FDatabaseName.isEmpty()) {
        builder.AppendIdentifier(FDatabaseName);
        builder.Append(QStringLiteral("."));
    }
    builder.Append(FPragmaName);
    if (!FValue.isEmpty()) {
        const QString written = PragmaValueText(FValue);
        if (FUseParen)
            builder.Append(u'(' + written + u')');
        else
            builder.Append(QStringLiteral(" = ") + written);
    }
    return builder.ToString();
}

TExplainStmt::TExplainStmt() : TSQLStmt(TSQLCommand::scExplain) {}

TExplainStmt::~TExplainStmt() = default;

QString TExplainStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("EXPLAIN "));
    if (FQueryPlan)
        builder.AppendKeyword(QStringLiteral("QUERY PLAN "));
    builder.Append(TextOf(FStatement.get()));
    return builder.ToString();
}

QString TVacuumStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("VACUUM"));
    if (!FSchemaName.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendIdentifier(FSchemaName);
    }
    if (!FFileName.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" INTO "));
        builder.Append(FFileName);
    }
    return builder.ToString();
}

QString TAnalyzeStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("ANALYZE"));
    if (!FDatabaseName.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendIdentifier(FDatabaseName);
        // The table is written only behind a first name, so a lone name has to be held in
        // FDatabaseName.
        if (!FTableName.isEmpty()) {
            builder.Append(QStringLiteral("."));
            builder.AppendIdentifier(FTableName);
        }
    }
    return builder.ToString();
}

QString TReindexStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("REINDEX"));
    // EXPRESSIONS wins over names set beside it, and a schema without an object name writes
    // nothing.
    if (FExpressions) {
        builder.AppendKeyword(QStringLiteral(" EXPRESSIONS"));
    } else if (!FObjectName.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        AppendQualified(builder, FDatabaseName, FObjectName);
    }
    return builder.ToString();
}

} // namespace Tallowin
