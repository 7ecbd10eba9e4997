/*
 * Keeps a table's indexes in step with its columns. The table observes the three lists it owns; a
 * reported item has its owner set or cleared, and the change is announced on the table. An added
 * column also gets a rename handler that leads back to the table, and a column that leaves has its
 * name taken out of the index columns. Rename and deletion listeners are called before the indexes
 * are touched, so they still see the old index columns.
 */
#include "schema/TBaseTableInfo.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"

namespace Tallowin {

TBaseTableInfo::TBaseTableInfo(QObject *parent)
    : TMetadataBaseItem(parent), FFields(std::make_unique<TBaseFieldInfoList>()),
      FIndexes(std::make_unique<TBaseIndexInfoList>()), FTriggers(std::make_unique<TBaseTriggerInfoList>())
{
    FFields->AddObserver(this, &TBaseTableInfo::FieldsChanged);
    FIndexes->AddObserver(this, &TBaseTableInfo::IndexesChanged);
    FTriggers->AddObserver(this, &TBaseTableInfo::TriggersChanged);
}

TBaseTableInfo::~TBaseTableInfo()
{
    // The lists are destroyed after this body, FIndexes before FFields, so a column removal
    // reported that late would run HandleFieldDelete over an index list that is already gone.
    FFields->RemoveObserver(this, &TBaseTableInfo::FieldsChanged);
    FIndexes->RemoveObserver(this, &TBaseTableInfo::IndexesChanged);
    FTriggers->RemoveObserver(this, &TBaseTableInfo::TriggersChanged);
}

void TBaseTableInfo::SetFields(TBaseFieldInfoList *value)
{
    AssignList(*FFields, value);
}

void TBaseTableInfo::SetIndexes(TBaseIndexInfoList *value)
{
    AssignList(*FIndexes, value);
}

void TBaseTableInfo::SetTriggers(TBaseTriggerInfoList *value)
{
    AssignList(*FTriggers, value);
}

void TBaseTableInfo::Clear()
{
    TMetadataBaseItem::Clear();
    SetTableName(TIdentString());
    // Columns leave while the indexes are still filled, so HandleFieldDelete strips the index
    // columns first and FIndexes->Clear() takes what remains.
    FFields->Clear();
    FIndexes->Clear();
    FTriggers->Clear();
    SetIsSystemTable(false);
    SetIsTemporary(false);
}

TBaseFieldInfo *TBaseTableInfo::FieldByName(const QString &fieldName) const
{
    for (TBaseFieldInfo *field : *FFields)
        if (SameIdentifier(field->FieldName(), fieldName))
            return field;
    return nullptr;
}

void TBaseTableInfo::GetFieldNames(QStringList &names) const
{
    names.clear();
    for (const TBaseFieldInfo *field : *FFields)
        names.append(field->FieldName());
}

std::unique_ptr<TBaseIndexInfo> TBaseTableInfo::CreateIndexInfo() const
{
    throw ECustomException(QStringLiteral("Abstract error"));
}

std::unique_ptr<TBaseFieldInfo> TBaseTableInfo::CreateFieldInfo() const
{
    return std::make_unique<TBaseFieldInfo>();
}

std::unique_ptr<TBaseTriggerInfo> TBaseTableInfo::CreateTriggerInfo() const
{
    return std::make_unique<TBaseTriggerInfo>();
}

void TBaseTableInfo::HandleFieldRename(QObject *sender, const QString &oldName, const QString &newName)
{
    Q_UNUSED(sender);
    DoFieldRename(oldName, newName);
    // Several indexes can cover the same column, so the search goes on after a match.
    for (TBaseIndexInfo *index : *FIndexes)
        for (TBaseIndexFieldInfo *column : *index->IndexFields())
            if (SameColumnText(column->FieldName(), oldName))
                column->SetFieldName(newName);
}

void TBaseTableInfo::HandleFieldDelete(const QString &fieldName)
{
    DoFieldDelete(fieldName);
    // Both loops run downwards because a removal shifts the later positions. With columns (a, b,
    // a) and a deleted, j=2 goes, j=1 stays, j=0 goes, and b is left.
    for (int i = FIndexes->Count() - 1; i >= 0; --i) {
        TBaseIndexInfo *index = FIndexes->Items(i);
        TBaseIndexFieldInfoList *columns = index->IndexFields();
        for (int j = columns->Count() - 1; j >= 0; --j)
            if (SameColumnText(columns->Items(j)->FieldName(), fieldName))
                columns->Delete(j);
        // Tested whether or not a column matched, so an index that was already without columns is
        // removed too.
        if (columns->Count() == 0)
            FIndexes->Remove(index);
    }
}

void TBaseTableInfo::DoFieldRename(const QString &oldName, const QString &newName)
{
    // The listener gets the table as sender, not the column that raised the rename.
    if (FOnFieldRename)
        FOnFieldRename(this, oldName, newName);
}

void TBaseTableInfo::DoFieldDelete(const QString &fieldName)
{
    if (FOnFieldDelete)
        FOnFieldDelete(this, fieldName);
}

void TBaseTableInfo::FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    using enum TQeltCollectionNotification;
    FollowOwnerOf(item, action, this);
    if (auto *field = qobject_cast<TBaseFieldInfo *>(item)) {
        if (action == qnAdded) {
            // The handler captures the table, so it must not stay on a column that has left the
            // list; the removal branch resets it.
            field->SetOnRename([this](QObject *renamed, const QString &oldName, const QString &newName) {
                HandleFieldRename(renamed, oldName, newName);
            });
        } else if (action == qnRemoved || action == qnExtracted) {
            field->SetOnRename(TRenameEvent());
            HandleFieldDelete(field->FieldName());
        }
    }
    // Announced for the begin and end marks of a batch too, unlike Indexes and Triggers.
    NotifyPropertyChanged(QStringLiteral("Fields"));
}

void TBaseTableInfo::IndexesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    if (action != TQeltCollectionNotification::qnBeginUpdate && action != TQeltCollectionNotification::qnEndUpdate)
        NotifyPropertyChanged(QStringLiteral("Indexes"));
}

void TBaseTableInfo::TriggersChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    if (action != TQeltCollectionNotification::qnBeginUpdate && action != TQeltCollectionNotification::qnEndUpdate)
        NotifyPropertyChanged(QStringLiteral("Triggers"));
}

} // namespace Tallowin
