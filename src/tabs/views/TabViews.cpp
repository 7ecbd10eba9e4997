/*
 * Gathers the start-up registration of the tab views, their view models and the shared SQL
 * completion in one call. The Data and SQL tabs go through functions of their own, since they
 * register more than a view factory.
 */
#include "tabs/views/TabViews.h"

#include "tabs/TCompletionProposal.h"
#include "tabs/TabViewModels.h"
#include "tabs/views/TTallowinDDLViewFactory.h"
#include "tabs/views/TTallowinDataViewFactory.h"
#include "tabs/views/TTallowinDbPropertiesViewFactory.h"
#include "tabs/views/TTallowinSQLViewFactory.h"
#include "ui/views/TSynCompletionProposal.h"

namespace Tallowin {

void RegisterTabViews()
{
    RegisterTabViewModels();
    TViewFactory::RegisterViewFactoryClass<TTallowinDDLViewFactory>();
    TViewFactory::RegisterViewFactoryClass<TTallowinDbPropertiesViewFactory>();
    RegisterDataTab();
    RegisterSQLTab();
    // The shared SQL completion and its list window.
    RegisterCompletionProposalWindow();
    RegisterCompletionProposal();
}

} // namespace Tallowin
