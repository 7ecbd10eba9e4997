// The main view model's SQL-tab commands: new, open, save and close SQL tabs, the forwarding of
// the SQL commands to the selected SQL tab, the auto-save of untitled work and the checks made
// before the main window closes. SQL tabs are reached by their published names, since their class
// lives above the shell.
#include "foundation/TServices.h"
#include "foundation/TallowinFolders.h"
#include "objecteditor/TInputQuery.h"
#include "platform/dataaccess/TDataSet.h"
#include "schema/TMetadataList.h"
#include "shell/SettingsPersistence.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/ToolRoutines.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/IOpenDialog.h"
#include "ui/IOptionDialog.h"
#include "ui/Localization.h"
#include "ui/TViewModelList.h"

#include <QDir>
#include <QFileInfo>

namespace Tallowin {

namespace {

// Drives the SQL tabs through properties and methods looked up by name, and guards the closing of
// the main window. The commands act on the selected tab when IsSQLTab accepts it; the results
// command selects or makes one first. Auto-save gives untitled tabs numbered files and stores the
// file list in the settings, from which RestoreSQLTabs opens the files again. ViewCloseQuery goes
// through pending edits, open transactions and unsaved files in that order, and a refusal at one
// stage skips the questions of the later ones. The cell prompt, modal query and comment toggle are
// process-wide functions that the static-style setters replace.
TTallowinMainViewModel::TTextPrompt &CellValuePrompt()
{
    static TTallowinMainViewModel::TTextPrompt prompt;
    return prompt;
}

// The function-local static is made on first use and shared by the whole process. While it is
// empty, ModalDialogOpen answers false.
std::function<bool()> &ModalDialogQuery()
{
    static std::function<bool()> query;
    return query;
}

// Calls the method at once, before returning. False means there was no tab or it has no invokable
// method of that name and signature; it says nothing of what the method did.
bool Invoke(QObject *tab, const char *method)
{
    return tab && QMetaObject::invokeMethod(tab, method, Qt::DirectConnection);
}

// The result starts as false, so a tab without the method looks like one that refused: it is not
// closed and its save counts as failed. The flag chooses the signature, since Qt matches the
// arguments as well as the name; without it the argument is ignored.
bool InvokeBool(QObject *tab, const char *method, const QString &argument, bool withArgument)
{
    bool result = false;
    if (!tab)
        return false;
    if (withArgument)
        QMetaObject::invokeMethod(tab, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                  Q_ARG(QString, argument));
    else
        QMetaObject::invokeMethod(tab, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

// A tab without the property (the stand-in) has nothing to save.
bool TabSaved(const QObject *tab)
{
    const QVariant saved = tab->property("Saved");
    return !saved.isValid() || saved.toBool();
}

// A tab without the property gives an empty string and is therefore treated as untitled.
QString TabFileName(const QObject *tab)
{
    return tab->property("FileName").toString();
}

// The dataset a tab shows, when it publishes one.
TDataSet *TabDataSet(const QObject *tab)
{
    return qobject_cast<TDataSet *>(tab->property("DataSet").value<QObject *>());
}

// Numbers start at 1 in the callers, so the second untitled tab gets Settings/Query_2.sql below
// the user data folder.
QString AutoSaveFileName(int number)
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("Settings/Query_%1.sql").arg(number));
}

std::function<void()> &CommentToggle()
{
    static std::function<void()> toggle;
    return toggle;
}

// The option dialog's answer; without an option dialog service (a model run without its window)
// the default button's.
int AskOption(const QString &caption, const QString &prompt, const QStringList &options, int defaultAction,
              int cancelAction)
{
    // ViewCloseQuery passes 0 as the default, so without the service its questions are answered
    // with Apply, Commit and Save.
    const std::shared_ptr<IOptionDialog> dialog = GetService<IOptionDialog>();
    return dialog ? dialog->GetOption(caption, prompt, options, defaultAction, cancelAction) : defaultAction;
}

bool ModalDialogOpen()
{
    const std::function<bool()> &query = ModalDialogQuery();
    return query && query();
}

} // namespace

void TTallowinMainViewModel::SetCellValuePrompt(TTextPrompt prompt)
{
    CellValuePrompt() = std::move(prompt);
}

void TTallowinMainViewModel::SetModalDialogQuery(std::function<bool()> query)
{
    ModalDialogQuery() = std::move(query);
}

void TTallowinMainViewModel::SetCommentToggle(std::function<void()> toggle)
{
    CommentToggle() = std::move(toggle);
}

// --- finding and making SQL tabs ---------------------------------------------------------------

QList<TViewModel *> TTallowinMainViewModel::SQLTabs() const
{
    // Keeps the order of the view model list, on which the numbering of untitled tabs relies.
    // Without a list the result is empty.
    QList<TViewModel *> tabs;
    for (int i = 0; FViewModels && i < FViewModels->Count(); ++i) {
        if (IsSQLTab(FViewModels->Items(i)))
            tabs.append(FViewModels->Items(i));
    }
    return tabs;
}

TViewModel *TTallowinMainViewModel::NewSQLTab()
{
    return CreateTab(FixedTabClass(TTallowinSQLTabStandIn::staticMetaObject));
}

void TTallowinMainViewModel::NewSQLTabWithSQL(QObject *, const QString &sql)
{
    NewSQLTab()->setProperty("SQL", sql);
}

// Searches from the last tab backwards and takes the first whose text is blank; spaces and line
// breaks alone count as blank. The tab found becomes the selected one.
TViewModel *TTallowinMainViewModel::GetEmptySQLTab()
{
    const QList<TViewModel *> tabs = SQLTabs();
    for (auto it = tabs.crbegin(); it != tabs.crend(); ++it) {
        if ((*it)->property("SQL").toString().trimmed().isEmpty()) {
            FViewModels->SetSelected(*it);
            return *it;
        }
    }
    return NewSQLTab();
}

// Opens the script in the tab that already has the file, the last one if there are several, and
// otherwise in an empty tab. Open is invoked in both cases, so a tab that already shows the file
// is asked to open it again.
void TTallowinMainViewModel::OpenSQLScript(const QString &fileName)
{
    TViewModel *tab = nullptr;
    for (TViewModel *candidate : SQLTabs()) {
        if (SameFileName(TabFileName(candidate), fileName))
            tab = candidate;
    }
    if (tab)
        FViewModels->SetSelected(tab);
    else
        tab = GetEmptySQLTab();
    QMetaObject::invokeMethod(tab, "Open", Qt::DirectConnection, Q_ARG(QString, fileName));
}

void TTallowinMainViewModel::OpenRecentSQLScript(QObject *, const QString &fileName)
{
    OpenSQLScript(fileName);
}

// False when the popup was not opened on a SQL tab, even if SQL tabs exist, because there is then
// no tab to keep.
bool TTallowinMainViewModel::HasOtherSQLTabs() const
{
    if (!IsSQLTab(FLastPopupTab.data()))
        return false;
    for (TViewModel *tab : SQLTabs()) {
        if (tab != FLastPopupTab.data())
            return true;
    }
    return false;
}

// --- commands ------------------------------------------------------------------------------------

void TTallowinMainViewModel::acNewSQLTabExecute(QObject *)
{
    NewSQLTab();
}

void TTallowinMainViewModel::acOpenSQLScriptExecute(QObject *)
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    TTallowinSettings *settings = ApplicationSettings();
    dialog->SetDefaultExt(QStringLiteral("*.sql"));
    dialog->SetFilter(Localize(QStringLiteral("SQL files")) + QStringLiteral(" (*.sql)|*.sql|") +
                      Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*"));
    // The dialog also works without settings; only the remembered folder is lost.
    if (settings)
        dialog->SetInitialDir(settings->GetValues(QStringLiteral("LastSQLScriptFolder")));
    if (!dialog->Execute())
        return;
    const QString fileName = dialog->GetFileName();
    // Stores the folder alone: for scripts/a.sql it is the absolute path of scripts.
    if (settings)
        settings->SetValues(QStringLiteral("LastSQLScriptFolder"), QFileInfo(fileName).absolutePath());
    OpenSQLScript(fileName);
}

void TTallowinMainViewModel::acSaveSQLScriptExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        InvokeBool(FSelectedViewModel.data(), "Save", QString(), false);
}

