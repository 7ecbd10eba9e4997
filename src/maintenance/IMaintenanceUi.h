// What the maintenance models show the user through windows of the presentation layer: the
// one-line input, the read-only text viewer, the outcome messages, the save-file choice, the
// long-operation runner and the check, repair, recover and backup windows. The composition root
// installs the widget side.
#pragma once

#include "maintenance/TDatabaseTask.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;
class TMetadataList;

/// What a file dialog of database files starts with; the implementation adds the default
/// extension and the filter of database files.
struct TDatabaseFileDialogSetup
{
    QString Title;
    QString InitialDir;
    /// Added to the dialog's own options.
    TOpenOptions Options;
};

/// The dialogs and windows of the maintenance models. The application installs the widget
/// implementation; tests install a fake that records and answers. Every window is modal, over
/// the connection given (not owned). Main thread.
class IMaintenanceUi
{
public:
    virtual ~IMaintenanceUi() = default;

    /// Asks for one text under the caption with the prompt: typed when values is empty, chosen
    /// from values otherwise (value preselected). True on OK with value set; false on cancel,
    /// value unchanged.
    virtual bool InputText(const QString &caption, const QString &prompt, const QStringList &values,
                           QString &value) = 0;
    /// Shows the text read-only in a window with the caption, until the user closes it.
    virtual void ViewText(const QString &caption, const QString &text) = 0;
    /// The application's message box of the type (information, warning or error) with OK.
    virtual void ShowMessage(const QString &text, TMsgDlgType type) = 0;
    /// The save dialog of database files; true with fileName set when the user confirmed one.
    virtual bool SaveDatabaseFileName(const TDatabaseFileDialogSetup &setup, QString &fileName) = 0;
    /// Runs the command in the long-operation window and returns how it ended once the window
    /// closed.
    virtual TTaskResult RunTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args) = 0;
    /// The database check window.
    virtual void ShowDatabaseCheck(TDLSQLiteDatabase &database) = 0;
    /// The repair and the recover window; before and after run around an in-place swap.
    virtual void ShowRepair(TDLSQLiteDatabase &database, std::function<void()> before, std::function<void()> after) = 0;
    virtual void ShowRecover(TDLSQLiteDatabase &database, std::function<void()> before,
                             std::function<void()> after) = 0;
    /// The backup window, its file dialog set up as given; returns the file name its edit holds
    /// when it closed.
    virtual QString ShowBackup(TDLSQLiteDatabase &database, const TDatabaseFileDialogSetup &setup) = 0;
    /// The disk space analyzer over the database file, modal; nothing while one is open.
    virtual void ShowAnalyzer(const QString &title, const QString &fileName) = 0;
    /// The open statements window over the open databases (not owned), modeless: returns at once.
    virtual void ShowOpenStatements(TMetadataList *metadataList) = 0;
};

/// The installed implementation; null until one is installed.
IMaintenanceUi *MaintenanceUi();
/// Installs the implementation (null removes it).
void SetMaintenanceUi(std::shared_ptr<IMaintenanceUi> ui);

} // namespace Tallowin
