// A switchable service for tests: the registry answers with whatever instance the test set last.
#pragma once

#include "foundation/TServices.h"

#include <functional>
#include <memory>

namespace Tallowin::Test {

/// Registers once per process a service of I that answers with the instance set last (null: as
/// if the service were missing).
template <class I> void UseTestService(std::shared_ptr<I> value)
{
    static std::shared_ptr<I> current;
    static const bool registered = [] {
        RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<I, I>>(
            std::function<std::shared_ptr<I>()>([] { return current; })));
        return true;
    }();
    Q_UNUSED(registered);
    current = std::move(value);
}

} // namespace Tallowin::Test
