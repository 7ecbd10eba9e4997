#include "schema/TSQLiteViewEditor.h"

#include "foundation/IAsync.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TRtti.h"
#include "foundation/TValidObject.h"
#include "schema/SQLGeneration.h"
#include "schema/TSQLiteViewInfo.h"

#include <QScopeGuard>

namespace Tallowin {

namespace {

const QString DesignSavepoint = QStringLiteral("tallowin_apply_design_transaction");

void AddStatement(QStringList &sql, const QString &statement)
{
    sql.append(statement + u';' + QStringLiteral("\r\n"));
}

} // namespace

TSQLiteViewEditor::TSQLiteViewEditor(QObject *parent) : TSQLiteBaseEditor(parent), FAsync(CreateAsync(this))
{
    AddDestroyObserver(this, &TSQLiteViewEditor::ObjectDestroyed);
}

TSQLiteViewEditor::~TSQLiteViewEditor()
{
    RemoveDestroyObserver(this, &TSQLiteViewEditor::ObjectDestroyed);
    FAsync->SetActive(false);
    DetachDestination();
}

void TSQLiteViewEditor::DetachDestination()
{
    if (!FDestViewInfo)
        return;
    if (!IsValidObject(FDestViewInfo, QStringLiteral("TSQLiteViewInfo"),
                       QStringLiteral("TSQLiteViewEditor.SetDestViewInfo")) ||
        !qobject_cast<TSQLiteViewInfo *>(static_cast<QObject *>(FDestViewInfo)))
        return;
    try {
        FDestViewInfo->RemoveObserver(this, &TSQLiteViewEditor::DestinationChanged);
    } catch (...) {
        // A destination on its way out may refuse; it no longer matters.
    }
}

void TSQLiteViewEditor::SetDestViewInfo(TSQLiteViewInfo *value)
{
    if (value != FDestViewInfo) {
        DetachDestination();
        FDestViewInfo = value;
        if (value) {
            value->AddObserver(this, &TSQLiteViewEditor::DestinationChanged);
            WatchObject(value);
        }
        NotifyPropertyChanged(QStringLiteral("DestViewInfo"));
    }
    ScheduleRegeneration();
}

void TSQLiteViewEditor::SetSourceViewInfo(TSQLiteViewInfo *value)
{
    if (value == FSourceViewInfo)
        return;
    FSourceViewInfo = value;
    WatchObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceViewInfo"));
}

void TSQLiteViewEditor::ObjectDestroyed(QObject *object)
{
    if (!object)
        return;
    if (object == FSourceViewInfo)
        FSourceViewInfo = nullptr;
    if (object == FDestViewInfo) {
        TNotifyPropertyChanged::RemoveObserverFrom(
            FDestViewInfo, TPropertyChangedEvent::FromMethod(this, &TSQLiteViewEditor::DestinationChanged));
        FDestViewInfo = nullptr;
    }
}

void TSQLiteViewEditor::DestinationChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    if (!FRegenerating && propertyName.compare(QLatin1String("GeneratedSQL"), Qt::CaseInsensitive) != 0)
        ScheduleRegeneration();
}

void TSQLiteViewEditor::Refresh()
{
    ScheduleRegeneration();
}

void TSQLiteViewEditor::ScheduleRegeneration()
{
    FAsync->DoLater(TThreadMethod(this, &TSQLiteViewEditor::Regenerate), TTaskOption::toIfNotQueued);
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
    const auto include = [&changes](TViewChange change) {
        if (!changes.contains(change))
            changes.append(change);
    };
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
    {
        FRegenerating = true;
        const auto done = qScopeGuard([this] { FRegenerating = false; });
        FDestViewInfo->SetChangeScript(sql.join(QString()));
    }
    SetModified(!FSourceViewInfo || !ObjectsEqual(FSourceViewInfo, FDestViewInfo));
}

} // namespace Tallowin
