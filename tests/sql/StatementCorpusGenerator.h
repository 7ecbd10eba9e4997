// A grammar-based generator of statements of every kind (data-changing, engine-control and schema
// statements, with the generated queries as their sub-queries) for the differential test of the
// grammar parser against SQLite: deterministic for a seed.
#pragma once

#include "SelectCorpusGenerator.h"

namespace Tallowin::Test {

/// The schema the generated statements refer to (the query corpus's tables, index and view, and
/// a parent table u with a key).
QStringList StatementCorpusSchema();

/// The corpus: validCount statements drawn from the grammar with the seed (group "valid"), then
/// the fixed error cases ("error") and the cases of each known difference (named by the rule).
std::vector<TCorpusStatement> GenerateStatementCorpus(int validCount, unsigned seed = 20241216u);

} // namespace Tallowin::Test
