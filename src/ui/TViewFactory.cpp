/*
 * Finds the factory registered for a view model's class and uses it to create the view and bind
 * the two together. Factories have to be registered first; CreateView then makes the container and
 * passes it to InitializeView, which can also be called with an existing view.
 */
#include "ui/TViewFactory.h"

#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "ui/TViewModel.h"

#include <QPointer>

#include <vector>

namespace Tallowin {

namespace {

// Filled during start-up registration on the main thread, read afterwards.
std::vector<std::unique_ptr<TViewFactory>> &Factories()
{
    static std::vector<std::unique_ptr<TViewFactory>> factories;
    return factories;
}

// Set once, by the first main view model whose view is initialized; never replaced.
QPointer<TViewModel> &RememberedMainViewModel()
{
    static QPointer<TViewModel> mainViewModel;
    return mainViewModel;
}

// Separate from the pointer, which turns null when the view model is destroyed; the flag stays
// true, so no later one takes its place.
bool &MainViewModelRemembered()
{
    static bool remembered = false;
    return remembered;
}

const TViewFactory &RequireFactory(const TViewModel *viewModel)
{
    const TViewFactory *factory = TViewFactory::FindViewFactory(*viewModel->metaObject());
    if (!factory)
        throw ECustomException(QStringLiteral("View factory class not found for ") +
                               ClassNameOf(*viewModel->metaObject()));
    return *factory;
}

} // namespace

void TViewFactory::RegisterViewFactoryClass(std::unique_ptr<TViewFactory> factory)
{
    if (!factory)
        return;
    const QMetaObject &viewModelClass = factory->ViewModelClass();
    if (FindViewFactory(viewModelClass))
        throw ECustomException(QStringLiteral("View factory already registered for ") + ClassNameOf(viewModelClass));
    Factories().push_back(std::move(factory));
}

const TViewFactory *TViewFactory::FindViewFactory(const QMetaObject &viewModelClass)
{
    // Compares meta-object addresses, so only the exact class matches; a subclass needs its own
    // factory.
    for (const auto &factory : Factories())
        if (&factory->ViewModelClass() == &viewModelClass)
            return factory.get();
    return nullptr;
}

QObject *TViewFactory::CreateView(TViewModel *viewModel)
{
    QObject *view = RequireFactory(viewModel).CreateViewContainer(viewModel);
    InitializeView(viewModel, view);
    return view;
}

void TViewFactory::InitializeView(TViewModel *viewModel, QObject *view)
{
    // Set before binding, so the factory can already rely on the container.
    viewModel->SetViewContainer(view);
    const TViewFactory &factory = RequireFactory(viewModel);
    // Comes before the binding, so the first main view model is passed to its own binding as the
    // main one.
    if (!MainViewModelRemembered() && TViewModel::IsMainViewModel(*viewModel->metaObject())) {
        MainViewModelRemembered() = true;
        RememberedMainViewModel() = viewModel;
    }
    factory.BindViewModelToView(viewModel, RememberedMainViewModel().data(), view);
}

TViewModel *TViewFactory::MainViewModel()
{
    return RememberedMainViewModel().data();
}

} // namespace Tallowin
