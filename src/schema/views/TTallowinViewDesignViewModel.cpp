#include "schema/views/TTallowinViewDesignViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "schema/DesignApply.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteViewEditor.h"
#include "schema/TSQLiteViewInfo.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/TPropertyBinding.h"

namespace Tallowin {

TTallowinViewDesignViewModel::TTallowinViewDesignViewModel(QObject *parent)
    : TTallowinDesignPageViewModel(parent), FViewEditor(std::make_unique<TSQLiteViewEditor>())
{
    PropertyBinder().Add(FViewEditor.get(), QStringLiteral("Modified"), this, QStringLiteral("Modified"));
}

TTallowinViewDesignViewModel::~TTallowinViewDesignViewModel() = default;

void TTallowinViewDesignViewModel::SetSource(TSQLiteViewInfo *value)
{
    if (FSource == value)
        return;
    FSource = value;
    FViewEditor->SetSourceViewInfo(value);
    NotifyPropertyChanged(QStringLiteral("Source"));
}

void TTallowinViewDesignViewModel::SetTarget(TSQLiteViewInfo *value)
{
    if (FTarget == value)
        return;
    FTarget = value;
    FViewEditor->SetDestViewInfo(value);
    NotifyPropertyChanged(QStringLiteral("Target"));
}

const QMetaObject *TTallowinViewDesignViewModel::SourceClass() const
{
    return &TSQLiteViewInfo::staticMetaObject;
}

void TTallowinViewDesignViewModel::RefreshChangeScript()
{
    FViewEditor->Refresh();
}

void TTallowinViewDesignViewModel::CurrentObjectChanged()
{
    auto *view = qobject_cast<TSQLiteViewInfo *>(CurrentObject());
    if (view)
        RestoreLastScript(*view);
    SetSource(view);
}

void TTallowinViewDesignViewModel::EditorApply(QObject *sender, QObject *source, QObject *target)
{
    Q_UNUSED(sender);
    Q_UNUSED(source);
    auto *info = qobject_cast<TSQLiteViewInfo *>(target);
    TALLOWIN_ASSERT(info, return );
    const QString script = info->ChangeScript();
    if (script.isEmpty())
        return;
    TDLSQLiteMetadata *model = ModelOf(*info);
    if (!model || !model->Database())
        return;
    TDLSQLiteDatabase &database = *model->Database();
    const QString viewName = info->ViewName();
    const QString failureName = FSource ? QString(FSource->ViewName()) : viewName;
    const TUpdateScope<TDLSQLiteMetadata> update(*model);
    try {
        database.Execute(script);
    } catch (const ECustomException &error) {
        RecordScript(*model, FSource, failureName, script + ApplyResultComment(error.Message()));
        RollBackAndReleaseSavepoint(database, DesignSavepointName());
        throw;
    }
    RecordScript(*model, FSource, viewName, script + ApplyResultComment(QString()));
}

} // namespace Tallowin
