// Writing helpers shared by the statement classes of this folder; never included outside it.
#pragma once

#include "sql/TSQLBuilder.h"

#include <QStringList>

namespace Tallowin::SQLWriter {

inline const QString CRLF = QStringLiteral("\r\n");

/// The indent width in blanks.
inline QString Indent()
{
    return Spaces(TSQLBuilder::IndentWidth());
}

/// Appends a nested text whose continuation lines line up under the builder's current column.
inline void AppendReindented(TSQLBuilder &builder, const QString &text)
{
    builder.Append(IndentLines(text, builder.CurrentCol(), false));
}

/// Appends the schema name and "." when there is one, then the name, both quoted.
inline void AppendQualified(TSQLBuilder &builder, const QString &databaseName, const QString &name)
{
    if (!databaseName.isEmpty()) {
        builder.AppendIdentifier(databaseName);
        builder.Append(QStringLiteral("."));
    }
    builder.AppendIdentifier(name);
}

/// The names quoted and joined by ", ".
inline QString JoinNames(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(TSQLBuilder::GetAsIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

/// The nodes' texts joined by the separator.
template <class TList> QString JoinTexts(const TList &nodes, const QString &separator)
{
    QString result;
    bool first = true;
    for (const auto &node : nodes) {
        if (!first)
            result += separator;
        result += node->Text();
        first = false;
    }
    return result;
}

/// The text of a nested node, empty when there is none.
template <class TNode> QString TextOf(const TNode *node)
{
    return node ? node->Text() : QString();
}

/// LIMIT and OFFSET of SELECT and UPDATE: each word as written, the offset on a line of its own.
inline void AppendLimitLines(TSQLBuilder &builder, const QString &limit, const QString &limitText,
                             const QString &offset, const QString &offsetText)
{
    if (limit.isEmpty() && offset.isEmpty())
        return;
    builder.Append(CRLF);
    if (!limit.isEmpty()) {
        builder.Append(limit + u' ');
        AppendReindented(builder, limitText);
        if (!offset.isEmpty())
            builder.Append(CRLF);
    }
    if (!offset.isEmpty()) {
        builder.Append(offset + u' ');
        AppendReindented(builder, offsetText);
    }
}

/// Equal when ASCII letters are compared without regard to case (other characters exactly).
inline bool SameAsciiText(const QString &a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = char16_t(uchar(b.at(i).toLatin1()));
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace Tallowin::SQLWriter
