/*
 * Keeps an index's columns in a list that the index owns and observes from constructor to
 * destructor. Changes in that list arrive at IndexFieldsChanged, which handles the item's owner
 * and announces the properties that depend on the columns. The display texts are computed on each
 * call from the list and the options, so nothing cached can go stale.
 */
#include "schema/TBaseIndexInfo.h"

#include "sql/SQLQuoting.h"

namespace Tallowin {

TBaseIndexInfo::TBaseIndexInfo(QObject *parent)
    : TMetadataBaseItem(parent), FIndexFields(std::make_unique<TBaseIndexFieldInfoList>())
{
    FIndexFields->AddObserver(this, &TBaseIndexInfo::IndexFieldsChanged);
}

TBaseIndexInfo::~TBaseIndexInfo()
{
    // Detached while the index is still whole, so nothing the list reports during its own
    // destruction can reach it.
    FIndexFields->RemoveObserver(this, &TBaseIndexInfo::IndexFieldsChanged);
}

void TBaseIndexInfo::SetIndexFields(TBaseIndexFieldInfoList *value)
{
    AssignList(*FIndexFields, value);
}

QString TBaseIndexInfo::IndexFieldsDisplay() const
{
    QStringList names;
    for (const TBaseIndexFieldInfo *field : *FIndexFields)
        names.append(QuoteIdentifierIfNeeded(field->FieldName()));
    return names.join(QStringLiteral(", "));
}

QString TBaseIndexInfo::OptionsStr() const
{
    // Primary is tested first, so an index with both options shows only "PRIMARY KEY".
    if (FOptions.testFlag(TIndexOption::ixPrimary))
        return QStringLiteral("PRIMARY KEY");
    if (FOptions.testFlag(TIndexOption::ixUnique))
        return QStringLiteral("UNIQUE");
    return QString();
}

void TBaseIndexInfo::CopyProperties(const QObject &source)
{
    TMetadataBaseItem::CopyProperties(source);
    // Options is not among the declared properties of this class, so it is copied explicitly.
    SetOptions(SourceAs<TBaseIndexInfo>(source).Options());
}

void TBaseIndexInfo::Clear()
{
    TMetadataBaseItem::Clear();
    FIndexFields->Clear();
    SetIndexName(TIdentString());
    SetOptions(TIndexOptions());
    SetSQL(QString());
}

std::unique_ptr<TBaseIndexFieldInfo> TBaseIndexInfo::CreateIndexFieldInfo() const
{
    return std::make_unique<TBaseIndexFieldInfo>();
}

void TBaseIndexInfo::IndexFieldsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    FollowOwnerOf(item, action, this);
    NotifyPropertyChanged(QStringLiteral("IndexFields"));
    NotifyPropertyChanged(QStringLiteral("IndexFieldsDisplay"));
}

bool SameColumnText(const QString &a, const QString &b)
{
    return SameIdentifierText(a, b);
}

} // namespace Tallowin
