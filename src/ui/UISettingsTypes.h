// Enumerations of the user-interface settings that views and the settings object share.
#pragma once

#include <QObject>

namespace Tallowin {

namespace UITypes {
Q_NAMESPACE

/// How the SQL tab shows results: in a grid, as text, or as text with one field per line.
enum class TShowResults { srGrid, srText, srTextRecords };
Q_ENUM_NS(TShowResults)

/// Horizontal alignment of grid cells.
enum class TQeltHorzAlignment { taLeftJustify, taRightJustify, taCenter, taDefault };
Q_ENUM_NS(TQeltHorzAlignment)

/// Vertical alignment of grid cells.
enum class TQeltVertAlignment { taTopJustify, taBottomJustify, taVCenter, taVDefault };
Q_ENUM_NS(TQeltVertAlignment)

} // namespace UITypes

using UITypes::TQeltHorzAlignment;
using UITypes::TQeltVertAlignment;
using UITypes::TShowResults;

} // namespace Tallowin
