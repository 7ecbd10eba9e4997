// How the comparer writes names and column lists into its statements. Only inside compare.
#pragma once

#include "sql/SQLQuoting.h"

#include <QString>
#include <QStringList>

namespace Tallowin::DataCompareSQL {

/// A column as it stands in a statement: bare when plain, else quoted. A keyword is quoted too,
/// so that a column named "group" or "order" does not break the statement.
inline QString Column(const QString &name)
{
    const QString column = QuoteIdentifierIfNeeded(name);
    return IsSQLiteKeyword(column) ? EncloseIdentifier(name) : column;
}

/// Each column with the prefix ("l.", "r." or none), each wrapped in quote() when asked.
inline QStringList Columns(const QStringList &names, const QString &prefix, bool quoted = false)
{
    QStringList result;
    result.reserve(names.size());
    for (const QString &name : names) {
        const QString column = prefix + Column(name);
        result.append(quoted ? QStringLiteral("quote(") + column + u')' : column);
    }
    return result;
}

inline QString ColumnList(const QStringList &names, const QString &prefix, bool quoted = false)
{
    return Columns(names, prefix, quoted).join(QStringLiteral(", "));
}

/// "a.c is b.c" (or "is not") for every column, joined with the conjunction.
inline QString ColumnPairs(const QStringList &names, const QString &a, const QString &b, const QString &operation,
                           const QString &conjunction)
{
    QStringList parts;
    parts.reserve(names.size());
    for (const QString &name : names) {
        const QString column = Column(name);
        parts.append(a + u'.' + column + u' ' + operation + u' ' + b + u'.' + column);
    }
    return parts.join(conjunction);
}

/// The match of two rows by their key: "l.k is r.k and ...".
inline QString KeyMatch(const QStringList &keyColumns, const QString &a, const QString &b)
{
    return ColumnPairs(keyColumns, a, b, QStringLiteral("is"), QStringLiteral(" and "));
}

/// A name as an SQL string literal, single quotes doubled.
inline QString NameLiteral(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

/// "pragma schema.name(table)": the schema quoted only when needed, the table enclosed.
inline QString TablePragma(const QString &schema, const QString &pragma, const QString &table)
{
    return QStringLiteral("pragma %1.%2(%3)")
        .arg(QuoteIdentifierIfNeededOrEmpty(schema), pragma, EncloseIdentifier(table));
}

/// Whether the list holds the name, case ignored.
inline bool HasName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace Tallowin::DataCompareSQL
