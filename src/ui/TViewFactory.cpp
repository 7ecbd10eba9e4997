#include "ui/TViewFactory.h"

#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"

#include <vector>

namespace Tallowin {

namespace {

// Filled during start-up registration on the main thread, read afterwards.
std::vector<std::unique_ptr<TViewFactory>> &Factories()
{
    static std::vector<std::unique_ptr<TViewFactory>> factories;
    return factories;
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
    for (const auto &factory : Factories())
        if (&factory->ViewModelClass() == &viewModelClass)
            return factory.get();
    return nullptr;
}

} // namespace Tallowin
