/*
 * Holds the members of the SQLite constraint items in which one change carries over to another
 * property. A new parent table empties the parent key, a column's name and expression displace
 * each other, and a unique constraint reports changes in its column list as changes of its own.
 * The display strings are computed on request, so only their notices have to be kept in step.
 */
#include "schema/TSQLiteConstraintInfo.h"

#include "sql/SQLQuoting.h"

namespace Tallowin {

QString JoinNamesIfNeeded(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(QuoteIdentifierIfNeeded(name));
    return quoted.join(QStringLiteral(", "));
}

bool IsItemAction(TQeltCollectionNotification action)
{
    return action != TQeltCollectionNotification::qnBeginUpdate && action != TQeltCollectionNotification::qnEndUpdate;
}

void TSQLiteForeignKeyInfo::SetParentTableName(const TIdentString &value)
{
    // The old key names columns of the old table. Code that sets both must therefore set the table
    // first, or the new key is lost.
    if (SetAndAnnounce(FParentTableName, value, QStringLiteral("ParentTableName")))
        SetParentKey(QStringList());
}

void TSQLiteForeignKeyInfo::SetChildKey(const QStringList &value)
{
    if (SetAndAnnounce(FChildKey, value, QStringLiteral("ChildKey")))
        NotifyPropertyChanged(QStringLiteral("ChildKeyDisplay"));
}

void TSQLiteForeignKeyInfo::SetParentKey(const QStringList &value)
{
    if (SetAndAnnounce(FParentKey, value, QStringLiteral("ParentKey")))
        NotifyPropertyChanged(QStringLiteral("ParentKeyDisplay"));
}

QString TSQLiteForeignKeyInfo::ChildKeyDisplay() const
{
    return JoinNamesIfNeeded(FChildKey);
}

QString TSQLiteForeignKeyInfo::ParentKeyDisplay() const
{
    return JoinNamesIfNeeded(FParentKey);
}

void TSQLiteForeignKeyInfo::CopyProperties(const QObject &source)
{
    TBaseConstraintInfo::CopyProperties(source);
    // OnTable is not declared as a Q_PROPERTY, so it is taken from the source by hand.
    FOnTable = SourceAs<TSQLiteForeignKeyInfo>(source).FOnTable;
    NotifyPropertyChanged(QStringLiteral("OnTable"));
}

void TSQLiteIndexFieldInfo::SetFieldName(const QString &value)
{
    TBaseIndexFieldInfo::SetFieldName(value);
    // The test also ends the mutual clearing: SetFieldName("a") calls SetExpression with an empty
    // string, which does not call back.
    if (!value.isEmpty())
        SetExpression(QString());
}

void TSQLiteIndexFieldInfo::SetExpression(const QString &value)
{
    SetAndAnnounce(FExpression, value, QStringLiteral("Expression"));
    if (!value.isEmpty())
        SetFieldName(QString());
}

TSQLiteUniqueConstraintInfo::TSQLiteUniqueConstraintInfo(QObject *parent)
    : TBaseConstraintInfo(parent), FFields(std::make_unique<TSQLiteIndexFieldInfoList>())
{
    FFields->AddObserver(this, &TSQLiteUniqueConstraintInfo::FieldsChanged);
}

TSQLiteUniqueConstraintInfo::~TSQLiteUniqueConstraintInfo()
{
    // Done while the list still exists, so that no notice from its teardown reaches a
    // half-destroyed constraint.
    FFields->RemoveObserver(this, &TSQLiteUniqueConstraintInfo::FieldsChanged);
}

void TSQLiteUniqueConstraintInfo::SetFields(TSQLiteIndexFieldInfoList *value)
{
    // The list object itself stays, and with it the observer and the pointers handed out by
    // Fields().
    AssignList(*FFields, value);
}

QString TSQLiteUniqueConstraintInfo::FieldsDisplay() const
{
    QStringList names;
    for (const TSQLiteIndexFieldInfo *field : *FFields)
        names.append(field->FieldName());
    return JoinNamesIfNeeded(names);
}

void TSQLiteUniqueConstraintInfo::FieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    // Comes before the filter, so it also sees the notices that open and close an update.
    FollowOwnerOf(item, action, this);
    if (!IsItemAction(action))
        return;
    NotifyPropertyChanged(QStringLiteral("Fields"));
    NotifyPropertyChanged(QStringLiteral("FieldsDisplay"));
}

} // namespace Tallowin
