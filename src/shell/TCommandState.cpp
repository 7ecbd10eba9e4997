/*
 * Turns one snapshot of the user's context into the captions, enabled and visible states and
 * shortcuts of the command table. ApplyCommandState runs the steps in a fixed order, because
 * captions read the enabled state left by the previous pass and the sharing of keys needs the
 * final enabled states. The rules address commands by name through TCommandSetter and keep no
 * state of their own; what lasts between passes lives in the actions.
 */
#include "shell/TCommandState.h"

#include "foundation/TallowinAssert.h"
#include "ui/Localization.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"

#include <QKeyCombination>
#include <QScopeGuard>

#include <initializer_list>

namespace Tallowin {

namespace {

/// Sets one state of a group of commands; names the table does not hold are a programming error.
class TCommandSetter
{
public:
    explicit TCommandSetter(TQeltActionList &actions) : FActions(actions) {}

    // A name missing from the table trips the assertion and gives null; the callers below then
    // skip that name and go on with the rest of the group.
    TQeltAction *Find(const QString &name) const
    {
        TQeltAction *action = FActions.GetItemByName(name);
        TALLOWIN_ASSERT(action, return nullptr);
        return action;
    }
    void Enable(std::initializer_list<const char *> names, bool value) const
    {
        for (const char *name : names)
            if (TQeltAction *action = Find(QLatin1String(name)))
                action->SetEnabled(value);
    }
    void Show(std::initializer_list<const char *> names, bool value) const
    {
        for (const char *name : names)
            if (TQeltAction *action = Find(QLatin1String(name)))
                action->SetVisible(value);
    }
    // A shortcut of 0 means no key.
    void Key(std::initializer_list<const char *> names, int shortcut) const
    {
        for (const char *name : names)
            if (TQeltAction *action = Find(QLatin1String(name)))
                action->SetShortcut(shortcut);
    }
    void Caption(const char *name, const QString &caption) const
    {
        if (TQeltAction *action = Find(QLatin1String(name)))
            action->SetCaption(caption);
    }

private:
    TQeltActionList &FActions;
};

// Puts the name after the translated text, so "Rename Table" and "Orders" give "Rename Table
// Orders".
QString WithName(const QString &text, const QString &name)
{
    return text + QLatin1Char(' ') + name;
}

// Each command's state is written from the snapshot alone, so the order of these lines does not
// matter. Most rules include D, which turns the command off while a designer holds unapplied
// changes; a rule without it is meant to work in that time too, so check for it when adding a
// command.
void ApplyEnabledRules(const TCommandSetter &set, const TCommandStateTerms &t)
{
    const bool d = t.D;
    // Searching the grid's data needs rows, and it is off while Filter is set.
    const bool dataSearch = t.DsRows && d && !t.Filter;
    // Wider than dataSearch: a record being edited is enough even when DsRows is false.
    const bool editor = (t.DsRows || t.DsEditing) && d && !t.Filter;
    const bool dsRowsEditable = t.DsRows && t.DsEditable;

    set.Enable({"acFileOpen", "acFileNew", "acFileOpenDemo", "acLoadExtension", "acBrowseExtensions", "acNewSQLTab",
                "acOpenSQLScript", "acSaveSQLScript", "acSaveSQLScriptAs", "acBuildSQL", "acBuildAndExecuteSQL",
                "acNewScript", "acOpenScript", "acCloseSQLTabFromTab"},
               d);
    set.Enable({"acIntegrityCheck", "acVacuum", "acVacuumInto", "acReindexAllTables", "acDatabaseRefresh",
                "acFileRenameAlias", "acFileAttach", "acDatabaseCompare", "acDataTransferWizard", "acImportTextFile",
                "acImportJSONFile", "acImportXMLFile", "acImportHTMLFile", "acImportODSFile", "acNewTable", "acNewView",
                "acNewVirtualTable", "acSavepoint"},
               t.Db && d);
    set.Enable({"acRepair", "acBackup"}, t.Db && d && !t.Mem);
    set.Enable({"acRecover"}, t.Db && d && !t.Mem && t.LibraryLoaded && t.SupportsRecover);
    // Does not depend on D, unlike the other database commands around it.
    set.Enable({"acRunAnalyzer"}, t.Db && !t.Mem);
    set.Enable({"acFileClose", "acFileCloseAll"}, t.AnyDb && d);
    set.Enable({"acFileDetach"}, t.Att && d);
    set.Enable({"acUnloadExtension"}, t.ExtSel && d);
    set.Enable({"acExtensionForDatabase"}, t.ExtSel && t.Db && !t.ExtSelIsAuto && t.FileBacked && d);
    set.Enable({"acFileSetEncryptionKey"}, CanSetEncryptionKeyFor(t) && d);
    set.Enable({"acBeginTransaction"}, t.Db && !t.InTx && d);
    set.Enable({"acCommit", "acRollback"}, t.Db && t.InTx && d);
    set.Enable({"acReleaseSavepoint", "acRollbackToSavepoint"}, t.Sp && d);
    // The D condition sits inside CanCopyObjects and CanPasteObjects, so it is not repeated here.
    set.Enable({"acCopyItem"}, CanCopyObjects(t));
    set.Enable({"acPasteItem"}, CanPasteObjects(t));
    set.Enable({"acRenameTable"}, t.CurTable && d);
    set.Enable({"acReindexTable"}, t.SelectedTables > 0 && d);
    set.Enable({"acConvertToStrict"}, t.SelectedStrictable > 0 && d);
    set.Enable({"acEmptyTable"}, t.SelectedTablesVt > 0 && d);
    // This command also needs the tree to have the focus or its menu to be open, since it carries
    // the Del key; acDeleteItem_Menu has the same rule without that condition.
    set.Enable({"acDeleteItem"}, t.CurDeletable && t.SelectedDeletable > 0 && d && (t.TreeFocus || t.TreeMenu));
    set.Enable({"acDeleteItem_Menu"}, t.CurDeletable && t.SelectedDeletable > 0 && d);
    // Follows the focused text control alone, whatever the state of the database or the designers.
    set.Enable({"acCutText", "acCopyText", "acPasteText", "acSelectAllText", "acDeleteText"}, t.EditTarget);
    // Either source is enough: a focused control that can search, or the data grid. With no find
    // target but rows, D true and Filter false, acFind is on, while acFindNext and acFindPrev also
    // wait for a search text.
    set.Enable({"acFind"}, (t.FindTarget.Present && t.FindTarget.CanFind) || dataSearch);
    set.Enable({"acFindNext"},
               (t.FindTarget.Present && t.FindTarget.CanFindNext) || (dataSearch && t.DataSearchHasText));
    set.Enable({"acFindPrev"},
               (t.FindTarget.Present && t.FindTarget.CanFindPrev) || (dataSearch && t.DataSearchHasText));
    set.Enable({"acReplace"}, t.FindTarget.Present && t.FindTarget.CanReplace);
    set.Enable(
        {"acFormatSQL", "acExecuteSQL", "acExecuteCurrentSQLStatement", "acExplainQueryPlan", "acLoadIntoSQLBuilder"},
        t.Sql && d);
    set.Enable({"acExecuteCurrentSQLLine"}, t.Line && d);
    set.Enable({"acCloseSQLTab"}, t.SqlTab && d);
    set.Enable({"acCloseOtherSQLTabsFromTab"}, t.PopupTabIsSql && t.OtherSqlTabExists && d);
    set.Enable({"acGenerateSelectStatementToClipboard", "acGenerateInsertStatementToClipboard",
                "acGenerateUpdateStatementToClipboard", "acGenerateDeleteStatementToClipboard", "acGenerateRandomData"},
               t.DsEditable && d);
    set.Enable({"acExecuteScript"}, t.ScriptReady && d);
    set.Enable({"acSaveScript", "acSaveScriptAs"}, d && t.ScriptingTab);
    set.Enable({"acRecordEditor"}, editor);
    set.Enable({"acTextEditor", "acValueInspector", "acHexEditor"}, editor && t.NotRecNo);
    set.Enable({"acJsonEditor"}, editor && t.Textual && t.NotRecNo);
    set.Enable({"acImageEditor"}, editor && t.Blob && t.NotRecNo);
    set.Enable({"acNumericEditor"}, editor && t.Numeric);
    // These change rows, so they need both existing rows and an editable data set; acPasteRecords
    // below does without existing rows.
    set.Enable({"acSetCellsToValue", "acSetCellsToNull", "acDeleteSelectedRows", "acCloneRecord"},
               dsRowsEditable && d && !t.Filter);
    set.Enable({"acSelectColumns"}, t.DsActive && d);
    set.Enable({"acShowCustomFormatDialog"}, t.DsActive && d && !t.Filter);
    set.Enable({"acCopyRecords"}, t.DsRows && d && !t.Filter && !t.GridEditing);
    set.Enable({"acPasteRecords"}, t.DsEditable && d && !t.Filter && !t.GridEditing);
    // Exporting reads the shown rows and does not depend on D.
    set.Enable({"acExportToHTML", "acExportToXML", "acExportToJSON", "acExportToExcel", "acExportToODS",
                "acExportToTextFile", "acExportToSQL"},
               t.DsRows && !t.Filter);

    // Outside the table: these follow the database-properties tab.
    set.Enable({"acIncrementalVacuum"}, t.DbProperties.CanIncrementalVacuum);
    set.Enable({"acCheckpointPassive", "acCheckpointFull", "acCheckpointRestart", "acCheckpointTruncate"},
               t.DbProperties.CanCheckpoint);
    set.Enable({"acApplyDbProperties", "acCancelDbProperties"}, t.DbProperties.Modified);
}

// Visibility is separate from the enabled state: a command can be shown and still be disabled, as
// acRecordEditor is when Filter is false but there are no rows.
void ApplyVisibleRules(const TCommandSetter &set, const TCommandStateTerms &t)
{
    set.Show({"acFileSetEncryptionKey", "acFileSetDefaultEncryptionKey"}, t.SupportsEncryption && t.D);
    set.Show({"acRecordEditor", "acTextEditor", "acJsonEditor", "acNumericEditor", "acValueInspector", "acImageEditor",
              "acHexEditor", "acSetCellsToValue", "acSetCellsToNull", "acDeleteSelectedRows", "acGenerateRandomData",
              "acPasteRecords", "acCopyRecords", "acCloneRecord"},
             !t.Filter);
}

// Both branches write the same ten commands. That is needed because SeparateSharedShortcuts strips
// keys at the end of a pass, and a command that lost its key must get it back here before the next
// choice is made.
void ApplyShortcutRules(const TCommandSetter &set, const TCommandStateTerms &t)
{
    if (t.Filter || t.GridEditing || t.GridKeys) {
        // The focused control handles these keys itself.
        set.Key({"acDeleteSelectedRows", "acDeleteItem", "acDeleteText", "acCopyRecords", "acPasteRecords", "acCutText",
                 "acCopyText", "acPasteText", "acCopyItem", "acPasteItem"},
                0);
        return;
    }
    set.Key({"acDeleteSelectedRows", "acDeleteItem", "acDeleteText"}, DeleteShortcut());
    set.Key({"acCopyRecords", "acCopyText", "acCopyItem"}, CopyShortcut());
    set.Key({"acPasteRecords", "acPasteText", "acPasteItem"}, PasteShortcut());
    set.Key({"acCutText"}, CutShortcut());
}

// Qt fires no action for a key that two enabled actions share, so a shared key stays only on the
// first enabled command in table order that holds it.
void SeparateSharedShortcuts(TQeltActionList &actions)
{
    // Ctrl+X is left out because ApplyShortcutRules gives it to acCutText alone.
    for (const int key : {DeleteShortcut(), CopyShortcut(), PasteShortcut()}) {
        TQeltAction *owner = nullptr;
        // The search stops at the first enabled holder, so table order decides. If acCopyRecords
        // and acCopyItem are both enabled, whichever stands earlier in the table keeps Ctrl+C.
        for (int i = 0; i < actions.Count() && !owner; ++i)
            if (actions.Items(i)->Shortcut() == key && actions.Items(i)->Enabled())
                owner = actions.Items(i);
        // With no enabled holder there is no clash, so the disabled commands keep their key.
        if (!owner)
            continue;
        // Disabled holders lose the key as well, not just the enabled ones that would clash.
        for (int i = 0; i < actions.Count(); ++i)
            if (TQeltAction *action = actions.Items(i); action != owner && action->Shortcut() == key)
                action->SetShortcut(0);
    }
}

} // namespace

// The key functions return Qt's combined integer, with modifier bits and key code in one value, so
// shortcuts can be compared with ==.
int DeleteShortcut()
{
    return QKeyCombination(Qt::Key_Delete).toCombined();
}

// Ctrl+C combines as 0x04000000 | 0x43 = 0x04000043. On macOS Qt maps ControlModifier to the
// Command key by default.
int CopyShortcut()
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_C).toCombined();
}

