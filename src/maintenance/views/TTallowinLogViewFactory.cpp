/*
 * Pairs TTallowinLogViewModel with its view for the tab framework. RegisterLogView makes the
 * factory known to TViewFactory; from then on BindViewModelToView does the work, creating the view
 * and handing each connection to the shared property and action binders.
 */
#include "maintenance/views/TTallowinLogViewFactory.h"

#include "datasets/TDLMemDataSet.h"
#include "maintenance/TTallowinLogViewModel.h"
#include "maintenance/views/TTallowinLogView.h"
#include "shell/TTallowinSettings.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"

#include <QWidget>

namespace Tallowin {

const QMetaObject &TTallowinLogViewFactory::ViewModelClass() const
{
    return TTallowinLogViewModel::staticMetaObject;
}

void TTallowinLogViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *, QObject *view) const
{
    auto *container = qobject_cast<QWidget *>(view);
    auto *model = qobject_cast<TTallowinLogViewModel *>(viewModel);
    // A cast gives null for a null pointer as well as for a wrong type; either way this ends
    // before a view is created.
    if (!container || !model)
        return;
    auto *logView = new TTallowinLogView(container);
    TPropertyBinding &properties = PropertyBinder();
    properties.Add(model, QStringLiteral("Title"), container, QStringLiteral("Caption"));
    properties.Add(logView, QStringLiteral("Selected"), model, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    properties.Add(model, QStringLiteral("Selected"), logView, QStringLiteral("Selected"));
    // The dataset belongs to the view model for its whole life.
    logView->DataSource()->SetDataSet(model->DataSet());
    // Without application settings the binding is left out and the view keeps its own
    // ShowCellHints value.
    if (TTallowinSettings *settings = ApplicationSettings())
        properties.Add(settings, QStringLiteral("ShowCellHints"), logView, QStringLiteral("ShowCellHints"));
    ActionBinder().Add(logView, QStringLiteral("OnClear"), model, QStringLiteral("Clear"));
}

void RegisterLogView()
{
    TViewFactory::RegisterViewFactoryClass<TTallowinLogViewFactory>();
}

} // namespace Tallowin
