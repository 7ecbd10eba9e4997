/*
 * Orders schema items by class and name and then moves referenced items ahead of the items that
 * reference them. SortByDependencies works with a given comparison and a given dependency test,
 * which it asks about pairs of items. SortMetadataByDependencies reaches the same order for
 * TMetadataBaseItem objects by reading names and references up front, into sort keys and a
 * TReferencePasses, and falls back to the general version when an object occurs twice. The
 * overloads for a list sort a copy of its pointers and hand the resulting order back through
 * ApplyOrder.
 */
#include "schema/MetadataSorting.h"

#include "schema/TMetadataBaseItem.h"
#include "sql/SQLQuoting.h"

#include <algorithm>
#include <unordered_map>

namespace Tallowin {

namespace {

// Only a-z is folded, so é and É stay different, as in SQLite's own comparison of names.
char16_t FoldAsciiCase(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Compares UTF-16 code units after folding, independent of the locale; when one name is a prefix
// of the other, the shorter comes first. Folding to upper case puts the underscore (95) after the
// letters (65 to 90), so ab sorts before a_b.
int CompareIgnoringAsciiCase(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAsciiCase(a.at(i).unicode());
        const char16_t y = FoldAsciiCase(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const TMetadataBaseItem *AsItem(const QObject *object)
{
    return qobject_cast<const TMetadataBaseItem *>(object);
}

} // namespace

int CompareMetadataItems(const TMetadataBaseItem *a, const TMetadataBaseItem *b)
{
    if (a->metaObject() == b->metaObject())
        return CompareIgnoringAsciiCase(DequoteIdentifier(a->Name()), DequoteIdentifier(b->Name()));
    return a->SortOrder() - b->SortOrder();
}

bool SortByDependencies(std::vector<QObject *> &items, const TItemCompare &compare, const TItemDependsOn &dependsOn)
{
    std::stable_sort(items.begin(), items.end(),
                     [&compare](const QObject *a, const QObject *b) { return compare(a, b) < 0; });
    const qsizetype count = qsizetype(items.size());
    // The limit is what ends the loop on a cycle, where every pass finds a move again. For two
    // items that depend on each other it is 4: four passes swap them and the result is false. For
    // a view sorted before its table, pass 1 moves the table, pass 2 finds nothing, and 2 < 4
    // gives true.
    const qsizetype maxPasses = 2 * count;
    qsizetype passes = 0;
    while (passes < maxPasses) {
        ++passes;
        int moves = 0;
        for (qsizetype i = 0; i < count; ++i)
            for (qsizetype j = i + 1; j < count; ++j)
                if (dependsOn(items[std::size_t(i)], items[std::size_t(j)])) {
                    // The former item at i slides to i + 1, and the inner loop goes on at j + 1,
                    // now testing the item just placed at i. What that item needs from places i +
                    // 1 to j is left to the next pass.
                    QObject *moved = items[std::size_t(j)];
                    items.erase(items.begin() + j);
                    items.insert(items.begin() + i, moved);
                    ++moves;
                }
        if (moves == 0)
            break;
    }
    return passes < maxPasses;
}

namespace {

// Puts the list's items into the order of items (the same objects), without notifications.
void ApplyOrder(TQeltObjectListBase &list, const std::vector<QObject *> &items)
{
    // A repeated object keeps its first rank, because emplace does not overwrite. An object of the
    // list that is not in items would make at() throw.
    std::unordered_map<const QObject *, std::size_t> rank;
    for (std::size_t i = 0; i < items.size(); ++i)
        rank.emplace(items[i], i);
    list.Sort([&rank](const QObject *a, const QObject *b) { return rank.at(a) < rank.at(b); });
}

} // namespace

bool SortByDependencies(TQeltObjectListBase &list, const TItemCompare &compare, const TItemDependsOn &dependsOn)
{
    std::vector<QObject *> items = list.Objects();
    const bool result = SortByDependencies(items, compare, dependsOn);
    ApplyOrder(list, items);
    return result;
}

namespace {

int CompareObjects(const QObject *a, const QObject *b)
{
    return CompareMetadataItems(AsItem(a), AsItem(b));
}

bool ObjectReferences(const QObject *a, const QObject *b)
{
    return ItemReferences(AsItem(a), AsItem(b));
}

// What CompareMetadataItems reads of an item, taken once before the sort.
struct TSortKey
{
    const QMetaObject *Class = nullptr;
    int SortOrder = 0;
    QString Name;
};

// The same passes as SortByDependencies, with the references of every item read once: an item
// without references is passed over at once, and the next later item that the item at i
// references is found through the positions of its references instead of by asking every
// later item. Items are numbered by their place after the first sort; Position maps a number
// to the item's current place and moves keep it up to date.
class TReferencePasses
{
public:
    explicit TReferencePasses(std::vector<QObject *> &items) : FItems(items), FOriginals(items)
    {
        const std::size_t count = items.size();
        std::unordered_map<const QObject *, std::size_t> numbers;
        numbers.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            numbers.emplace(items[i], i);
        // A repeated pointer enters the map once, so the map ends up smaller than the list.
        FUsable = numbers.size() == count;
        FOrder.resize(count);
        FPosition.resize(count);
        FReferences.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            FOrder[i] = i;
            FPosition[i] = i;
            const TMetadataBaseItem *item = AsItem(items[i]);
            if (!item)
                continue;
            // References to objects outside the list are dropped, and so are references of an item
            // to itself: the plain passes test an item just against later ones, so neither could
            // cause a move.
            for (const QObject *referenced : item->References()->Objects()) {
                const auto found = numbers.find(referenced);
                if (found != numbers.end() && found->second != i)
                    FReferences[i].push_back(found->second);
            }
        }
    }

    // False when an item occurs twice: the numbering cannot tell the two places apart.
    bool Usable() const { return FUsable; }

    bool Run()
    {
        const std::size_t count = FOrder.size();
        const std::size_t maxPasses = 2 * count;
        std::size_t passes = 0;
        while (passes < maxPasses) {
            ++passes;
            if (!RunPass())
                break;
        }
        // The passes moved numbers only. The pointers are written back from the untouched copy,
        // since FItems is overwritten along the way.
        for (std::size_t i = 0; i < count; ++i)
            FItems[i] = FOriginals[FOrder[i]];
        return passes < maxPasses;
    }

private:
    // The nearest place at or after from holding an item that number references; count if none.
    std::size_t NextReferenced(std::size_t number, std::size_t from) const
    {
        std::size_t nearest = FOrder.size();
        for (const std::size_t referenced : FReferences[number]) {
            const std::size_t place = FPosition[referenced];
            if (place >= from && place < nearest)
                nearest = place;
        }
        return nearest;
    }

    // One pass; whether it moved anything.
    bool RunPass()
    {
        const std::size_t count = FOrder.size();
        bool moved = false;
        for (std::size_t i = 0; i < count; ++i) {
            // j keeps growing after a move, as in the plain loop. With places A B C where A
            // references C, C goes to place 0, A and B shift to 1 and 2, and j becomes 3, which
            // ends the search for i = 0 even if C references A.
            std::size_t j = i + 1;
            while (!FReferences[FOrder[i]].empty()) {
                j = NextReferenced(FOrder[i], j);
                if (j >= count)
                    break;
                const std::size_t number = FOrder[j];
                std::move_backward(FOrder.begin() + std::ptrdiff_t(i), FOrder.begin() + std::ptrdiff_t(j),
                                   FOrder.begin() + std::ptrdiff_t(j) + 1);
                FOrder[i] = number;
                // Places outside i to j kept their items, so this range is enough to keep
                // FPosition the inverse of FOrder.
                for (std::size_t k = i; k <= j; ++k)
                    FPosition[FOrder[k]] = k;
                moved = true;
                ++j;
            }
        }
        return moved;
    }

    // The caller's vector, which must outlive this object; Run writes the result into it.
    std::vector<QObject *> &FItems;
    std::vector<QObject *> FOriginals;
    std::vector<std::size_t> FOrder;
    std::vector<std::size_t> FPosition;
    std::vector<std::vector<std::size_t>> FReferences;
    bool FUsable = true;
};

} // namespace

bool SortMetadataByDependencies(std::vector<QObject *> &items)
{
    // Sized once and not grown afterwards, because keyOf holds pointers into it.
    std::vector<TSortKey> keys(items.size());
    std::unordered_map<const QObject *, const TSortKey *> keyOf;
    keyOf.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TMetadataBaseItem *item = AsItem(items[i]);
        keys[i] = TSortKey{item->metaObject(), item->SortOrder(), DequoteIdentifier(item->Name())};
        keyOf.emplace(items[i], &keys[i]);
    }
    std::stable_sort(items.begin(), items.end(), [&keyOf](const QObject *a, const QObject *b) {
        const TSortKey &x = *keyOf.at(a);
        const TSortKey &y = *keyOf.at(b);
        if (x.Class == y.Class)
            return CompareIgnoringAsciiCase(x.Name, y.Name) < 0;
        return x.SortOrder < y.SortOrder;
    });
    // The plain passes return false here too, as 0 passes are not fewer than a limit of 0.
    if (items.empty())
        return false;
    TReferencePasses passes(items);
    if (!passes.Usable())
        return SortByDependencies(items, CompareObjects, ObjectReferences);
    return passes.Run();
}

bool SortMetadataByDependencies(TQeltObjectListBase &list)
{
    std::vector<QObject *> items = list.Objects();
    const bool result = SortMetadataByDependencies(items);
    ApplyOrder(list, items);
    return result;
}

} // namespace Tallowin
