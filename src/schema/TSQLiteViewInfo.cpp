/*
 * Holds a view's header columns, query and triggers, and renders its creation script again as they
 * change. Setters and trigger list changes both end in NotifyPropertyChanged, which passes the
 * property name on to the generated script. BeginUpdate and EndUpdate bracket a group of edits so
 * that they share one rendering.
 */
#include "schema/TSQLiteViewInfo.h"

#include "schema/SQLGeneration.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TStringBuilder.h"

namespace Tallowin {

TSQLiteViewInfo::TSQLiteViewInfo(QObject *parent)
    : TBaseViewInfo(parent), FTriggers(std::make_unique<TSQLiteTriggerInfoList>())
{
    Fields()->SetItemClass(&TSQLiteFieldInfo::staticMetaObject);
    FTriggers->AddObserver(this, &TSQLiteViewInfo::TriggersChanged);
}

TSQLiteViewInfo::~TSQLiteViewInfo()
{
    // Set before anything is torn down: an announcement arriving from now on must not render a
    // script from a half-destroyed view.
    FDestroying = true;
    FTriggers->RemoveObserver(this, &TSQLiteViewInfo::TriggersChanged);
}

void TSQLiteViewInfo::SetColumns(const QStringList &value)
{
    if (SetAndAnnounce(FColumns, value, QStringLiteral("Columns")))
        NotifyPropertyChanged(QStringLiteral("ColumnsDisplay"));
}

QString TSQLiteViewInfo::ColumnsDisplay() const
{
    return JoinNamesIfNeeded(FColumns);
}

void TSQLiteViewInfo::SetTriggers(TSQLiteTriggerInfoList *value)
{
    AssignList(*FTriggers, value);
}

void TSQLiteViewInfo::BeginUpdate()
{
    FGeneratedSQL.Begin();
}

void TSQLiteViewInfo::EndUpdate()
{
    // The first callback is empty because a view has no list updates to close before rendering.
    FGeneratedSQL.End([] {}, [this] { return GetViewDDLScript(*this); },
                      [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

void TSQLiteViewInfo::NotifyPropertyChanged(const QString &propertyName)
{
    TBaseViewInfo::NotifyPropertyChanged(propertyName);
    if (FDestroying)
        return;
    // The second callback re-enters this method with "GeneratedSQL", so the generated script also
    // receives its own announcement, recognisable by the name.
    FGeneratedSQL.Announced(
        propertyName, [this] { return GetViewDDLScript(*this); },
        [this] { NotifyPropertyChanged(QStringLiteral("GeneratedSQL")); });
}

QString TSQLiteViewInfo::GetDDL() const
{
    const QString crlf = QStringLiteral("\r\n");
    TStringBuilder ddl;
    ddl.Append(SQL()).Append(u';').Append(crlf);
    // With SQL "V" and one trigger "T" the result is "V;", an empty line, then "T;", each line
    // ended by CR LF.
    for (const TSQLiteTriggerInfo *trigger : *FTriggers)
        ddl.Append(crlf).Append(trigger->SQL()).Append(u';').Append(crlf);
    return ddl.ToString();
}

void TSQLiteViewInfo::Clear()
{
    TBaseViewInfo::Clear();
    SetAsClause(QString());
    FTriggers->Clear();
}

std::unique_ptr<TBaseFieldInfo> TSQLiteViewInfo::CreateFieldInfo() const
{
    return std::make_unique<TSQLiteFieldInfo>();
}

void TSQLiteViewInfo::TriggersChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    // Runs for every action, before the filter below, which lets only item actions announce
    // "Triggers".
    FollowOwnerOf(item, action, this);
    if (IsItemAction(action))
        NotifyPropertyChanged(QStringLiteral("Triggers"));
}

} // namespace Tallowin
