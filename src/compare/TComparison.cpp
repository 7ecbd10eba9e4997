/*
 * Holds the outcome of a comparison as a tree: a TComparison owns its two sides and its objects,
 * and each object owns its structural differences. Add and AddDifference create an entry and hand
 * back a reference, through which the caller fills in verdicts and counts. The counting methods go
 * through the objects anew on each call, so they follow later changes.
 */
#include "compare/TComparison.h"

#include <algorithm>

namespace Tallowin {

TObjectDifference::TObjectDifference(TDifferenceKind kind, TDifferenceCategory category, const QString &name,
                                     const QString &leftText, const QString &rightText)
    : FKind(kind), FCategory(category), FName(name), FLeftText(leftText), FRightText(rightText)
{}

TComparedObject::TComparedObject(TCompareObjectKind kind, const QString &leftName, const QString &rightName)
    : FKind(kind), FLeftName(leftName), FRightName(rightName)
{}

TObjectDifference &TComparedObject::AddDifference(TDifferenceKind kind, TDifferenceCategory category,
                                                  const QString &name, const QString &leftText,
                                                  const QString &rightText)
{
    // The vector holds pointers, so the returned reference stays valid when later additions make
    // it grow.
    FDifferences.push_back(std::make_unique<TObjectDifference>(kind, category, name, leftText, rightText));
    return *FDifferences.back();
}

QString TComparedObject::DisplayName() const
{
    if (FRightName.isEmpty())
        return FLeftName;
    if (FLeftName.isEmpty())
        return FRightName;
    // "Orders" and "orders" give "Orders", the left spelling; "Orders" and "Sales" give "Orders /
    // Sales".
    if (FLeftName.compare(FRightName, Qt::CaseInsensitive) != 0)
        return FLeftName + QStringLiteral(" / ") + FRightName;
    return FLeftName;
}

bool TComparedObject::Differs() const
{
    // The last term makes an object without any verdict count as differing, so that it cannot pass
    // for identical. One verdict of cvSame is enough to avoid that.
    return FPresence != TComparePresence::cpBoth || FStructure == TCompareVerdict::cvDiffers ||
           FData == TCompareVerdict::cvDiffers || FRowsUnreadable ||
           (FStructure == TCompareVerdict::cvNotCompared && FData == TCompareVerdict::cvNotCompared);
}

void TCompareSide::Assign(const TCompareSide &source)
{
    Alias = source.Alias;
    FileName = source.FileName;
    ObjectName = source.ObjectName;
}

void TCompareSide::Clear()
{
    Alias.clear();
    FileName.clear();
    ObjectName.clear();
}

TComparison::TComparison() : FLeft(std::make_unique<TCompareSide>()), FRight(std::make_unique<TCompareSide>()) {}

TComparedObject &TComparison::Add(TCompareObjectKind kind, const QString &leftName, const QString &rightName)
{
    FObjects.push_back(std::make_unique<TComparedObject>(kind, leftName, rightName));
    return *FObjects.back();
}

TComparedObject *TComparison::Find(const QString &leftName) const
{
    for (const auto &object : FObjects)
        if (!object->LeftName().isEmpty() && object->LeftName().compare(leftName, Qt::CaseInsensitive) == 0)
            return object.get();
    return nullptr;
}

void TComparison::Clear()
{
    // References obtained from Add or Find are invalid after this.
    FObjects.clear();
    FCompared = false;
    FCancelled = false;
}

namespace {

template <typename Predicate>
int CountObjects(const std::vector<std::unique_ptr<TComparedObject>> &objects, Predicate predicate)
{
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(), [&](const auto &object) { return predicate(*object); }));
}

} // namespace

int TComparison::DifferingCount() const
{
    // Leaves out unreadable rows, which Differs includes. An object on both sides with the same
    // structure and unreadable rows is thus neither differing, identical nor not compared, and
    // shows up in UnreadableCount alone.
    return CountObjects(FObjects, [](const TComparedObject &object) {
        return object.Presence() != TComparePresence::cpBoth || object.Structure() == TCompareVerdict::cvDiffers ||
               object.Data() == TCompareVerdict::cvDiffers;
    });
}

int TComparison::IdenticalCount() const
{
    return CountObjects(FObjects, [](const TComparedObject &object) { return !object.Differs(); });
}

int TComparison::NotComparedCount() const
{
    return CountObjects(FObjects, [](const TComparedObject &object) {
        return object.Presence() == TComparePresence::cpBoth && object.Structure() == TCompareVerdict::cvNotCompared &&
               object.Data() == TCompareVerdict::cvNotCompared;
    });
}

int TComparison::UnreadableCount() const
{
    return CountObjects(FObjects, [](const TComparedObject &object) { return object.RowsUnreadable(); });
}

} // namespace Tallowin
