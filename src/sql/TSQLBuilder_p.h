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

/// The names, each quoted.
inline QStringList QuoteNames(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(TSQLBuilder::GetAsIdentifier(name));
    return quoted;
}

/// The names quoted and joined by ", ".
inline QString JoinNames(const QStringList &names)
{
    return QuoteNames(names).join(QStringLiteral(", "));
}

/// The nodes' texts, in order.
template <class TList> QStringList TextsOf(const TList &nodes)
{
    QStringList texts;
    for (const auto &node : nodes)
        texts.append(node->Text());
    return texts;
}

/// The nodes' texts joined by the separator.
template <class TList> QString JoinTexts(const TList &nodes, const QString &separator)
{
    return TextsOf(nodes).join(separator);
}

/// The text of a nested node, empty when there is none.
template <class TNode> QString TextOf(const TNode *node)
{
    return node ? node->Text() : QString();
}

/// The head of CREATE TABLE, VIEW and TRIGGER, to be written as one keyword text: "CREATE ",
/// "TEMPORARY " (else "TEMP " when temp), the object kind and a blank, and "IF NOT EXISTS ".
inline QString CreateHead(bool temporary, bool temp, QLatin1StringView kind, bool ifNotExists)
{
    QString head = QStringLiteral("CREATE ");
    if (temporary)
        head += QStringLiteral("TEMPORARY ");
    else if (temp)
        head += QStringLiteral("TEMP ");
    head += kind + u' ';
    if (ifNotExists)
        head += QStringLiteral("IF NOT EXISTS ");
    return head;
}

/// Appends each text on a line of its own: the line break before every text, the separator
/// before every line break but the first.
inline void AppendLines(TSQLBuilder &builder, const QStringList &texts, const QString &separator,
                        const QString &lineBreak)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            builder.Append(separator);
        builder.Append(lineBreak);
        builder.Append(texts.at(i));
    }
}

/// Appends a single text directly, several each on a line of its own after ", " and the line break.
inline void AppendOneOrLines(TSQLBuilder &builder, const QStringList &texts, const QString &lineBreak)
{
    if (texts.size() == 1)
        builder.Append(texts.first());
    else
        AppendLines(builder, texts, QStringLiteral(", "), lineBreak);
}

/// A clause of terms such as ORDER BY on a new line: the keyword, then a single term after a
/// blank, or several each on a line of its own after the separator and the line break.
inline void AppendTermClause(TSQLBuilder &builder, const QString &keyword, const QStringList &terms,
                             const QString &separator, const QString &lineBreak)
{
    builder.Append(CRLF);
    builder.AppendKeyword(keyword);
    if (terms.size() == 1)
        builder.Append(u' ' + terms.first());
    else
        AppendLines(builder, terms, separator, lineBreak);
}

/// A clause on lines of its own: CRLF and the keyword, then the text as it stands on the next
/// line after the indent width.
inline void AppendIndentedClause(TSQLBuilder &builder, const QString &keyword, const QString &text)
{
    builder.Append(CRLF);
    builder.AppendKeyword(keyword);
    builder.Append(CRLF + Indent());
    builder.Append(text);
}

/// The same with the text re-indented, so that its continuation lines keep the indent width.
inline void AppendReindentedClause(TSQLBuilder &builder, const QString &keyword, const QString &text)
{
    builder.Append(CRLF);
    builder.AppendKeyword(keyword);
    builder.Append(CRLF + Indent());
    AppendReindented(builder, text);
}

/// An alias after a blank, with the keyword "AS " when useAs; the alias written as a name.
inline void AppendAlias(TSQLBuilder &builder, const QString &alias, bool useAs)
{
    if (alias.isEmpty())
        return;
    builder.Append(QStringLiteral(" "));
    if (useAs)
        builder.AppendKeyword(QStringLiteral("AS "));
    builder.AppendIdentifier(alias);
}

/// " ON CONFLICT " and the clause, both as keywords, when there is a clause.
inline void AppendConflictClause(TSQLBuilder &builder, const QString &conflictClause)
{
    if (conflictClause.isEmpty())
        return;
    builder.AppendKeyword(QStringLiteral(" ON CONFLICT "));
    builder.AppendKeyword(conflictClause);
}

/// The index hints of a table reference: " INDEXED BY " and the index as written, then
/// " NOT INDEXED " with its trailing blank.
inline void AppendIndexHints(TSQLBuilder &builder, const QString &indexedBy, bool notIndexed)
{
    if (!indexedBy.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" INDEXED BY "));
        builder.Append(indexedBy);
    }
    if (notIndexed)
        builder.AppendKeyword(QStringLiteral(" NOT INDEXED "));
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
