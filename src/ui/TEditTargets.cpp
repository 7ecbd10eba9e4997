/*
 * Finds the edit or find target of a control by asking registered factories in turn; each kind has
 * its own list, filled by its register function and walked by its lookup.
 */
#include "ui/IEditTarget.h"
#include "ui/IFindTarget.h"

#include <vector>

namespace Tallowin {

namespace {

std::vector<TEditTargetFactory> &EditTargetFactories()
{
    // Built on the first call, so static initialisers elsewhere can register in whatever order
    // they run.
    static std::vector<TEditTargetFactory> factories;
    return factories;
}

std::vector<TFindTargetFactory> &FindTargetFactories()
{
    static std::vector<TFindTargetFactory> factories;
    return factories;
}

} // namespace

void RegisterEditTargetFactory(TEditTargetFactory factory)
{
    if (factory)
        EditTargetFactories().push_back(std::move(factory));
}

std::shared_ptr<IEditTarget> GetEditTarget(QObject *control)
{
    if (!control)
        return nullptr;
    // The first factory to return a target wins, so registration order is priority. A factory must
    // not register another while it runs: growing the vector would invalidate this loop.
    for (const TEditTargetFactory &factory : EditTargetFactories()) {
        if (std::shared_ptr<IEditTarget> target = factory(control))
            return target;
    }
    return nullptr;
}

void RegisterFindTargetFactory(TFindTargetFactory factory)
{
    if (factory)
        FindTargetFactories().push_back(std::move(factory));
}

std::shared_ptr<IFindTarget> GetFindTarget(QObject *control)
{
    if (!control)
        return nullptr;
    for (const TFindTargetFactory &factory : FindTargetFactories()) {
        if (std::shared_ptr<IFindTarget> target = factory(control))
            return target;
    }
    return nullptr;
}

} // namespace Tallowin
