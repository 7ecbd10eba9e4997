/*
 * Feeds a view and its edited copy to a view editor and runs the resulting change script. A
 * selection arrives through CurrentObjectChanged and becomes the Source; EditorApply takes the
 * script from the target, executes it as a whole in update mode and records it with its outcome.
 * No database settings are read or put back around the run.
 */
#include "schema/views/TTallowinViewDesignViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteViewEditor.h"
#include "schema/TSQLiteViewInfo.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

TTallowinViewDesignViewModel::TTallowinViewDesignViewModel(QObject *parent)
    : TTallowinDesignPageViewModel(parent), FViewEditor(std::make_unique<TSQLiteViewEditor>())
{
    FollowEditor(*FViewEditor);
}

// Kept out of the header, where TSQLiteViewEditor is an incomplete type that the unique_ptr could
// not delete.
TTallowinViewDesignViewModel::~TTallowinViewDesignViewModel() = default;

void TTallowinViewDesignViewModel::SetSource(TSQLiteViewInfo *value)
{
    ChangeObject(
        FSource, value, [this](TSQLiteViewInfo *view) { FViewEditor->SetSourceViewInfo(view); },
        QStringLiteral("Source"));
}

void TTallowinViewDesignViewModel::SetTarget(TSQLiteViewInfo *value)
{
    ChangeObject(
        FTarget, value, [this](TSQLiteViewInfo *view) { FViewEditor->SetDestViewInfo(view); },
        QStringLiteral("Target"));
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
    // An object of another kind leaves this page without a Source.
    SetSource(TakeCurrentObject<TSQLiteViewInfo>());
}

void TTallowinViewDesignViewModel::EditorApply(QObject *sender, QObject *source, QObject *target)
{
    Q_UNUSED(sender);
    Q_UNUSED(source);
    auto *info = qobject_cast<TSQLiteViewInfo *>(target);
    TALLOWIN_ASSERT(info, return );
    const QString script = info->ChangeScript();
    TDLSQLiteMetadata *model = ApplyModel(*info, script);
    if (!model)
        return;
    TDLSQLiteDatabase &database = *model->Database();
    const QString viewName = info->ViewName();
    // The name comes from FSource, not from the source argument: a view OldSales edited into Sales
    // fails under OldSales, a new view under its own name.
    const QString failureName = FSource ? QString(FSource->ViewName()) : viewName;
    // Opened only after the model is known to exist; it lasts until the method ends, by an
    // exception too, so recording still happens in update mode.
    const TUpdateScope<TDLSQLiteMetadata> update(*model);
    try {
        database.Execute(script);
    } catch (const ECustomException &error) {
        // SQLite cannot rename a view, so there is no rename to explain.
        ApplyFailed(*model, FSource, failureName, script, error, false);
    }
    RecordScript(*model, FSource, viewName, script + ApplyResultComment(QString()));
}

} // namespace Tallowin
