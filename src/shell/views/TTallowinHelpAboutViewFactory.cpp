/*
 * Answers which view model class the about card belongs to, builds the card inside the form it is
 * given, and ties card, view model and form together by property and event names.
 */
#include "shell/views/TTallowinHelpAboutViewFactory.h"

#include "shell/TTallowinHelpAboutViewModel.h"
#include "shell/views/TTallowinHelpAboutView.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"

namespace Tallowin {

const QMetaObject &TTallowinHelpAboutViewFactory::ViewModelClass() const
{
    return TTallowinHelpAboutViewModel::staticMetaObject;
}

void TTallowinHelpAboutViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *, QObject *view) const
{
    // A view that is not a widget gets neither card nor bindings, since the card needs a form to
    // be built in.
    auto *form = qobject_cast<QWidget *>(view);
    if (!form)
        return;
    auto *aboutView = new TTallowinHelpAboutView(form);
    TPropertyBinding &properties = PropertyBinder();
    // This direction runs on the card's OnSelectedChange event; the binding after it carries
    // Selected back from the view model.
    properties.Add(aboutView, QStringLiteral("Selected"), viewModel, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    properties.Add(viewModel, QStringLiteral("Selected"), aboutView, QStringLiteral("Selected"));
    properties.Add(viewModel, QStringLiteral("Title"), aboutView, QStringLiteral("Title"));
    properties.Add(viewModel, QStringLiteral("Version"), aboutView, QStringLiteral("Version"));
    TActionBinding &actions = ActionBinder();
    actions.Add(viewModel, QStringLiteral("OnExecute"), view, QStringLiteral("Execute"));
    actions.Add(aboutView, QStringLiteral("OnClose"), viewModel, QStringLiteral("ViewClose"));
}

} // namespace Tallowin
