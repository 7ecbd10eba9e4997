// Index definitions of a dataset: the options of an index and one definition per index.
#pragma once

#include <QFlags>
#include <QString>

#include <vector>

namespace Tallowin {

enum class TIndexOption : unsigned {
    ixPrimary = 1u << 0,
    ixUnique = 1u << 1,
    ixDescending = 1u << 2,
    ixCaseInsensitive = 1u << 3,
    ixExpression = 1u << 4,
    ixNonMaintained = 1u << 5,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

/// One index definition: name, the ";"-joined column names and the options; the columns that
/// compare ignoring case and those that sort descending are ";"-joined lists of their own.
struct TIndexDefinition
{
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString CaseInsFields;
    QString DescFields;
};
using TIndexDefinitions = std::vector<TIndexDefinition>;

} // namespace Tallowin
