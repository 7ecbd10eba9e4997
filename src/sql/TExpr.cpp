#include "sql/TExpr.h"

#include "sql/ISQLFragmentParser.h"
#include "sql/TSelectStmt.h"

#include <vector>

namespace Tallowin {

namespace {

// Moves the items of nested expressions into the list in written order, in one pass over all
// items whatever the depth (an explicit stack, no recursion).
void FlattenItems(TSQLBaseItemList &items)
{
    using TItems = TSQLBaseItemList::TItems;
    struct TLevel
    {
        TItems Items;
        std::size_t Next = 0;
    };
    TItems flat;
    std::vector<TLevel> levels;
    levels.push_back({items.TakeAll(), 0});
    while (!levels.empty()) {
        TLevel &level = levels.back();
        if (level.Next == level.Items.size()) {
            levels.pop_back();
            continue;
        }
        std::unique_ptr<TSQLBase> item = std::move(level.Items[level.Next++]);
        auto *nested = dynamic_cast<TExpr *>(item.get());
        if (!nested || !nested->RawText().isEmpty()) {
            flat.push_back(std::move(item));
            continue;
        }
        // the emptied expression is freed here; its items go on at the next level
        TItems inner = nested->Items().TakeAll();
        item.reset();
        levels.push_back({std::move(inner), 0});
    }
    items.Assign(std::move(flat));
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
            FItems.Assign(core->Columns().First()->Expr()->Items().TakeAll());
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
