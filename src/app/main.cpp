// The composition root: the entry routine of the app library, then the process ends at once.

#include "app/TallowinStartup.h"
#include "maintenance/TDbPropertiesItems.h"
#include "maintenance/views/TMaintenanceUiVcl.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "tabs/views/TabViews.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The widget views of the program: the object editor with the dialogs built on it, the column
// models of the Database tab's grids with the maintenance dialogs, the document tabs' and the
// main window's.
void RegisterViews()
{
    Tallowin::RegisterVclObjectEditor();
    Tallowin::RegisterDbPropertiesViewModels();
    Tallowin::RegisterMaintenanceUi();
    Tallowin::RegisterTabViews();
    Tallowin::RegisterMainWindowViews();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int exitCode = Tallowin::RunTallowin(&RegisterViews);
    // The log is on disk already (direct mode), and no shut-down of the units runs after the
    // main block.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
