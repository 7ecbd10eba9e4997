/*
 * Pairs the shell's placeholder classes for the DDL and SQL tabs with their real view model
 * classes, then registers the SQL tab's event adapters.
 */
#include "tabs/TabViewModels.h"

#include "shell/TTabPlaceholders.h"
#include "tabs/TTallowinDDLViewModel.h"
#include "tabs/TTallowinSQLViewModel.h"

namespace Tallowin {

void RegisterTabViewModels()
{
    RegisterFixedTabClass(TTallowinDDLTabStandIn::staticMetaObject, TTallowinDDLViewModel::staticMetaObject);
    RegisterFixedTabClass(TTallowinSQLTabStandIn::staticMetaObject, TTallowinSQLViewModel::staticMetaObject);
    RegisterSQLTabEventHandlers();
}

} // namespace Tallowin
