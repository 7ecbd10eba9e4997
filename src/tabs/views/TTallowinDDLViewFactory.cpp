/*
 * Creates the DDL tab's view inside its container and wires it to the view model, after which data
 * moves through the registered bindings and event handlers alone. Selection travels both ways, the
 * formatting toggle goes from view to model, and the DDL text comes back from model to view. The
 * editor settings and the main view model are optional sources, and the bindings that need them
 * are left out when they are absent.
 */
#include "tabs/views/TTallowinDDLViewFactory.h"

#include "foundation/TServices.h"
#include "schema/TMetadataList.h"
#include "tabs/TTallowinDDLViewModel.h"
#include "tabs/views/TTallowinDDLView.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/IUISettings.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TQeltSynMemo.h"

namespace Tallowin {

const QMetaObject &TTallowinDDLViewFactory::ViewModelClass() const
{
    return TTallowinDDLViewModel::staticMetaObject;
}

void TTallowinDDLViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const
{
    auto *container = qobject_cast<QWidget *>(view);
    auto *model = qobject_cast<TTallowinDDLViewModel *>(viewModel);
    // Both casts are checked before the view is created, so a wrong or null argument leaves the
    // container untouched and registers no binding.
    if (!container || !model)
        return;
    auto *ddlView = new TTallowinDDLView(container);
    TPropertyBinding &properties = PropertyBinder();
    properties.Add(model, QStringLiteral("Title"), container, QStringLiteral("Caption"));
    properties.Add(ddlView, QStringLiteral("Selected"), model, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    properties.Add(model, QStringLiteral("Selected"), ddlView, QStringLiteral("Selected"));
    properties.Add(ddlView, QStringLiteral("ShowFormatted"), model, QStringLiteral("ShowFormatted"),
                   QStringLiteral("OnFormatSQLChange"));
    properties.Add(model, QStringLiteral("DDL"), ddlView, QStringLiteral("Text"));
    // The binder needs a QObject source, hence the cross-cast from the interface. With no service,
    // or one that is not a QObject, the editor gets none of these four bindings.
    if (auto *settings = dynamic_cast<QObject *>(GetService<IUISettings>().get())) {
        properties.Add(settings, QStringLiteral("EditorFont"), ddlView->SynMemo(), QStringLiteral("Font"));
        for (const QString &name :
             {QStringLiteral("WordWrap"), QStringLiteral("TabWidth"), QStringLiteral("SmartTabs")})
            properties.Add(settings, name, ddlView->SynMemo(), name);
    }
    // Read through the property system, so the result is also null when the property is missing or
    // holds another type.
    TMetadataList *databases =
        mainViewModel ? qvariant_cast<TMetadataList *>(mainViewModel->property("MetadataList")) : nullptr;
    if (mainViewModel) {
        properties.Add(mainViewModel, QStringLiteral("CurrentObject"), model, QStringLiteral("CurrentObject"));
        properties.Add(mainViewModel, QStringLiteral("CurrentMetadata"), model, QStringLiteral("CurrentMetadata"));
    }
    // The list's events hold one handler each: this one is added after what they hold.
    if (databases)
        ChainEventHandler<TMetadataEvent>(databases->AfterRefresh, model,
                                          [model](QObject *sender) { model->MetadataAfterRefresh(sender); });
    // The scheme list announces its changes as the property change "OnChange".
    GlobalHighlighters().AddObserver(ddlView, &TTallowinDDLView::HighlighterListChanged);
}

} // namespace Tallowin
