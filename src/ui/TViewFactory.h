// The view-factory registry: one factory per view-model class, registered at start-up.
#pragma once

#include <QMetaObject>

#include <memory>

namespace Tallowin {

/// Base of every view's factory. A factory names the view-model class whose views it makes.
/// The registry owns the registered factories for the life of the process; factories are
/// registered at start-up on the main thread and read afterwards.
class TViewFactory
{
public:
    virtual ~TViewFactory() = default;

    /// The view-model class this factory makes views for.
    virtual const QMetaObject &ViewModelClass() const = 0;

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
};

} // namespace Tallowin
