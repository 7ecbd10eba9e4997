#include "SQLiteSyntaxErrors.h"

#include <QRegularExpression>

namespace Tallowin::Test {

TSQLiteSyntaxError ClassifySQLiteSyntaxError(const QString &message)
{
    // The quoted token may itself hold quotes and colons, so each pattern is anchored at the
    // message's fixed end rather than at the first closing quote.
    static const QRegularExpression near(QStringLiteral("near \"(.*)\": syntax error$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression unrecognized(QStringLiteral("unrecognized token: \"(.*)\"$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression incomplete(QStringLiteral("incomplete input$"));

    const QString text = message.trimmed();
    if (const auto m = near.match(text); m.hasMatch())
        return {TSQLiteSyntaxErrorKind::NearToken, m.captured(1)};
    if (const auto m = unrecognized.match(text); m.hasMatch())
        return {TSQLiteSyntaxErrorKind::UnrecognizedToken, m.captured(1)};
    if (incomplete.match(text).hasMatch())
        return {TSQLiteSyntaxErrorKind::IncompleteInput, QString()};
    return {};
}

bool IsSQLiteSyntaxError(const QString &message)
{
    return ClassifySQLiteSyntaxError(message).Kind != TSQLiteSyntaxErrorKind::None;
}

} // namespace Tallowin::Test