void TTallowinMainViewModel::acSaveSQLScriptAsExecute(QObject *)
{
    // The empty string is passed with the flag set because SaveAs is looked up with a string
    // parameter; without the flag Qt would search for a SaveAs that takes none.
    if (IsSQLTab(FSelectedViewModel.data()))
        InvokeBool(FSelectedViewModel.data(), "SaveAs", QString(), true);
}

void TTallowinMainViewModel::acViewSQLResultsExecute(QObject *)
{
    if (!IsSQLTab(FSelectedViewModel.data())) {
        const QList<TViewModel *> tabs = SQLTabs();
        if (tabs.isEmpty())
            NewSQLTab();
        else
            FViewModels->SetSelected(tabs.first());
    }
    // Tested again and not assumed: the branch above relies on selecting or creating a tab to
    // update FSelectedViewModel, and nothing is invoked if that did not happen.
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "ShowSQLResults");
}

void TTallowinMainViewModel::acFormatSQLExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "FormatSQL");
}

void TTallowinMainViewModel::acExecuteSQLExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "ExecuteSQL");
}

void TTallowinMainViewModel::acExecuteCurrentSQLLineExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "ExecuteSQLCurrentLine");
}

void TTallowinMainViewModel::acExecuteCurrentSQLStatementExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "ExecuteSQLCurrentStatement");
}

