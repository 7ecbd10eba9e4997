// A grammar-based generator of SELECT statements for the differential test of the grammar
// parser against SQLite and for the parse benchmark: deterministic for a seed.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Tallowin::Test {

/// One generated statement and the group it belongs to: "valid" for statements both parsers must
/// accept, "error" for ones both must reject, or the name of a known difference between the two.
struct TCorpusStatement
{
    QString SQL;
    QString Group;
};

/// The schema the generated statements refer to (tables t1 to t3, index i1, view v1).
QStringList SelectCorpusSchema();

/// The corpus: at least validCount valid statements drawn from the grammar with the seed, then
/// the fixed error and difference cases.
std::vector<TCorpusStatement> GenerateSelectCorpus(int validCount, unsigned seed = 20240611u);

/// count statements "SELECT <expression> FROM t1" whose expressions mix every operator of every
/// binding level, prefix and postfix forms, BETWEEN, LIKE with ESCAPE, IN and nested calls; most
/// are valid, some are not (an empty IN list after NOT, say): SQLite is the judge of each.
QStringList GenerateOperatorCorpus(int count, unsigned seed = 20261217u);

} // namespace Tallowin::Test
