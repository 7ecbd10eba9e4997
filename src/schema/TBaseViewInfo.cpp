/*
 * Ties a view to the column list it owns: the view observes the list from constructor to
 * destructor, sets or clears the owner of a reported column and passes the report on as a change
 * of Fields.
 */
#include "schema/TBaseViewInfo.h"

namespace Tallowin {

TBaseViewInfo::TBaseViewInfo(QObject *parent)
    : TMetadataBaseItem(parent), FFields(std::make_unique<TBaseFieldInfoList>())
{
    FFields->AddObserver(this, &TBaseViewInfo::FieldsChanged);
}

TBaseViewInfo::~TBaseViewInfo()
{
    // Detached before the members are destroyed, so nothing the list reports while it is being
    // destroyed reaches the view.
    FFields->RemoveObserver(this, &TBaseViewInfo::FieldsChanged);
}

void TBaseViewInfo::SetFields(TBaseFieldInfoList *value)
{
    AssignList(*FFields, value);
}

void TBaseViewInfo::Clear()
{
    TMetadataBaseItem::Clear();
    SetSQL(QString());
    SetViewName(TIdentString());
    FFields->Clear();
    SetIsTemporary(false);
}

std::unique_ptr<TBaseFieldInfo> TBaseViewInfo::CreateFieldInfo() const
{
    return std::make_unique<TBaseFieldInfo>();
}

void TBaseViewInfo::GetFieldNames(QStringList &names) const
{
    names.clear();
    for (const TBaseFieldInfo *field : *FFields)
        names.append(field->FieldName());
}

void TBaseViewInfo::FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    NotifyPropertyChanged(QStringLiteral("Fields"));
}

} // namespace Tallowin