void TTallowinMainViewModel::acExplainQueryPlanExecute(QObject *)
{
    if (IsSQLTab(FSelectedViewModel.data()))
        Invoke(FSelectedViewModel.data(), "ExplainQueryPlan");
}

// --- closing SQL tabs ------------------------------------------------------------------------------

namespace {

// Removes the tab when it is a SQL tab that agrees to close; true when it went.
bool CloseWhenAllowed(TViewModelList &tabs, TViewModel *tab)
{
    // The tests run from left to right. A tab that has already left the list is not asked, and
    // CanClose comes last so that only a tab that can really be removed is put to the question.
    if (!IsSQLTab(tab) || tabs.IndexOf(tab) < 0 || !InvokeBool(tab, "CanClose", QString(), false))
        return false;
    tabs.Remove(tab);
    return true;
}

// Queues the closing of the tab when it is a SQL tab; it goes when it agrees to close.
void QueueCloseSQLTab(TTallowinMainViewModel &model, TViewModel *tab)
{
    if (!IsSQLTab(tab))
        return;
    // Model and tab may both be destroyed before the queued call runs, so it holds guarded
    // pointers and checks them first.
    QPointer<TTallowinMainViewModel> self = &model;
    QPointer<TViewModel> target = tab;
    // Queued so that the tab is removed from the event loop and not while the command that closes
    // it is still running. With the model as context, Qt drops the call when the model is
    // destroyed first.
    QMetaObject::invokeMethod(
        &model,
        [self, target]() {
            if (self && target)
                CloseWhenAllowed(*self->ViewModels(), target);
        },
        Qt::QueuedConnection);
}

} // namespace

void TTallowinMainViewModel::acCloseSQLTabExecute(QObject *)
{
    QueueCloseSQLTab(*this, FSelectedViewModel.data());
}

void TTallowinMainViewModel::acCloseSQLTabFromTabExecute(QObject *)
{
    QueueCloseSQLTab(*this, qobject_cast<TViewModel *>(FLastPopupTab.data()));
}

void TTallowinMainViewModel::acCloseOtherSQLTabsFromTabExecute(QObject *)
{
    TViewModel *keep = qobject_cast<TViewModel *>(FLastPopupTab.data());
    if (!IsSQLTab(keep))
        return;
    // The tabs are collected before the first one is closed, because closing changes the list they
    // come from. The guarded pointers turn null if a tab is destroyed while an earlier one is
    // being closed.
    QList<QPointer<TViewModel>> others;
    for (TViewModel *tab : SQLTabs()) {
        if (tab != keep)
            others.append(tab);
    }
    // A tab that refuses to close stays, and the loop goes on with the next one.
    for (const QPointer<TViewModel> &tab : others) {
        if (tab)
            CloseWhenAllowed(*FViewModels, tab);
    }
}

// --- grid and text commands ----------------------------------------------------------------------

