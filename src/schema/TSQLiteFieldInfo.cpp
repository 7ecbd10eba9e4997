/*
 * Ties a column to the CHECK constraint list it owns: the column observes the list from
 * construction to destruction and passes item changes on as a change of its own CheckConstraints
 * property.
 */
#include "schema/TSQLiteFieldInfo.h"

namespace Tallowin {

TSQLiteFieldInfo::TSQLiteFieldInfo(QObject *parent)
    : TBaseFieldInfo(parent), FCheckConstraints(std::make_unique<TSQLiteCheckConstraintInfoList>())
{
    FCheckConstraints->AddObserver(this, &TSQLiteFieldInfo::CheckConstraintsChanged);
}

TSQLiteFieldInfo::~TSQLiteFieldInfo()
{
    // Members are destroyed after this body, so the handler is unhooked while the list still
    // exists.
    FCheckConstraints->RemoveObserver(this, &TSQLiteFieldInfo::CheckConstraintsChanged);
}

void TSQLiteFieldInfo::SetCheckConstraints(TSQLiteCheckConstraintInfoList *value)
{
    AssignList(*FCheckConstraints, value);
}

void TSQLiteFieldInfo::CheckConstraintsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    if (IsItemAction(action))
        NotifyPropertyChanged(QStringLiteral("CheckConstraints"));
}

} // namespace Tallowin
