/*
 * Turns leaf items, item lists and statement lists into SQL text. An item list renders each item
 * through the virtual Text, so a nested node comes back as one finished piece, and then chooses
 * the separators by comparing neighbouring pieces. Keyword and function case are read while
 * rendering, so a style change shows in the next text of the same tree.
 */
#include "sql/TSQLBase.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

#include <QStringList>

namespace Tallowin {

namespace {

// Joins rendered item texts. Without wrapping every AND and OR follows a blank; with wrapping
// they start a new line indented by two blanks, except the AND that belongs to a BETWEEN.
QString JoinItemTexts(const QStringList &texts, bool wrap)
{
    QString result;
    // Set by BETWEEN and cleared by the next AND: with wrapping, a BETWEEN 1 AND 2 AND b breaks
    // only before the second AND.
    bool between = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &next = texts.at(i);
        if (i > 0) {
            const QString &current = texts.at(i - 1);
            if (SQLWriter::SameAsciiText(next, QLatin1StringView("BETWEEN")))
                between = true;
            if (SQLWriter::SameAsciiText(next, QLatin1StringView("AND"))) {
                if (between || !wrap) {
                    result += u' ';
                    between = false;
                } else {
                    result += QStringLiteral("\r\n  ");
                }
            } else if (SQLWriter::SameAsciiText(next, QLatin1StringView("OR"))) {
                result += wrap ? QStringLiteral("\r\n  ") : QStringLiteral(" ");
            } else if (current == u"(" || current == u"." || next == u")" || next == u"," || next == u".") {
                // no separator
            } else {
                // An opening parenthesis gets its blank here too: the items count, (, x and ) give
                // count (x).
                result += u' ';
            }
        }
        result += next;
    }
    return result;
}

} // namespace

QString TSQLItem::GetText() const
{
    switch (FSQLToken) {
    case TSQLItemToken::stKeyword:
        return TSQLBuilder::GetAsKeyword(FValue);
    case TSQLItemToken::stCollateOption:
    case TSQLItemToken::stIdentifier:
        return TSQLBuilder::GetAsIdentifier(FValue);
    case TSQLItemToken::stFunction:
        return TSQLBuilder::GetAsFunction(FValue);
    default:
        return FValue;
    }
}

QString TSQLBaseItemList::Text() const
{
    QStringList texts;
    texts.reserve(Count());
    for (const auto &item : *this)
        texts.append(item->Text());
    const QString flat = JoinItemTexts(texts, false);
    // The one-line form is measured: 59 characters stay as they are, while 60 are joined again
    // from the same texts, so no item is rendered twice.
    if (flat.size() >= 60)
        return JoinItemTexts(texts, true);
    return flat;
}

TSQLItem *TSQLList::Add(TSQLItemToken sqlToken, const QString &value)
{
    // The list owns the item, so the returned pointer is valid only while the item exists.
    return FItems.Add(std::make_unique<TSQLItem>(sqlToken, value));
}

QString TSQLList::GetText() const
{
    return FItems.Text();
}

QString TSQLStmtList::Text() const
{
    QString result;
    for (const auto &stmt : *this)
        result += stmt->Text() + QStringLiteral(";\r\n");
    return result;
}

} // namespace Tallowin