void TTallowinMainViewModel::acSetCellsToValueExecute(QObject *)
{
    TTallowinSettings *settings = ApplicationSettings();
    const QString last = settings ? settings->GetValues(QStringLiteral("LastSetCellValue")) : QString();
    const QString caption = Localize(QStringLiteral("Set cells to the same value"));
    const QString prompt = Localize(QStringLiteral("Enter the value to set the cells to")) + QLatin1Char(':');
    // The last value serves both as the initial text and as the default handed to the prompt.
    QString text = last;
    const TTextPrompt &ask = CellValuePrompt();
    // An installed prompt takes the place of InputQuery. Either one returns false on cancel, and
    // then neither the cells nor the remembered value change.
    const bool confirmed =
        ask ? ask(caption, prompt, text, last) : InputQuery(caption, prompt, text, last, true, false, true);
    if (!confirmed)
        return;
    // The writer gets the converted value, while the settings below keep the text as it was typed,
    // so that it can be offered again next time.
    if (const TCellsWriter &writer = CellsWriter())
        writer(FCurrentGrid, CurrentDatabase(), TextToCellValue(text));
    if (settings)
        settings->SetValues(QStringLiteral("LastSetCellValue"), text);
}

void TTallowinMainViewModel::acCommentTextExecute(QObject *)
{
    // The code editor under the focus toggles its own line comments (the window layer installs it).
    if (const std::function<void()> &toggle = CommentToggle())
        toggle();
}

// --- after a run, auto-save and closing ------------------------------------------------------------

void TTallowinMainViewModel::AfterExecuteSQL(QObject *, const QString &)
{
    ScheduleEnableActions();
}

// Gives one name per SQL tab in tab order. For the tabs a.sql, untitled, b.sql, untitled the list
// is a.sql, Query_1.sql, b.sql, Query_2.sql, the generated ones with their full path. SaveSQLTabs
// counts in the same way, and the two must stay in step or the list would name files that were not
// written.
QStringList TTallowinMainViewModel::SQLFileList() const
{
    QStringList files;
    int untitled = 0;
    for (TViewModel *tab : SQLTabs()) {
        const QString fileName = TabFileName(tab);
        files.append(fileName.trimmed().isEmpty() ? AutoSaveFileName(++untitled) : fileName);
    }
    return files;
}

namespace {

// Saves every SQL tab: a titled one with Save when it is not saved, every untitled one under its
// auto-save name. True when each save succeeded.
bool SaveSQLTabs(const QList<TViewModel *> &tabs)
{
    // The save call stands to the left of && in the lines below, so it runs even after an earlier
    // failure. With the operands swapped, the first failure would keep the remaining tabs from
    // being saved.
    bool allSaved = true;
    int untitled = 0;
    for (TViewModel *tab : tabs) {
        // An untitled tab is written without looking at Saved, because SQLFileList names its file
        // in any case.
        if (TabFileName(tab).trimmed().isEmpty())
            allSaved = InvokeBool(tab, "SaveAs", AutoSaveFileName(++untitled), true) && allSaved;
        else if (!TabSaved(tab))
            allSaved = InvokeBool(tab, "Save", QString(), false) && allSaved;
    }
    return allSaved;
}

bool AnyUnsaved(const QList<TViewModel *> &tabs)
{
    for (const TViewModel *tab : tabs) {
        if (!TabSaved(tab))
            return true;
    }
    return false;
}

} // namespace

// Does nothing unless auto-save is switched on. The settings are written only when a tab was
// unsaved or the file list changed, so a call with nothing new costs no write. With ignoreErrors
// set, exceptions end here; otherwise they reach the caller.
void TTallowinMainViewModel::SaveOpenFiles(bool ignoreErrors)
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings || !settings->AutoSaveFiles())
        return;
    try {
        bool changed = false;
        const QList<TViewModel *> tabs = SQLTabs();
        if (AnyUnsaved(tabs)) {
            SaveSQLTabs(tabs);
            changed = true;
        }
        // Read after the saving, so that a name a tab took on through it is already in the list.
        const QStringList files = SQLFileList();
        if (files != settings->SQLFiles()) {
            settings->SetSQLFiles(files);
            changed = true;
        }
        if (changed)
            SaveSettings();
    } catch (...) {
        if (!ignoreErrors)
            throw;
    }
}

void TTallowinMainViewModel::RestoreSQLTabs()
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    for (const QString &fileName : settings->SQLFiles()) {
        // A listed file that was deleted or moved since is passed over without a message.
        if (!QFileInfo::exists(fileName))
            continue;
        // The first file can thus go into a blank tab that is already there; once a tab has text,
        // the next file gets another one.
        TViewModel *tab = GetEmptySQLTab();
        QMetaObject::invokeMethod(tab, "Open", Qt::DirectConnection, Q_ARG(QString, fileName));
    }
}

