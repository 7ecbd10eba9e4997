/*
 * Runs the statement parser over one SQL text and condenses its findings into a few flags. Each
 * early return leaves the remaining flags at their defaults, so callers should test Successful and
 * IsSelect before trusting the others.
 */
#include "datasets/KeysetSelectShape.h"

#include "sql/ISQLiteParser.h"
#include "sql/TSQLiteParser.h"
#include "sql/TSelectStmt.h"

#include <exception>

namespace Tallowin {

TKeysetSelectShape AnalyseKeysetSelectShape(const QString &sql)
{
    TKeysetSelectShape shape;
    std::shared_ptr<ISQLiteParser> parser;
    try {
        parser = TSQLiteParser::GetParser(sql);
    } catch (const std::exception &) {
        return shape; // a text the analysis cannot take is not eligible
    }
    if (!parser || !parser->GetSuccessful())
        return shape;
    // Stays true even when the main statement turns out not to be a SELECT.
    shape.Successful = true;
    shape.SimpleSelect = parser->IsSimpleSelect();
    const auto *select = dynamic_cast<const TSelectStmt *>(parser->GetMainStmt());
    shape.IsSelect = select != nullptr;
    if (select == nullptr)
        return shape;
    shape.Compound = !select->CompoundSelectCores().IsEmpty();
    const TSelectCore *core = select->SelectCore();
    // A missing core or FROM source counts as no join.
    shape.Joins = core != nullptr && core->JoinSource() != nullptr && !core->JoinSource()->Joins().IsEmpty();
    shape.Limit = select->Limit().trimmed();
    shape.HasOrderBy = !select->OrderingTerms().IsEmpty();
    return shape;
}

} // namespace Tallowin
