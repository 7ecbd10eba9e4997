/*
 * Turns the difference between a source view and an edited destination view into a script that
 * rebuilds the view. Setting the destination schedules a regeneration, which collects the
 * statements through GetSQL, stores them joined in the destination and updates Modified.
 * GetChanges decides whether there is anything to script. Both views are watched, so that a
 * destroyed one is forgotten before its pointer is used again.
 */
#include "schema/TSQLiteViewEditor.h"

#include "foundation/TDestroyObservers.h"
#include "foundation/TRtti.h"
#include "schema/DesignApply.h"
#include "schema/SQLGeneration.h"
#include "schema/TSQLiteViewInfo.h"

namespace Tallowin {

namespace {

const QString DesignSavepoint = DesignSavepointName();

void AddStatement(QStringList &sql, const QString &statement)
{
    sql.append(statement + u';' + QStringLiteral("\r\n"));
}

} // namespace

TSQLiteViewEditor::TSQLiteViewEditor(QObject *parent) : TSQLiteBaseEditor(parent) {}

TSQLiteViewEditor::~TSQLiteViewEditor()
{
    // Once this body has finished, the ForgetObject override can no longer be reached, so watching
    // must end here.
    StopWatching();
}

void TSQLiteViewEditor::SetDestViewInfo(TSQLiteViewInfo *value)
{
    if (WatchDestination(value, TSQLiteViewInfo::staticMetaObject,
                         QStringLiteral("TSQLiteViewEditor.SetDestViewInfo"))) {
        FDestViewInfo = value;
        NotifyPropertyChanged(QStringLiteral("DestViewInfo"));
    }
    ScheduleRegeneration();
}

void TSQLiteViewEditor::SetSourceViewInfo(TSQLiteViewInfo *value)
{
    if (value == FSourceViewInfo)
        return;
    // No regeneration is scheduled here; setting the destination afterwards does that, even to the
    // same view.
    FSourceViewInfo = value;
    WatchObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceViewInfo"));
}

void TSQLiteViewEditor::ForgetObject(QObject *object)
{
    // Two separate tests, since one object may be both source and destination.
    if (object == FSourceViewInfo)
        FSourceViewInfo = nullptr;
    if (object == FDestViewInfo)
        FDestViewInfo = nullptr;
}

QList<TViewChange> TSQLiteViewEditor::GetChanges() const
{
    if (!FDestViewInfo)
        return {};
    if (!FSourceViewInfo)
        return {TViewChange::vcCreate};
    QStringList names;
    ListDifferentProperties(FSourceViewInfo, FDestViewInfo, names);
    QList<TViewChange> changes;
    // Keeps each kind once: a difference in both AsClause and Columns gives a single vcDefinition.
    const auto include = [&changes](TViewChange change) {
        if (!changes.contains(change))
            changes.append(change);
    };
    // Differences in other properties add nothing, so the ChangeScript stored by Regenerate does
    // not itself count as a change.
    for (const QString &name : names) {
        if (name == QLatin1String("ViewName"))
            include(TViewChange::vcRename);
        else if (name == QLatin1String("Triggers"))
            include(TViewChange::vcTriggers);
        else if (name == QLatin1String("IsTemporary") || name == QLatin1String("AsClause") ||
                 name == QLatin1String("Columns"))
            include(TViewChange::vcDefinition);
    }
    return changes;
}

void TSQLiteViewEditor::GetSQL(QStringList &sql)
{
    if (!FDestViewInfo || GetChanges().isEmpty())
        return;
    AddStatement(sql, GetSavepointSQL(DesignSavepoint));
    // The drop uses the source's name and the create the destination's, so a rename needs no
    // statement of its own. The drop comes first because an unchanged name would still be taken.
    if (FSourceViewInfo)
        AddStatement(sql, GetDropViewSQL(*FSourceViewInfo));
    AddStatement(sql, GetCreateViewSQL(*FDestViewInfo));
    // Dropping the view took every trigger with it, so all of them come back, changed or not.
    for (const TSQLiteTriggerInfo *trigger : *FDestViewInfo->Triggers())
        AddStatement(sql, GetCreateViewTriggerSQL(*FDestViewInfo, *trigger));
    AddStatement(sql, GetReleaseSavepointSQL(DesignSavepoint));
}

void TSQLiteViewEditor::Regenerate()
{
    if (!FDestViewInfo)
        return;
    QStringList sql;
    GetSQL(sql);
    // Without changes the list is empty, and the join then replaces an earlier script with an
    // empty one.
    StoreResults([&] { FDestViewInfo->SetChangeScript(sql.join(QString())); });
    SetModified(!FSourceViewInfo || !ObjectsEqual(FSourceViewInfo, FDestViewInfo));
}

} // namespace Tallowin
