/*
 * Keeps the state shared by designer pages and gives derived pages the helpers for applying a
 * change script. ApplyModel picks the schema model to run against, RecordScript stores the
 * outcome, and ApplyFailed records, rolls back and raises after an error. Recorded scripts are
 * stored by model alias and object name, the same key RestoreLastScript reads.
 */
#include "schema/views/TTallowinDesignPageViewModel.h"

#include "foundation/ECustomException.h"
#include "schema/DesignApply.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "schema/TSQLiteTableEditor.h"
#include "ui/Localization.h"
#include "ui/TPropertyBinding.h"

namespace Tallowin {

TTallowinDesignPageViewModel::TTallowinDesignPageViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Design")));
}

void TTallowinDesignPageViewModel::SetCurrentObject(QObject *value)
{
    if (FCurrentObject == value)
        return;
    // The object is stored before the hook runs, because TakeCurrentObject reads it back;
    // listeners are told last, when the page has already reacted.
    FCurrentObject = value;
    CurrentObjectChanged();
    NotifyPropertyChanged(QStringLiteral("CurrentObject"));
}

void TTallowinDesignPageViewModel::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    // Modified is cleared and announced before Visible is. Showing the page again does not bring
    // it back.
    if (!value)
        SetModified(false);
    NotifyPropertyChanged(QStringLiteral("Visible"));
}

void TTallowinDesignPageViewModel::SetCurrentMetadata(TDLSQLiteMetadata *value)
{
    if (FCurrentMetadata == value)
        return;
    FCurrentMetadata = value;
    NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
}

void TTallowinDesignPageViewModel::SetModified(bool value)
{
    // On a hidden page a true value is stored as false, and if Modified was already false nothing
    // is announced.
    const bool stored = value && FVisible;
    if (FModified == stored)
        return;
    FModified = stored;
    NotifyPropertyChanged(QStringLiteral("Modified"));
}

void TTallowinDesignPageViewModel::ResetTab()
{
    if (FOnResetTab)
        FOnResetTab(this);
}

void TTallowinDesignPageViewModel::RestoreLastScript(TMetadataBaseItem &item)
{
    if (const auto *model = qobject_cast<const TDLSQLiteMetadata *>(item.Owner()))
        item.setProperty("LastChangeScript", FindLastScript(model->AliasName(), item.Name()));
}

void TTallowinDesignPageViewModel::FollowEditor(TSQLiteBaseEditor &editor)
{
    PropertyBinder().Add(&editor, QStringLiteral("Modified"), this, QStringLiteral("Modified"));
}

TDLSQLiteMetadata *TTallowinDesignPageViewModel::ApplyModel(const TMetadataBaseItem &target,
                                                            const QString &script) const
{
    if (script.isEmpty())
        return nullptr;
    TDLSQLiteMetadata *model = qobject_cast<TDLSQLiteMetadata *>(target.Owner());
    if (!model)
        model = FCurrentMetadata;
    // The fallback covers only a target whose owner is no schema model; an owner without a
    // database gives null, not FCurrentMetadata.
    return model && model->Database() ? model : nullptr;
}

void TTallowinDesignPageViewModel::ApplyFailed(TDLSQLiteMetadata &model, TMetadataBaseItem *source,
                                               const QString &objectName, const QString &logged,
                                               const ECustomException &error, bool explainRename)
{
    // The model must have a database, which ApplyModel ensures for the models it returns.
    RecordScript(model, source, objectName, logged + ApplyResultComment(error.Message()));
    RollBackAndReleaseSavepoint(*model.Database(), DesignSavepointName());
    const QString explanation = GetRenameFailureMessage(error.Message(), explainRename);
    if (!explanation.isEmpty())
        throw ECustomException(explanation);
    // Rethrows the exception being handled with its original type; outside a catch handler this
    // would end the program.
    throw;
}

void TTallowinDesignPageViewModel::RecordScript(const TDLSQLiteMetadata &model, TMetadataBaseItem *source,
                                                const QString &objectName, const QString &text)
{
    if (source)
        source->setProperty("LastChangeScript", text);
    StoreLastScript(model.AliasName(), objectName, text);
}

} // namespace Tallowin
