/*
 * Runs the SQLite grammar parser over a string and hands callers the parsed statements or a
 * shortened error listing. Setting the SQL parses at once, so success, statements and errors are
 * read after it. Statements are taken out of the local parser before it is destroyed. The fragment
 * parser offers the same steps through an interface once it has been registered.
 */
#include "sql/TSQLiteHelperParser.h"

#include "sql/ISQLFragmentParser.h"

#include <QStringList>

namespace Tallowin {

namespace {

constexpr qsizetype FriendlyLineCount = 15;

/// The fragment parser of the statement model: a parser of its own for every call, so that
/// calls from several threads never share one.
class TSQLiteFragmentParser : public ISQLFragmentParser
{
public:
    bool ParseStatements(const QString &sql, TSQLStmtList &statements) const override
    {
        TSQLiteHelperParser parser;
        parser.SetGenListWhen(TGenListType::glNever);
        parser.SetSQL(sql);
        if (!parser.Successful())
            return false;
        TSQLStmtList &parsed = parser.SQLList();
        while (!parsed.IsEmpty())
            statements.Add(parsed.Take(0));
        return true;
    }
};

} // namespace

void TSQLiteHelperParser::SetSQL(const QString &value)
{
    // A repeated text keeps the earlier result. The null test lets an empty first text through,
    // since a null QString compares equal to an empty one.
    if (value == FSQL && !FSQL.isNull())
        return;
    FSQL = value;
    SetSourceStream(value);
    Execute();
}

QString TSQLiteHelperParser::FriendlyErrorMessage() const
{
    return Tallowin::FriendlyErrorMessage(ErrorMessage());
}

QString FriendlyErrorMessage(const QString &errorListing)
{
    QStringList lines = errorListing.split(QStringLiteral("\r\n"));
    qsizetype marker = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QStringLiteral("****"))) {
            marker = i;
            break;
        }
    }
    if (marker < 0)
        return QString();
    lines.resize(marker + 1);
    // With the marker at index 20 there are 21 lines; the first 6 go and 15 remain, the marker
    // last.
    if (lines.size() > FriendlyLineCount)
        lines.remove(0, lines.size() - FriendlyLineCount);
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return text;
}

std::unique_ptr<TSQLStmt> ParseSingleStatement(const QString &sql, QString &errorText)
{
    errorText.clear();
    TSQLiteHelperParser parser;
    parser.SetSQL(sql);
    if (parser.Successful()) {
        if (parser.SQLList().Count() == 1)
            return parser.SQLList().Take(0);
        // No statement or several give null with an empty error text, unlike a parse error.
        return nullptr;
    }
    errorText = parser.FriendlyErrorMessage();
    return nullptr;
}

void RegisterSQLiteFragmentParser()
{
    SetSQLFragmentParser(std::make_shared<TSQLiteFragmentParser>());
}

} // namespace Tallowin
