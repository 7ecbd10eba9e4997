/*
 * Keeps the installed implementation alive in one function-local shared pointer, from which
 * callers get a raw, non-owning pointer.
 */
#include "maintenance/IMaintenanceUi.h"

namespace Tallowin {

namespace {

std::shared_ptr<IMaintenanceUi> &InstalledUi()
{
    static std::shared_ptr<IMaintenanceUi> ui;
    return ui;
}

} // namespace

IMaintenanceUi *MaintenanceUi()
{
    return InstalledUi().get();
}

void SetMaintenanceUi(std::shared_ptr<IMaintenanceUi> ui)
{
    InstalledUi() = std::move(ui);
}

} // namespace Tallowin
