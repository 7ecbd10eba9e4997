/*
 * Holds the behaviour behind a virtual table's properties: column-list upkeep, change
 * announcements and the generated creation script. Announcements pass through
 * NotifyPropertyChanged, which hands them to FGeneratedSQL with callbacks to rebuild and announce
 * the script. BeginUpdate and EndUpdate must be paired around a batch of edits.
 */
#include "schema/TSQLiteVirtualTableInfo.h"

#include "schema/SQLGeneration.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"

namespace Tallowin {

TSQLiteVirtualTableInfo::TSQLiteVirtualTableInfo(QObject *parent)
    : TMetadataBaseItem(parent), FFields(std::make_unique<TBaseFieldInfoList>())
{
    FFields->SetItemClass(&TSQLiteFieldInfo::staticMetaObject);
    FFields->AddObserver(this, &TSQLiteVirtualTableInfo::FieldsChanged);
}

TSQLiteVirtualTableInfo::~TSQLiteVirtualTableInfo()
{
    // Set before anything is torn down, so a late announcement still reaches the base class but no
    // longer builds a script from this object.
    FDestroying = true;
    FFields->RemoveObserver(this, &TSQLiteVirtualTableInfo::FieldsChanged);
}

void TSQLiteVirtualTableInfo::SetFields(TBaseFieldInfoList *value)
{
    AssignList(*FFields, value);
}

void TSQLiteVirtualTableInfo::BeginUpdate()
{
    // Only the outermost call finds no lock, so nested updates do not open the column list's
    // update again.
    if (FGeneratedSQL.LockCount() == 0)
        FFields->BeginUpdate();
    FGeneratedSQL.Begin();
}

void TSQLiteVirtualTableInfo::EndUpdate()
{
    FGeneratedSQL.End([this] { FFields->EndUpdate(); }, [this] { return GetCreateVirtualTableSQL(*this); },
                      [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

void TSQLiteVirtualTableInfo::NotifyPropertyChanged(const QString &propertyName)
{
    TMetadataBaseItem::NotifyPropertyChanged(propertyName);
    if (FDestroying)
        return;
    // The second callback re-enters this method with "GeneratedSQL", so Announced is also given
    // that name.
    FGeneratedSQL.Announced(
        propertyName, [this] { return GetCreateVirtualTableSQL(*this); },
        [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

QString TSQLiteVirtualTableInfo::GetDDL() const
{
    return FSQL + QStringLiteral(";\r\n");
}

void TSQLiteVirtualTableInfo::Clear()
{
    // The change scripts and OldTableName are not reset here.
    TMetadataBaseItem::Clear();
    SetSQL(QString());
    SetTableName(TIdentString());
    SetModuleArguments(QString());
    SetModuleName(TIdentString());
    FFields->Clear();
}

void TSQLiteVirtualTableInfo::FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    // Other list notifications get the ownership step above but do not announce Fields.
    if (IsItemAction(action))
        NotifyPropertyChanged(QStringLiteral("Fields"));
}

void ValidateVirtualTableInfo(const TSQLiteVirtualTableInfo *item, QStringList &errors)
{
    if (!item)
        return;
    if (item->TableName().Value.trimmed().isEmpty())
        errors.append(QStringLiteral("A virtual table name is required."));
    if (item->ModuleName().Value.trimmed().isEmpty())
        errors.append(QStringLiteral("A module name is required."));
}

} // namespace Tallowin
