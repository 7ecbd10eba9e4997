// The view-factory registry: one factory per view-model class, registered at start-up.
#pragma once

#include <QMetaObject>

#include <memory>

namespace Tallowin {

class TViewModel;

/// Base of every view's factory. A factory names the view-model class whose views it makes.
/// The registry owns the registered factories for the life of the process; factories are
/// registered at start-up on the main thread and read afterwards.
class TViewFactory
{
public:
    virtual ~TViewFactory() = default;

    /// The view-model class this factory makes views for.
    virtual const QMetaObject &ViewModelClass() const = 0;
    /// Creates the window-level container that will host the view (owned as that container's
    /// kind says: an application form, or unowned for the splash window).
    virtual QObject *CreateViewContainer(TViewModel *viewModel) const = 0;
    /// Creates the view's controls inside view and binds them to viewModel (and, where the view
    /// needs it, to objects of mainViewModel, which is null until the main view model's view has
    /// been initialized).
    virtual void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const = 0;

    /// Appends factory to the registry; throws ECustomException "View factory already registered
    /// for " + the view-model class name (without namespace) when a factory for the same view-model
    /// class is registered already (the registry is then unchanged). Null is ignored.
    static void RegisterViewFactoryClass(std::unique_ptr<TViewFactory> factory);

    /// Registers a new TFactory.
    template <class TFactory> static void RegisterViewFactoryClass()
    {
        RegisterViewFactoryClass(std::make_unique<TFactory>());
    }

    /// The factory registered for exactly that view-model class; null when there is none.
    static const TViewFactory *FindViewFactory(const QMetaObject &viewModelClass);

    /// Creates the container through the factory of the view model's exact class and initializes
    /// it; returns the container. Throws ECustomException "View factory class not found for " +
    /// the class name when no factory serves that class.
    static QObject *CreateView(TViewModel *viewModel);
    /// Sets the view model's ViewContainer to view (before any check), remembers the view model as
    /// the main view model when none is remembered yet and its class answers IsMainViewModel, then
    /// binds through the factory of its exact class. Throws as CreateView.
    static void InitializeView(TViewModel *viewModel, QObject *view);
    /// The main view model remembered by InitializeView; null before (or once it is gone).
    static TViewModel *MainViewModel();
};

} // namespace Tallowin
