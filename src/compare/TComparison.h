// What a comparison of two databases, or of one named object of each, found: one entry per
// schema object with a verdict on its structure and one on its rows, the structural differences
// and the row counts of a data comparison. Filled by the schema comparison and the compare view
// model; read by the migration script, the report and the view model's lists.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace Tallowin {

enum class TCompareObjectKind { cokTable, cokView, cokVirtualTable, cokTrigger };
enum class TComparePresence { cpBoth, cpLeftOnly, cpRightOnly };
enum class TCompareVerdict { cvNotCompared, cvSame, cvDiffers };
/// dkAdded: the item exists on the left only; dkRemoved: on the right only; dkChanged: on both
/// with different definitions.
enum class TDifferenceKind { dkAdded, dkRemoved, dkChanged };
enum class TDifferenceCategory { dcColumn, dcIndex, dcConstraint, dcTableOption, dcDefinition };

/// One structural difference; read-only after construction.
class TObjectDifference
{
public:
    TObjectDifference(TDifferenceKind kind, TDifferenceCategory category, const QString &name, const QString &leftText,
                      const QString &rightText);

    TDifferenceKind Kind() const { return FKind; }
    TDifferenceCategory Category() const { return FCategory; }
    /// The item's name within its category, or the object's display name for dcDefinition.
    const QString &Name() const { return FName; }
    /// The item's definition on each side; empty where it does not exist.
    const QString &LeftText() const { return FLeftText; }
    const QString &RightText() const { return FRightText; }

private:
    TDifferenceKind FKind;
    TDifferenceCategory FCategory;
    QString FName;
    QString FLeftText;
    QString FRightText;
};

/// One object pair. Owns its differences.
class TComparedObject
{
public:
    TComparedObject(TCompareObjectKind kind, const QString &leftName, const QString &rightName);

    TCompareObjectKind Kind() const { return FKind; }
    /// The name on each side; empty where the object does not exist.
    const QString &LeftName() const { return FLeftName; }
    const QString &RightName() const { return FRightName; }

    TComparePresence Presence() const { return FPresence; }
    void SetPresence(TComparePresence value) { FPresence = value; }
    TCompareVerdict Structure() const { return FStructure; }
    void SetStructure(TCompareVerdict value) { FStructure = value; }
    TCompareVerdict Data() const { return FData; }
    void SetData(TCompareVerdict value) { FData = value; }
    const QString &Note() const { return FNote; }
    void SetNote(const QString &value) { FNote = value; }

    const std::vector<std::unique_ptr<TObjectDifference>> &Differences() const { return FDifferences; }
    TObjectDifference &AddDifference(TDifferenceKind kind, TDifferenceCategory category, const QString &name,
                                     const QString &leftText, const QString &rightText);

    qint32 OnlyInLeftRows() const { return FOnlyInLeftRows; }
    void SetOnlyInLeftRows(qint32 value) { FOnlyInLeftRows = value; }
    qint32 OnlyInRightRows() const { return FOnlyInRightRows; }
    void SetOnlyInRightRows(qint32 value) { FOnlyInRightRows = value; }
    qint32 DifferentRows() const { return FDifferentRows; }
    void SetDifferentRows(qint32 value) { FDifferentRows = value; }
    bool RowsUnreadable() const { return FRowsUnreadable; }
    void SetRowsUnreadable(bool value) { FRowsUnreadable = value; }

    /// The one name when only one is set or both are equal ignoring case, else "left / right".
    QString DisplayName() const;
    /// One-sided, a verdict that differs, unreadable rows, or never compared at all.
    bool Differs() const;

private:
    TCompareObjectKind FKind;
    QString FLeftName;
    QString FRightName;
    TComparePresence FPresence = TComparePresence::cpBoth;
    TCompareVerdict FStructure = TCompareVerdict::cvNotCompared;
    TCompareVerdict FData = TCompareVerdict::cvNotCompared;
    QString FNote;
    std::vector<std::unique_ptr<TObjectDifference>> FDifferences;
    qint32 FOnlyInLeftRows = 0;
    qint32 FOnlyInRightRows = 0;
    qint32 FDifferentRows = 0;
    bool FRowsUnreadable = false;
};

/// One side of a comparison: the open database and, for one object, its name.
class TCompareSide
{
public:
    QString Alias;
    QString FileName;
    /// Empty for the whole database.
    QString ObjectName;

    void Assign(const TCompareSide &source);
    void Clear();
    bool IsWholeDatabase() const { return ObjectName.isEmpty(); }
};

/// The result of a comparison. Owns both sides and the objects.
class TComparison
{
public:
    TComparison();

    TCompareSide &Left() const { return *FLeft; }
    TCompareSide &Right() const { return *FRight; }
    const std::vector<std::unique_ptr<TComparedObject>> &Objects() const { return FObjects; }

    bool Compared() const { return FCompared; }
    void SetCompared(bool value) { FCompared = value; }
    bool Cancelled() const { return FCancelled; }
    void SetCancelled(bool value) { FCancelled = value; }

    /// A new object with presence cpBoth and no verdicts, appended.
    TComparedObject &Add(TCompareObjectKind kind, const QString &leftName, const QString &rightName);
    /// The first object whose left name equals leftName ignoring case; right-only objects have
    /// no left name and are never found.
    TComparedObject *Find(const QString &leftName) const;
    /// Frees every object and resets Compared and Cancelled; the sides stay.
    void Clear();

    int TotalCount() const { return static_cast<int>(FObjects.size()); }
    /// One-sided objects and those with a differing verdict.
    int DifferingCount() const;
    /// Objects that do not differ.
    int IdenticalCount() const;
    /// Objects on both sides without any verdict.
    int NotComparedCount() const;
    int UnreadableCount() const;

private:
    std::unique_ptr<TCompareSide> FLeft;
    std::unique_ptr<TCompareSide> FRight;
    std::vector<std::unique_ptr<TComparedObject>> FObjects;
    bool FCompared = false;
    bool FCancelled = false;
};

} // namespace Tallowin
