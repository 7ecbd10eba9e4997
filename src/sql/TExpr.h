// Expressions and named window definitions of the statement model.
#pragma once

#include "sql/TSQLBase.h"

namespace Tallowin {

/// An expression: its items (tokens and nested nodes) in written order, or a raw text kept
/// when the text did not parse. Owns its items; owned by the node that holds it.
class TExpr : public TSQLList
{
public:
    const QString &RawText() const { return FRawText; }
    void SetRawText(const QString &value) { FRawText = value; }

    /// Replaces the content by the parse of the text as the one result column of a SELECT;
    /// a text that does not parse (or no registered parser) is kept as the raw text.
    void SetText(const QString &text);

protected:
    /// The raw text when there is one; otherwise the items, after nested expressions have
    /// been flattened into this one for good.
    QString GetText() const override;

private:
    void Flatten() const;

    QString FRawText;
};

/// An owning list of expressions (GROUP BY terms, a VALUES row, SET values).
using TExprList = TSQLNodeList<TExpr>;

/// A named window definition; its items are the definition's tokens. The owner writes the name.
class TWindowDefn : public TSQLList
{
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }

private:
    QString FName;
};

} // namespace Tallowin
