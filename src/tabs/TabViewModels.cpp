#include "tabs/TabViewModels.h"

#include "shell/TTabPlaceholders.h"
#include "tabs/TTallowinDDLViewModel.h"

namespace Tallowin {

void RegisterTabViewModels()
{
    RegisterFixedTabClass(TTallowinDDLTabStandIn::staticMetaObject, TTallowinDDLViewModel::staticMetaObject);
}

} // namespace Tallowin
