#include "schema/views/TTallowinDesignPageViewModel.h"

#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "schema/TSQLiteTableEditor.h"
#include "ui/Localization.h"

namespace Tallowin {

TTallowinDesignPageViewModel::TTallowinDesignPageViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Design")));
}

void TTallowinDesignPageViewModel::SetCurrentObject(QObject *value)
{
    if (FCurrentObject == value)
        return;
    FCurrentObject = value;
    CurrentObjectChanged();
    NotifyPropertyChanged(QStringLiteral("CurrentObject"));
}

void TTallowinDesignPageViewModel::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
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

TDLSQLiteMetadata *TTallowinDesignPageViewModel::ModelOf(const TMetadataBaseItem &target) const
{
    if (auto *model = qobject_cast<TDLSQLiteMetadata *>(target.Owner()))
        return model;
    return FCurrentMetadata;
}

void TTallowinDesignPageViewModel::RecordScript(const TDLSQLiteMetadata &model, TMetadataBaseItem *source,
                                                const QString &objectName, const QString &text)
{
    if (source)
        source->setProperty("LastChangeScript", text);
    StoreLastScript(model.AliasName(), objectName, text);
}

} // namespace Tallowin
