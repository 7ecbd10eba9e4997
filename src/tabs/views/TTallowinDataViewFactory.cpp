/*
 * Creates the data tab's view, connects it to its view model, the main view model, the
 * open-database list and the application settings, and registers the tab's classes with the shell.
 * Options flow from the settings into the view, the view model or its dataset through property
 * bindings, while commands and reload events go through action bindings. The database list is
 * followed by direct callbacks, which hold guarded pointers because they can outlive the tab.
 * RegisterDataTab supplies the factory and the hooks the view models call.
 */
#include "tabs/views/TTallowinDataViewFactory.h"

#include "foundation/TRtti.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "tabs/TTallowinDataViewModel.h"
#include "tabs/views/DataGridRoutines.h"
#include "tabs/views/TTallowinDataView.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"

#include <QPointer>

namespace Tallowin {

const QMetaObject &TTallowinDataViewFactory::ViewModelClass() const
{
    return TTallowinDataViewModel::staticMetaObject;
}

void TTallowinDataViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel,
                                                   QObject *tabContainer) const
{
    auto *model = qobject_cast<TTallowinDataViewModel *>(viewModel);
    auto *container = qobject_cast<QWidget *>(tabContainer);
    // Nothing has been created or bound yet, so a wrong type or a null argument leaves no trace.
    if (!model || !container)
        return;
    auto *view = new TTallowinDataView(container);
    auto *mainModel = qobject_cast<TTallowinMainViewModel *>(mainViewModel);
    // Without a main view model of the expected type there is no list either, and every step that
    // depends on one of them is skipped; the view still shows the model's dataset.
    TMetadataList *databases = mainModel ? mainModel->MetadataList() : nullptr;
    TTallowinSettings *settings = ApplicationSettings();
    TPropertyBinding &properties = PropertyBinder();
    const auto bind = [&properties](QObject *source, const char *sourceProperty, QObject *target,
                                    const char *targetProperty) {
        properties.Add(source, QString::fromLatin1(sourceProperty), target, QString::fromLatin1(targetProperty));
    };

    // 1. The tab's caption follows the title where the main window places the view.
    // 2. and 3. Selection both ways.
    properties.Add(view, QStringLiteral("Selected"), model, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    // The opposite direction of the binding above. That one names OnSelectedChange as the view's
    // change event; this one passes no event name.
    bind(model, "Selected", view, "Selected");
    // 4. The data source shows the view model's dataset.
    view->DataSource()->SetDataSet(model->DataSet());
    // 5. The open-database list announces its current object through its notifier.
    if (databases) {
        // The observer below hears only of later changes, so the object that is current now has to
        // be handed over first.
        model->SetCurrentObject(databases->CurrentObject());
        QPointer<TTallowinDataViewModel> target = model;
        databases->Notifier().AddObserver(TPropertyChangedEvent{
            model, QByteArrayLiteral("DataTabCurrentObject"), [databases, target](QObject *, const QString &name) {
                // The notifier reports the list's other properties through the same callback,
                // hence the test on the name. The guarded pointer turns the call into a no-op once
                // the view model is gone.
                if (target && name == QLatin1String("CurrentObject"))
                    target->SetCurrentObject(databases->CurrentObject());
            }});
    }
    // 6.
    if (mainModel)
        bind(mainModel, "MetadataList", view, "MetadataList");
    // 7. to 31.
    if (settings) {
        // Bound straight to the dataset, bypassing both view and view model. The names differ in
        // case, ShowRowid in the settings and ShowRowID in the dataset, and must be kept as they
        // are because they are plain strings that the compiler does not check.
        bind(settings, "ShowRowid", model->DataSet(), "ShowRowID");
        bind(settings, "ShowFilter", view, "ShowFilter");
        bind(settings, "CellSelect", view, "CellSelect");
        bind(settings, "CellAutoHeight", view, "CellAutoHeight");
        bind(settings, "ImmediateEditor", view, "ImmediateEditor");
        bind(settings, "ShowCellHints", view, "ShowCellHints");
        // One setting drives two targets: the view model here and the grid, through the view, on
        // the next line.
        bind(settings, "ShowImages", model, "ShowImages");
        bind(settings, "ShowImages", view, "ShowImages");
        bind(settings, "ShowJsonbAsText", view, "ShowJsonbAsText");
        bind(settings, "FormatJsonbText", view, "FormatJsonbText");
        bind(settings, "NumTimeType", model, "NumTimeType");
        bind(settings, "BooleanTrueValues", model, "BooleanValues");
        bind(settings, "BooleanFalseValues", model, "BooleanValues");
        bind(settings, "MaxBlobSize", model, "MaxBlobSize");
        bind(settings, "ShowEditButtons", view, "ShowEditButtons");
        bind(settings, "ShowRecordNumbers", model, "ShowRecordNumbers");
        // The setting's name is plural and the view model's property is singular.
        bind(settings, "ShowRecordCounts", model, "ShowRecordCount");
        bind(settings, "ShowNullValues", view, "ShowNullValues");
        bind(settings, "ShowHyperlinks", view, "ShowHyperlinks");
        bind(settings, "ShowResults", view, "ShowResults");
        bind(settings, "MaxTextSize", view, "MaxTextSize");
        bind(settings, "EditorFont", view, "EditorFont");
        bind(settings, "HighlightSuspiciousValues", view, "HighlightSuspiciousValues");
        bind(settings, "HorzAlignment", view, "HorzAlignment");
        bind(settings, "VertAlignment", view, "VertAlignment");
    }

    // The action bindings, then the two direct hook-ups.
    TActionBinding &actions = ActionBinder();
    if (databases) {
        // 1. Other views may follow the list's changes too: the handler before this one still runs.
        QPointer<TTallowinDataViewModel> target = model;
        // A copy of the handler is captured by value, because the next line overwrites the event.
        // With tabs A and B opened in that order, B's handler first calls A's and then its own.
        // Links are not removed when a tab closes: a closed tab's link skips its own target but
        // still passes the event on to the earlier ones.
        TMetadataEvent previous = databases->OnChange;
        databases->OnChange = [previous, target](QObject *sender) {
            if (previous)
                previous(sender);
            if (target)
                target->MetadataChange(sender);
        };
    }
    if (mainModel) {
        // 2. and 3.
        actions.Add(mainModel, QStringLiteral("OnTypeMappingsChanged"), model, QStringLiteral("TypeMappingsChanged"));
        // The view raises this event for a double click on a grid cell, and the main view model
        // handles it, not the tab's own.
        actions.Add(view, QStringLiteral("OnGridDblClick"), mainModel, QStringLiteral("GridDblClick"));
    }
    // 4.
    actions.Add(view->RefreshButton(), QStringLiteral("OnClick"), model, QStringLiteral("Refresh"));
    // 5.
    view->ShowProgressFor(model->DataSet());
    // 6.
    actions.Add(model, QStringLiteral("OnBeforeRefresh"), view, QStringLiteral("RefreshBegins"));
    // Completes the pair with the binding above: the scroll position saved before the refresh is
    // restored after it. With only one of the two bound, nothing would be restored.
    actions.Add(model, QStringLiteral("OnAfterRefresh"), view, QStringLiteral("RefreshEnds"));
}

void RegisterDataTab()
{
    // Pairs the placeholder tab class with the view model class that takes its place; the factory
    // registered next names the same view model class in ViewModelClass.
    RegisterFixedTabClass(TTallowinDataTabStandIn::staticMetaObject, TTallowinDataViewModel::staticMetaObject);
    TViewFactory::RegisterViewFactoryClass<TTallowinDataViewFactory>();
    // Hands the view model two functions to ask about the main form and the grid's cell editor, so
    // it gets those answers without holding a widget.
    TTallowinDataViewModel::SetEnvironment({&IsMainFormActive, &IsGridCellEditorActive});
    // The writer receives the grid as a plain QObject, and the cast to the grid class is made
    // here. It captures nothing, so it does not depend on any particular tab being open.
    TTallowinMainViewModel::SetCellsWriter([](QObject *grid, TDLSQLiteDatabase *database, const QVariant &value) {
        SetSelectedCellsToValue(qobject_cast<TQeltDBGridDX *>(grid), database, value);
    });
}

} // namespace Tallowin
