/*
 * Keeps the two hooks of code completion, a window factory and a provider of the shared object, in
 * function-local statics that start empty. Setting a hook replaces the previous one; the next
 * lookup sees it.
 */
#include "ui/ICompletionProposalWindow.h"

namespace Tallowin {

namespace {

TCompletionWindowFactory &WindowFactory()
{
    static TCompletionWindowFactory factory;
    return factory;
}

TCompletionProposalProvider &ProposalProvider()
{
    static TCompletionProposalProvider provider;
    return provider;
}

} // namespace

void SetCompletionWindowFactory(TCompletionWindowFactory factory)
{
    WindowFactory() = std::move(factory);
}

const TCompletionWindowFactory &CompletionWindowFactory()
{
    return WindowFactory();
}

void SetCompletionProposalProvider(TCompletionProposalProvider provider)
{
    ProposalProvider() = std::move(provider);
}

QObject *SharedCompletionProposal()
{
    const TCompletionProposalProvider &provider = ProposalProvider();
    // Calling an empty std::function would throw, so an unset provider answers null.
    return provider ? provider() : nullptr;
}

} // namespace Tallowin
