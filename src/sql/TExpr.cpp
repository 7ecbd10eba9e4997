#include "sql/TExpr.h"

#include "sql/ISQLFragmentParser.h"
#include "sql/TSelectStmt.h"

namespace Tallowin {

namespace {

void FlattenItems(TSQLBaseItemList &items)
{
    for (qsizetype i = items.Count() - 1; i >= 0; --i) {
        auto *nested = dynamic_cast<TExpr *>(items.At(i));
        if (!nested)
            continue;
        std::unique_ptr<TSQLBase> owned = items.Take(i);
        TSQLBaseItemList &inner = nested->Items();
        FlattenItems(inner);
        for (qsizetype k = 0; !inner.IsEmpty(); ++k)
            items.Insert(i + k, inner.Take(0));
        // the emptied expression is freed when owned goes out of scope
    }
}

} // namespace

void TExpr::SetText(const QString &text)
{
    FItems.Clear();
    FRawText.clear();
    if (text.trimmed().isEmpty())
        return;
    TSQLStmtList statements;
    const std::shared_ptr<const ISQLFragmentParser> parser = SQLFragmentParser();
    if (parser && parser->ParseStatements(QStringLiteral("SELECT ") + text, statements) && statements.Count() == 1) {
        const auto *select = dynamic_cast<const TSelectStmt *>(statements.First());
        const TSelectCore *core = select ? select->SelectCore() : nullptr;
        if (core && core->Columns().Count() == 1 && core->Columns().First()->Expr()) {
            TSQLBaseItemList &source = core->Columns().First()->Expr()->Items();
            while (!source.IsEmpty())
                FItems.Add(source.Take(0));
            return;
        }
    }
    FRawText = text;
}

QString TExpr::GetText() const
{
    if (!FRawText.isEmpty())
        return FRawText;
    Flatten();
    return FItems.Text();
}

void TExpr::Flatten() const
{
    FlattenItems(FItems);
}

} // namespace Tallowin