// canClose comes in with the caller's answer, and a stage asks its question only while it is still
// true. Edits come before transactions so that posted records are part of what is then committed
// or rolled back. What one stage has done stays done: after Commit, cancelling at the unsaved
// files keeps the window open but does not bring the transaction back.
void TTallowinMainViewModel::ViewCloseQuery(QObject *, bool &canClose)
{
    // While a modal dialog is open, closing is refused without asking anything.
    if (ModalDialogOpen()) {
        canClose = false;
        return;
    }
    // 1. Pending edits.
    QList<TDataSet *> editing;
    for (int i = 0; FViewModels && i < FViewModels->Count(); ++i) {
        TDataSet *dataSet = TabDataSet(FViewModels->Items(i));
        // Only datasets in edit or insert state count; a tab that publishes no dataset gives null
        // and is passed over.
        if (dataSet && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert))
            editing.append(dataSet);
    }
    if (canClose && !editing.isEmpty()) {
        const int answer =
            AskOption(Localize(QStringLiteral("Pending changes")), Localize(QStringLiteral("Apply pending changes?")),
                      {Localize(QStringLiteral("Apply")), Localize(QStringLiteral("Do not apply")),
                       Localize(QStringLiteral("Cancel"))},
                      0, 2);
        // Answer 0 posts the edits and 1 goes on without posting them. Anything else counts as
        // cancel, including a value outside the offered options.
        if (answer == 0) {
            for (TDataSet *dataSet : editing)
                dataSet->Post();
        } else if (answer != 1)
            canClose = false;
    }
    // 2. Open transactions.
    QList<TDLSQLiteDatabase *> inTransaction;
    for (int i = 0; FMetadataList && i < FMetadataList->Count(); ++i) {
        TDLSQLiteMetadata *metadata = FMetadataList->Items(i);
        TDLSQLiteDatabase *database = metadata ? metadata->Database() : nullptr;
        // The connection is tested first, so a closed database is not asked about its transaction.
        if (database && database->Connected() && database->GetInTransaction())
            inTransaction.append(database);
    }
    if (canClose && !inTransaction.isEmpty()) {
        const int answer = AskOption(Localize(QStringLiteral("Active transaction")),
                                     Localize(QStringLiteral("Commit or rollback active transactions?")),
                                     {Localize(QStringLiteral("Commit")), Localize(QStringLiteral("Rollback")),
                                      Localize(QStringLiteral("Cancel"))},
                                     0, 2);
        // The one answer holds for every open transaction. On cancel the loop changes nothing, and
        // the test after it refuses the closing.
        for (TDLSQLiteDatabase *database : inTransaction) {
            if (answer == 0)
                database->Commit();
            else if (answer == 1)
                database->Rollback();
        }
        if (answer != 0 && answer != 1)
            canClose = false;
    }
    // 3. Unsaved files. The scripting tab counts as saved until it has its own class.
    TTallowinSettings *settings = ApplicationSettings();
    const QList<TViewModel *> tabs = SQLTabs();
    const bool unsaved = AnyUnsaved(tabs);
    // Can be true with nothing unsaved, for example after a saved tab was closed: the stored list
    // still names its file.
    const bool listDiffers = settings && SQLFileList() != settings->SQLFiles();
    if (canClose && (unsaved || listDiffers)) {
        // Stays 0, meaning save, when no question is needed: either auto-save is on or only the
        // file list differs.
        int answer = 0;
        if (unsaved && !(settings && settings->AutoSaveFiles()))
            answer = AskOption(Localize(QStringLiteral("Unsaved files")),
                               Localize(QStringLiteral("Save all modified files?")),
                               {Localize(QStringLiteral("Save")), Localize(QStringLiteral("Discard")),
                                Localize(QStringLiteral("Cancel"))},
                               0, 2);
        // With nothing unsaved the closing goes ahead without saving. Otherwise every save must
        // succeed, so one failed file keeps the window open.
        if (answer == 0)
            canClose = !unsaved || SaveSQLTabs(tabs);
        else if (answer != 1)
            canClose = false;
    }
    // 4.
    if (canClose && settings && SQLFileList() != settings->SQLFiles())
        settings->SetSQLFiles(SQLFileList());
}

} // namespace Tallowin
