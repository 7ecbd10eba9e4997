// The composition root: the entry routine of the app library, then the process ends at once.

#include "app/TallowinStartup.h"
#include "maintenance/TDbPropertiesItems.h"
#include "maintenance/views/TMaintenanceUiVcl.h"
#include "maintenance/views/TTallowinLogViewFactory.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "tabs/views/DataGridRoutines.h"
#include "tabs/views/TabViews.h"
#include "transfer/views/TTextTransferUiVcl.h"
#include "ui/FileTypeUtils.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The filter of the database file dialogs: the associated and the default extensions.
QString DatabaseFilesFilter()
{
    const Tallowin::TTallowinSettings *settings = Tallowin::ApplicationSettings();
    return Tallowin::DatabaseFileFilter(Tallowin::GetAssociatedExtensions(),
                                        settings ? settings->DefaultDBExtensions() : QStringList());
}

// The widget views of the program: the object editor with the dialogs built on it (the theme
// rows' editor at its place among the editors, the Options dialog's model), the column models of
// the Database tab's grids with the maintenance dialogs and windows (their file dialogs with the
// database commands' filter and default extension), the import and export dialogs (grid captions
// from the Data tab's routine), the document tabs' with the SQL log's, and the main window's.
void RegisterViews()
{
    Tallowin::RegisterVclObjectEditor(&Tallowin::RegisterThemePropertyEditor);
    Tallowin::RegisterTallowinSettingsViewModel();
    Tallowin::RegisterDbPropertiesViewModels();
    Tallowin::RegisterMaintenanceUi({&DatabaseFilesFilter, Tallowin::DefaultDatabaseExtension()});
    Tallowin::RegisterTextTransferUi(&Tallowin::GetGridCaption);
    Tallowin::RegisterTabViews();
    Tallowin::RegisterLogView();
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
