// What the analyzer and open statements window tests share beside the engine tests' helpers: a
// service of the registry the test sets.
#pragma once

#include "foundation/TServices.h"
#include "maintenance/AnalyzerTestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Tallowin::Test {

/// Registers once a switchable service of interface I and sets it (null: as if missing).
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
