// The command-state rules of the main window: which commands are enabled and visible, which
// shortcuts they carry and what their captions say, computed from a snapshot of the user's context.
#pragma once

#include <QSet>
#include <QString>

namespace Tallowin {

class TQeltActionList;

/// What the focused control can find (its find target); all false when it has none.
struct TFindAbilities
{
    bool Present = false;
    bool CanFind = false;
    bool CanFindNext = false;
    bool CanFindPrev = false;
    bool CanReplace = false;
};

/// What the database-properties tab offers for the current database.
struct TDbPropertiesState
{
    bool CanIncrementalVacuum = false;
    bool CanCheckpoint = false;
    bool Modified = false;
};

/// A snapshot of everything the rules read, taken by the main view model at the start of each pass.
/// Plain values, so tests can state any situation directly.
struct TCommandStateTerms
{
    bool D = true;          ///< no designer holds unapplied changes
    bool Db = false;        ///< a current database with a connection
    bool Connected = false; ///< Db and its connection is open
    bool AnyDb = false;
    bool Mem = false;        ///< Db on ":memory:"
    bool FileBacked = false; ///< Db and its file name is neither empty nor ":memory:"
    bool InTx = false;
    bool Sp = false;
    bool Att = false;
    bool ExtSel = false;
    bool ExtSelIsAuto = false;
    bool ExtSelInProfile = false; ///< the current database's extension profile lists the selected extension
    bool Sql = false;
    bool Line = false;
    bool SqlTab = false;
    bool ScriptingTab = false;
    bool PopupTabIsSql = false; ///< the tab under the last tab popup is a SQL tab
    bool OtherSqlTabExists = false;
    bool SelectionExists = false;
    bool AllSelectedAreObjects = false; ///< every selected item is a table, view or virtual table
    bool SameDb = true;
    int SelectedTables = 0;
    int SelectedStrictable = 0;
    int SelectedTablesVt = 0;
    int SelectedDeletable = 0;
    bool CurTable = false;
    bool CurDeletable = false;
    QString CurrentObjectKind; ///< "Table", "View", "Virtual Table" or empty
    QString CurrentObjectName;
    bool DsActive = false;
    bool DsRows = false;
    bool DsEditable = false;
    bool DsEditing = false;
    bool Filter = false;
    bool GridEditing = false;
    bool GridKeys = false;
    bool EditTarget = false;
    TFindAbilities FindTarget;
    bool DataSearchHasText = false;
    bool TreeFocus = false;
    bool TreeMenu = false;
    bool NotRecNo = true;
    bool Blob = false;
    bool Textual = false;
    bool Numeric = false;
    bool ScriptReady = false;
    bool ClipboardHasObjects = false;
    TDbPropertiesState DbProperties;
    bool SupportsEncryption = false;
    bool LibraryLoaded = false;
    bool SupportsRecover = false;
    bool DefaultKeySet = false;
};

/// The derived terms of the first step of each pass.
bool CanSetEncryptionKeyFor(const TCommandStateTerms &terms);
bool CanCopyObjects(const TCommandStateTerms &terms);
bool CanPasteObjects(const TCommandStateTerms &terms);

/// The captions that follow the context. Reads the enabled state the key command has now, which is
/// the state of the previous pass when called before ApplyCommandState's enabled rules.
void UpdateActionCaptions(TQeltActionList &actions, const TCommandStateTerms &terms);

/// One pass of the rules over the command table: captions, enabled states, visible states and
/// shortcuts, then each shared key (Del, Ctrl+C, Ctrl+V) left only on the first enabled command in
/// table order that holds it. Commands in awaitingHandlers stay disabled whatever their rule says.
/// Commands the rules do not name keep their state. Main thread.
void ApplyCommandState(TQeltActionList &actions, const TCommandStateTerms &terms,
                       const QSet<QString> &awaitingHandlers);

/// The key combinations the command table uses more than once.
int DeleteShortcut();
int CopyShortcut();
int PasteShortcut();
int CutShortcut();
int SaveShortcut();

} // namespace Tallowin
