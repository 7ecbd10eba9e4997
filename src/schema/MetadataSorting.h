// Orders schema items for creation scripts: by kind and name, then every item after the items
// it references.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace Tallowin {

class TMetadataBaseItem;
class TQeltObjectListBase;

/// Items of exactly the same class by their unquoted names (A-Z case ignored); otherwise a's
/// SortOrder minus b's.
int CompareMetadataItems(const TMetadataBaseItem *a, const TMetadataBaseItem *b);

using TItemCompare = std::function<int(const QObject *a, const QObject *b)>;
/// Whether a depends on b, so that b must come first.
using TItemDependsOn = std::function<bool(const QObject *a, const QObject *b)>;

/// Sorts by compare (stable), then runs passes: in a pass, for each position i from the first
/// and each later position j in turn, when the item at i depends on the item at j, the item at
/// j moves to i. Passes repeat until one makes no move or 2 x Count passes have run. True when
/// fewer passes ran; false for an empty list and on a reference cycle, the items then in the
/// order of the last pass.
bool SortByDependencies(std::vector<QObject *> &items, const TItemCompare &compare, const TItemDependsOn &dependsOn);
/// The same over a list's items; the list reports nothing.
bool SortByDependencies(TQeltObjectListBase &list, const TItemCompare &compare, const TItemDependsOn &dependsOn);

/// SortByDependencies with CompareMetadataItems and ItemReferences: referenced tables and views
/// come before the items that reference them. The list holds TMetadataBaseItem objects. Gives
/// the same order and result as those passes, reading every item's references only once.
bool SortMetadataByDependencies(TQeltObjectListBase &list);
bool SortMetadataByDependencies(std::vector<QObject *> &items);

} // namespace Tallowin
