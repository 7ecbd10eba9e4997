// The thin SQLite grammar parser the statement model uses to turn text back into nodes, the
// short error text for message boxes, and the fragment-parser hook of the statement model.
#pragma once

#include "sql/TSQLiteBaseParser.h"

namespace Tallowin {

/// Parses a text as soon as it is set and keeps the statements of that text. Owns the
/// statements until a caller takes one out of SQLList. Used by one thread at a time.
class TSQLiteHelperParser : public TSQLiteBaseParser
{
public:
    TSQLiteHelperParser() = default;

    /// The last text parsed.
    const QString &SQL() const { return FSQL; }
    /// Parses the text unless it equals the stored one exactly.
    void SetSQL(const QString &value);

    /// The whole error listing of the last run.
    QString ErrorMessage() const { return ListText(); }
    /// The listing up to its first error marker, with at most 14 source lines before it, every
    /// line ended by CRLF; empty when there is no marker.
    QString FriendlyErrorMessage() const;

private:
    QString FSQL;
};

/// The listing cut down to what a user needs (see TSQLiteHelperParser::FriendlyErrorMessage).
QString FriendlyErrorMessage(const QString &errorListing);

/// Parses a text that should hold exactly one statement. Returns it (the caller owns it) with an
/// empty error text; otherwise null, with the friendly error text when the text did not parse,
/// or an empty one when it parsed into no statement or more than one.
std::unique_ptr<TSQLStmt> ParseSingleStatement(const QString &sql, QString &errorText);

/// Registers the grammar parser as the statement model's fragment parser (start-up, main thread).
void RegisterSQLiteFragmentParser();

} // namespace Tallowin
