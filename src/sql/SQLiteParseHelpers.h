// Stand-alone routines over statement analysis: parse a text that must hold one statement, end a
// script with ";", re-render a script in the system's layout, turn a dataset filter into a SQLite
// condition and grow the field-information array.
#pragma once

#include "sql/SQLiteInfoRecs.h"
#include "sql/TSQLBase.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Tallowin {

/// The one statement of the text, owned by the caller, with an empty error text; otherwise null,
/// with the whole error listing (empty when the text parsed into no statement or several).
std::unique_ptr<TSQLStmt> ParseStatement(const QString &sql, QString &errorText);
/// ParseStatement without the error text.
std::unique_ptr<TSQLStmt> TryParseStatement(const QString &sql);
/// ParseStatement; throws ECustomException "Parsing unsuccessful: " and the listing when it gives none.
std::unique_ptr<TSQLStmt> ParseStatementOrRaise(const QString &sql);
/// The text with ";" appended unless its last character is one (nothing is trimmed first).
QString EnsureTrailingSemicolon(const QString &sql);
/// Every statement of the text rendered in order, each followed by ";" and two CRLF; throws
/// ECustomException with the error listing when the text does not parse.
QString ReformatSQL(const QString &sql);
/// The filter as a SQLite condition ("= NULL" becomes "IS NULL", "<> NULL" "IS NOT NULL"), or
/// empty when the filter names one of fieldNames (fields that cannot be filtered in SQL).
void FilterToSQLCondition(const QString &filter, const QStringList &fieldNames, QString &condition);
/// Appends an empty record and returns its index.
int AddFieldInfoRec(TFieldInfoRecs &fieldInfoRecs);

} // namespace Tallowin
