// What may follow the caret in a statement being typed: the rule table over the classified
// tokens before the caret, and the texts of the keyword, command and type items.
#pragma once

#include "sql/TSQLParser.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <span>
#include <vector>

namespace Tallowin {

/// The number of token kinds.
inline constexpr int SQLTokenTypeCount = static_cast<int>(TSQLTokenType::stStored) + 1;

/// A set of token kinds.
using TSQLTokenTypes = std::bitset<SQLTokenTypeCount>;

/// One rule: it matches when the statement's first token has FirstToken, the last token lies in
/// Section and the last tokens have the kinds of Sequence; `stUnknown` means no condition.
struct TCompletionRule
{
    TSQLTokenType FirstToken;
    TSQLTokenType Section;
    std::vector<TSQLTokenType> Sequence;
    std::vector<TSQLTokenType> Allowed;
};

/// The rules in evaluation order.
std::span<const TCompletionRule> CompletionRules();

/// The kinds that start a statement, offered when nothing stands before the caret.
TSQLTokenTypes StatementStarterKinds();

/// One classified token as the rules read it.
struct TSQLTokenItem
{
    TSQLTokenType FSQLToken = TSQLTokenType::stUnknown;
    TSQLTokenType FSection = TSQLTokenType::stUnknown;
    QString FValue;
};

using TSQLTokenItemArray = std::vector<TSQLTokenItem>;

/// The allowed kinds after the tokens: the starters without tokens, else the first matching
/// rule's kinds, else every kind.
TSQLTokenTypes AnalyzeCompletionContext(const TSQLTokenItemArray &tokens);

/// The kind's name without its "st" prefix ("TableName").
QString SQLTokenTypeName(TSQLTokenType kind);

/// The item texts of a keyword kind (empty for any other kind).
QStringList KeywordTexts(TSQLTokenType kind);

/// The item texts of a command kind (empty for any other kind).
QStringList CommandTexts(TSQLTokenType kind);

/// The type names offered for FieldType.
const QStringList &FieldTypeNames();

} // namespace Tallowin
