/*
 * Keeps the SQLite side of a table's design and the generated script that follows from it. The
 * four constraint lists are owned here, next to the columns, indexes and triggers kept by the base
 * class. Item changes in a constraint list arrive through one observer method, become property
 * notices, and from there reach FGeneratedSQL together with callbacks that build the script and
 * announce it. Edits grouped between BeginUpdate and EndUpdate hold the lists and the script back
 * together, so the two calls must be paired. Renaming or deleting a column is carried into the
 * constraints and triggers that name it.
 */
#include "schema/TSQLiteTableInfo.h"

#include "schema/SQLGeneration.h"
#include "schema/TStringBuilder.h"

namespace Tallowin {

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

// Works on a copy and replaces every match, keeping order and count: renaming a to c in a, b, a
// gives c, b, c. With no match the lines come back unchanged.
QStringList RenameLines(const QStringList &lines, const QString &oldName, const QString &newName)
{
    QStringList result = lines;
    for (QString &line : result)
        if (SameColumnText(line, oldName))
            line = newName;
    return result;
}

// Drops every match, so the result can be empty; HandleFieldDelete relies on that to recognise a
// foreign key with no columns left.
QStringList RemoveLines(const QStringList &lines, const QString &name)
{
    QStringList result;
    for (const QString &line : lines)
        if (!SameColumnText(line, name))
            result.append(line);
    return result;
}

TSQLiteTableInfo::TSQLiteTableInfo(QObject *parent)
    : TBaseTableInfo(parent), FPrimaryKeyColumns(std::make_unique<TSQLitePrimaryKeyFieldInfoList>()),
      FUniqueConstraints(std::make_unique<TSQLiteUniqueConstraintInfoList>()),
      FCheckConstraints(std::make_unique<TSQLiteCheckConstraintInfoList>()),
      FForeignKeys(std::make_unique<TSQLiteForeignKeyInfoList>())
{
    // These classes match what the three Create methods below return, so the base lists and the
    // factories agree on the item type.
    Fields()->SetItemClass(&TSQLiteFieldInfo::staticMetaObject);
    Indexes()->SetItemClass(&TSQLiteIndexInfo::staticMetaObject);
    Triggers()->SetItemClass(&TSQLiteTriggerInfo::staticMetaObject);
    FPrimaryKeyColumns->AddObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FUniqueConstraints->AddObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FCheckConstraints->AddObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FForeignKeys->AddObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
}

TSQLiteTableInfo::~TSQLiteTableInfo()
{
    // Must be set first: a notice raised during teardown still reaches the base class, but no
    // longer builds a script from a table that is being taken apart.
    FDestroying = true;
    FPrimaryKeyColumns->RemoveObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FUniqueConstraints->RemoveObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FCheckConstraints->RemoveObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
    FForeignKeys->RemoveObserver(this, &TSQLiteTableInfo::ConstraintListChanged);
}

// The owned list object stays in place and only its content is assigned, so the observer
// registered in the constructor stays attached. The three setters below work the same way.
void TSQLiteTableInfo::SetForeignKeys(TSQLiteForeignKeyInfoList *value)
{
    AssignList(*FForeignKeys, value);
}

void TSQLiteTableInfo::SetUniqueConstraints(TSQLiteUniqueConstraintInfoList *value)
{
    AssignList(*FUniqueConstraints, value);
}

void TSQLiteTableInfo::SetCheckConstraints(TSQLiteCheckConstraintInfoList *value)
{
    AssignList(*FCheckConstraints, value);
}

void TSQLiteTableInfo::SetPrimaryKeyColumns(TSQLitePrimaryKeyFieldInfoList *value)
{
    AssignList(*FPrimaryKeyColumns, value);
}

void TSQLiteTableInfo::BeginUpdate()
{
    // Tested before Begin, so only the outermost call opens the lists; nested calls leave them
    // alone.
    if (FGeneratedSQL.LockCount() == 0)
        ListsUpdate(true);
    FGeneratedSQL.Begin();
}

void TSQLiteTableInfo::EndUpdate()
{
    // The release of the lists is passed as a callback, not called here, because a nested
    // EndUpdate must not close lists that were opened once.
    FGeneratedSQL.End([this] { ListsUpdate(false); }, [this] { return GetTableDDLScript(*this); },
                      [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

void TSQLiteTableInfo::ListsUpdate(bool starting)
{
    TQeltObjectListBase *lists[] = {Fields(),
                                    Indexes(),
                                    Triggers(),
                                    FPrimaryKeyColumns.get(),
                                    FUniqueConstraints.get(),
                                    FCheckConstraints.get(),
                                    FForeignKeys.get()};
    for (TQeltObjectListBase *list : lists) {
        if (starting)
            list->BeginUpdate();
        else
            list->EndUpdate();
    }
}

// A PRIMARY KEY written on a column can hold neither several columns nor a COLLATE clause, so
// those cases force the table form. One plain column gives false unless the flag asks for the
// table form.
bool TSQLiteTableInfo::PrimaryKeyIsTableConstraint() const
{
    return FPrimaryKeyOnTable || FPrimaryKeyColumns->Count() > 1 ||
           (FPrimaryKeyColumns->Count() == 1 && !FPrimaryKeyColumns->Items(0)->Collate().isEmpty());
}

// The GeneratedSQL notice sent by the callbacks comes back through this method, so Announced also
// receives that name.
void TSQLiteTableInfo::NotifyPropertyChanged(const QString &propertyName)
{
    TBaseTableInfo::NotifyPropertyChanged(propertyName);
    if (!FDestroying)
        RegenerateAfter(propertyName);
}

void TSQLiteTableInfo::RegenerateAfter(const QString &propertyName)
{
    FGeneratedSQL.Announced(
        propertyName, [this] { return GetTableDDLScript(*this); },
        [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

void TSQLiteTableInfo::CopyProperties(const QObject &source)
{
    TBaseTableInfo::CopyProperties(source);
    const auto &table = SourceAs<TSQLiteTableInfo>(source);
    FPrimaryKeyOnTable = table.FPrimaryKeyOnTable;
    FOriginalName = table.FOriginalName;
    // Sent after both fields are written directly, so a script built in response sees the copied
    // values.
    NotifyPropertyChanged(QStringLiteral("PrimaryKeyOnTable"));
}

// Semicolons are added here, and an empty line separates statements: a table with one index gives
// the table, CRLF, an empty line, then the index and CRLF.
QString TSQLiteTableInfo::GetDDL() const
{
    TStringBuilder ddl;
    ddl.Append(SQL()).Append(u';').Append(CRLF);
    for (const TBaseIndexInfo *index : *Indexes())
        ddl.Append(CRLF).Append(index->SQL()).Append(u';').Append(CRLF);
    for (const TBaseTriggerInfo *trigger : *Triggers())
        ddl.Append(CRLF).Append(trigger->SQL()).Append(u';').Append(CRLF);
    return ddl.ToString();
}

void TSQLiteTableInfo::Clear()
{
    TBaseTableInfo::Clear();
    SetIsShadow(false);
    // Reset along with the key columns, since a leftover flag would keep
    // PrimaryKeyIsTableConstraint true for a table with no key.
    FPrimaryKeyOnTable = false;
    SetPrimaryKeyConflictClause(QString());
    SetPrimaryKeyConstraintName(TIdentString());
    FPrimaryKeyColumns->Clear();
    FUniqueConstraints->Clear();
    FCheckConstraints->Clear();
    FForeignKeys->Clear();
}

void TSQLiteTableInfo::HandleFieldRename(QObject *sender, const QString &oldName, const QString &newName)
{
    TBaseTableInfo::HandleFieldRename(sender, oldName, newName);
    for (TSQLiteUniqueConstraintInfo *unique : *FUniqueConstraints)
        for (TSQLiteIndexFieldInfo *column : *unique->Fields())
            if (SameColumnText(column->FieldName(), oldName))
                column->SetFieldName(newName);
    // Only the child key is rewritten, as a whole list, while the other constraints are changed
    // column by column.
    for (TSQLiteForeignKeyInfo *key : *FForeignKeys)
        key->SetChildKey(RenameLines(key->ChildKey(), oldName, newName));
    for (TSQLitePrimaryKeyFieldInfo *column : *FPrimaryKeyColumns)
        if (SameColumnText(column->FieldName(), oldName))
            column->SetFieldName(newName);
    for (TBaseTriggerInfo *trigger : *Triggers())
        if (auto *sqliteTrigger = qobject_cast<TSQLiteTriggerInfo *>(trigger))
            sqliteTrigger->SetColumns(RenameLines(sqliteTrigger->Columns(), oldName, newName));
}

void TSQLiteTableInfo::HandleFieldDelete(const QString &fieldName)
{
    TBaseTableInfo::HandleFieldDelete(fieldName);
    // The loops run backwards because a removal shifts the items after it; going forwards would
    // skip the next one.
    for (int i = FUniqueConstraints->Count() - 1; i >= 0; --i) {
        TSQLiteUniqueConstraintInfo *unique = FUniqueConstraints->Items(i);
        TSQLiteIndexFieldInfoList *columns = unique->Fields();
        for (int j = columns->Count() - 1; j >= 0; --j)
            if (SameColumnText(columns->Items(j)->FieldName(), fieldName))
                columns->Delete(j);
        // A constraint over a and b survives the loss of a as one over b, and goes only when no
        // column remains.
        if (columns->Count() == 0)
            FUniqueConstraints->Remove(unique);
    }
    for (int i = FForeignKeys->Count() - 1; i >= 0; --i) {
        TSQLiteForeignKeyInfo *key = FForeignKeys->Items(i);
        key->SetChildKey(RemoveLines(key->ChildKey(), fieldName));
        if (key->ChildKey().isEmpty())
            FForeignKeys->Remove(key);
    }
    // Removing a from a key over a and b leaves one column, which can turn
    // PrimaryKeyIsTableConstraint from true to false.
    for (int i = FPrimaryKeyColumns->Count() - 1; i >= 0; --i)
        if (SameColumnText(FPrimaryKeyColumns->Items(i)->FieldName(), fieldName))
            FPrimaryKeyColumns->Delete(i);
    for (TBaseTriggerInfo *trigger : *Triggers())
        if (auto *sqliteTrigger = qobject_cast<TSQLiteTriggerInfo *>(trigger))
            sqliteTrigger->SetColumns(RemoveLines(sqliteTrigger->Columns(), fieldName));
}

std::unique_ptr<TBaseIndexInfo> TSQLiteTableInfo::CreateIndexInfo() const
{
    return std::make_unique<TSQLiteIndexInfo>();
}

std::unique_ptr<TBaseFieldInfo> TSQLiteTableInfo::CreateFieldInfo() const
{
    return std::make_unique<TSQLiteFieldInfo>();
}

std::unique_ptr<TBaseTriggerInfo> TSQLiteTableInfo::CreateTriggerInfo() const
{
    return std::make_unique<TSQLiteTriggerInfo>();
}

void TSQLiteTableInfo::ConstraintListChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    // Runs for every action, before the filter below, so ownership is followed even for actions
    // that raise no notice.
    FollowOwnerOf(item, action, this);
    if (!IsItemAction(action))
        return;
    // One handler serves all four lists, and the sender's address decides which property is
    // announced.
    if (sender == FPrimaryKeyColumns.get())
        NotifyPropertyChanged(QStringLiteral("PrimaryKeyColumns"));
    else if (sender == FUniqueConstraints.get())
        NotifyPropertyChanged(QStringLiteral("UniqueConstraints"));
    else if (sender == FCheckConstraints.get())
        NotifyPropertyChanged(QStringLiteral("CheckConstraints"));
    else if (sender == FForeignKeys.get())
        NotifyPropertyChanged(QStringLiteral("ForeignKeys"));
}

} // namespace Tallowin
