// The view factory of the DDL tab.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Builds TTallowinDDLView in the tab's container and binds it, in this order: Title to the
/// container's Caption; Selected both ways; the toggle's ShowFormatted (OnFormatSQLChange) to the
/// view model; DDL to the view's Text; the editor settings EditorFont, WordWrap, TabWidth and
/// SmartTabs of the settings object behind IUISettings to the editor; the main view model's
/// CurrentObject and CurrentMetadata (the open-database list's, mirrored) to the view model. Then
/// the list's AfterRefresh calls MetadataAfterRefresh and the highlighter schemes' OnChange the
/// view's HighlightersChange.
class TTallowinDDLViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;
};

} // namespace Tallowin
