// The view factory of the widget views: its container is a view form.
#pragma once

#include "ui/TViewFactory.h"

namespace Tallowin {

/// Base of every product factory: makes a TViewForm named after the view-model class, with
/// placement persistence on. The first form that is not the splash window becomes the
/// application's main form; forms of other view models than the main one get a system menu and
/// a maximize button but no minimize button. Product factories override ViewModelClass and
/// BindViewModelToView. Registered once; main thread.
class TViewFactoryVcl : public TViewFactory
{
public:
    QObject *CreateViewContainer(TViewModel *viewModel) const override;
};

} // namespace Tallowin
