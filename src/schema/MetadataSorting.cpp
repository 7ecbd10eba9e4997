#include "schema/MetadataSorting.h"

#include "schema/TMetadataBaseItem.h"
#include "sql/SQLQuoting.h"

#include <algorithm>
#include <unordered_map>

namespace Tallowin {

namespace {

char16_t FoldAsciiCase(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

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
    if (count == 0)
        return true;
    const qsizetype maxPasses = 2 * count;
    qsizetype passes = 0;
    while (passes < maxPasses) {
        ++passes;
        int moves = 0;
        for (qsizetype i = 0; i < count; ++i)
            for (qsizetype j = i + 1; j < count; ++j)
                if (dependsOn(items[std::size_t(i)], items[std::size_t(j)])) {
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

bool SortByDependencies(TQeltObjectListBase &list, const TItemCompare &compare, const TItemDependsOn &dependsOn)
{
    std::vector<QObject *> items = list.Objects();
    const bool result = SortByDependencies(items, compare, dependsOn);
    std::unordered_map<const QObject *, std::size_t> rank;
    for (std::size_t i = 0; i < items.size(); ++i)
        rank.emplace(items[i], i);
    list.Sort([&rank](const QObject *a, const QObject *b) { return rank.at(a) < rank.at(b); });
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

} // namespace

bool SortMetadataByDependencies(TQeltObjectListBase &list)
{
    return SortByDependencies(list, CompareObjects, ObjectReferences);
}

bool SortMetadataByDependencies(std::vector<QObject *> &items)
{
    return SortByDependencies(items, CompareObjects, ObjectReferences);
}

} // namespace Tallowin