int PasteShortcut()
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_V).toCombined();
}

int CutShortcut()
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_X).toCombined();
}

int SaveShortcut()
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_S).toCombined();
}

// Leaves out D; the enabled rule adds it.
bool CanSetEncryptionKeyFor(const TCommandStateTerms &terms)
{
    return terms.SupportsEncryption && terms.Db;
}

// SelectionExists is tested on its own, so an empty selection fails whatever AllSelectedAreObjects
// says. EditTarget turns object copying off, which leaves Ctrl+C to the text command while a text
// control is the target.
bool CanCopyObjects(const TCommandStateTerms &terms)
{
    return terms.SelectionExists && terms.AllSelectedAreObjects && terms.D && terms.SameDb && !terms.EditTarget;
}

bool CanPasteObjects(const TCommandStateTerms &terms)
{
    return terms.ClipboardHasObjects && terms.D && !terms.EditTarget;
}

void UpdateActionCaptions(TQeltActionList &actions, const TCommandStateTerms &t)
{
    // An empty table is a caller's error here, whereas ApplyCommandState returns quietly before it
    // gets this far.
    TALLOWIN_ASSERT(actions.Count() > 0, return );
    const TCommandSetter set(actions);
    const bool currentIsTable = t.CurTable;
    const bool currentIsDeletable = t.CurDeletable;

    const QString rename = Localize(QStringLiteral("Rename Table"));
    set.Caption("acRenameTable", currentIsTable ? WithName(rename, t.CurrentObjectName) : rename);

    const QString reindex = Localize(QStringLiteral("Reindex Table"));
    const QString empty = Localize(QStringLiteral("Empty Table"));
    // The count decides first, then the current object. Three selected tables give "Reindex
    // Selected Tables"; one selected table that is current and named Orders gives "Reindex Table
    // Orders". One selected table while the current object is something else gives the plain
    // caption, because the name would be the wrong one.
    if (t.SelectedTables > 1) {
        set.Caption("acReindexTable", Localize(QStringLiteral("Reindex Selected Tables")));
        set.Caption("acEmptyTable", Localize(QStringLiteral("Empty Selected Tables")));
    } else if (t.SelectedTables == 1 && currentIsTable) {
        set.Caption("acReindexTable", WithName(reindex, t.CurrentObjectName));
        set.Caption("acEmptyTable", WithName(empty, t.CurrentObjectName));
    } else {
        set.Caption("acReindexTable", reindex);
        set.Caption("acEmptyTable", empty);
    }

    // Zero selected tables share the singular caption with one.
    set.Caption("acConvertToStrict", t.SelectedStrictable < 2
                                         ? Localize(QStringLiteral("Convert to STRICT..."))
                                         : Localize(QStringLiteral("Convert Selected Tables to STRICT...")));

    QString deleteCaption = Localize(QStringLiteral("Delete"));
    if (t.SelectedDeletable > 1) {
        deleteCaption = Localize(QStringLiteral("Delete Selected Objects"));
    } else if (t.SelectedDeletable == 1 && currentIsDeletable) {
        // Only the kind "View" gets its own wording; a virtual table also reads "Delete Table"
        // with its name.
        deleteCaption = t.CurrentObjectKind == QLatin1String("View")
                            ? WithName(Localize(QStringLiteral("Delete View")), t.CurrentObjectName)
                            : WithName(Localize(QStringLiteral("Delete Table")), t.CurrentObjectName);
    }
    set.Caption("acDeleteItem", deleteCaption);
    set.Caption("acDeleteItem_Menu", deleteCaption);

    // Captions come before the enabled states, so this reads the state of the previous pass.
    if (TQeltAction *key = set.Find(QStringLiteral("acFileSetEncryptionKey"))) {
        // Any one of the three conditions is enough for the "Enter" caption: a command disabled in
        // the last pass, no current database, or a connection that is not open.
        const bool enterKey = !key->Enabled() || !t.Db || !t.Connected;
        key->SetCaption(enterKey ? Localize(QStringLiteral("Enter Encryption Key"))
                                 : Localize(QStringLiteral("Set/Modify Encryption Key")));
    }
    set.Caption("acFileSetDefaultEncryptionKey", t.DefaultKeySet
                                                     ? Localize(QStringLiteral("Modify Default Encryption Key"))
                                                     : Localize(QStringLiteral("Set Default Encryption Key")));
    // The profile flag counts only with both a selected extension and a current database;
    // otherwise the caption offers to load.
    set.Caption("acExtensionForDatabase", t.ExtSel && t.Db && t.ExtSelInProfile
                                              ? Localize(QStringLiteral("Do Not Load With This Database"))
                                              : Localize(QStringLiteral("Load With This Database")));
}

void ApplyCommandState(TQeltActionList &actions, const TCommandStateTerms &terms, const QSet<QString> &awaitingHandlers)
{
    if (actions.Count() == 0)
        return;
    actions.BeginUpdate();
    // Ends the update on every way out, including an exception, so BeginUpdate is matched.
    const auto endUpdate = qScopeGuard([&actions]() { actions.EndUpdate(); });
    UpdateActionCaptions(actions, terms);
    const TCommandSetter set(actions);
    ApplyEnabledRules(set, terms);
    // Must come after the enabled rules, which would turn these commands on again, and before the
    // shared keys are separated, so that a command without a handler cannot win a key.
    for (int i = 0; i < actions.Count(); ++i)
        if (awaitingHandlers.contains(actions.Items(i)->Name()))
            actions.Items(i)->SetEnabled(false);
    ApplyVisibleRules(set, terms);
    ApplyShortcutRules(set, terms);
    // Last, because it reads the final enabled states and the keys just assigned.
    SeparateSharedShortcuts(actions);
}

} // namespace Tallowin
