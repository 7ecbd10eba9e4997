// The gallery's windows: each function builds one window with sample content; the caller shows
// it and saves it as an image.
#pragma once

#include "ui/IMessageDialog.h"

#include <QPalette>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace Tallowin::Gallery {

struct TGalleryWindow
{
    QString FileName;
    std::function<QWidget *()> Create;
};

/// A form holding every control wrapper.
QWidget *CreateControlWrappersWindow();

// --- data grid ---
/// Data grids over a sample table, with cell selection and an editor open, and deep in a
/// 10,000,000-row table.
QWidget *CreateDataGridWindow();
QWidget *CreateDataGridCellSelectWindow();
QWidget *CreateDeepDataGridWindow();
// --- end of data grid ---
// --- grid sorting, filtering and formats ---
/// A grid with the filter row and box in use, two sorted columns and its result label.
QWidget *CreateGridSortFilterWindow();
/// The conditional-formatting rules dialog with three rules, and the grid they colour.
QWidget *CreateGridFormatRulesWindow();
QWidget *CreateGridFormattedWindow();
// --- end of grid sorting, filtering and formats ---
// --- message, file and option dialogs ---
/// A message box of the type with a long message that wraps, and OK and Cancel.
QWidget *CreateMessageBoxWindow(TMsgDlgType type);
/// A confirmation with six buttons.
QWidget *CreateManyButtonsMessageBox();
/// The option dialog with "Apply", "Do not apply" and "Cancel".
QWidget *CreateOptionDialogWindow();
/// The text input with a list of encodings.
QWidget *CreateTextInputWindow();
// --- end of message, file and option dialogs ---

// --- object editor ---
/// An options-like object editor: page list, three pages, framed groups, every simple editor;
/// showing the page of that index.
QWidget *CreateObjectEditorDialog(int page);
/// The same kind of model embedded in a panel beside other content, as a designer page shows it.
QWidget *CreateEmbeddedObjectEditor();
// --- end of object editor ---

// --- options dialog ---
/// The Options dialog over a settings object of its own, showing that page.
QWidget *CreateOptionsDialog(const QString &page);
// --- end of options dialog ---

// --- object-list property editor ---
/// A list of columns in a window with a bar manager: Move and Copy buttons, the menu open.
QWidget *CreateObjectListWindow();
// --- end of object-list property editor ---

// --- input query and pick dialogs ---
/// The input query on one line, or as a code memo with line numbers.
QWidget *CreateInputQueryWindow(bool multiline);
/// The alias prompt with an alias that is already in use typed in.
QWidget *CreatePickAliasWindow();
// --- end of input query and pick dialogs ---

// --- code editors ---
/// The dark palette of the dark pictures, over base.
QPalette DarkGalleryPalette(const QPalette &base);
/// A code memo holding a sample script in the light or the dark scheme.
QWidget *CreateCodeMemoWindow(bool dark);
/// The Search dialog with a history and an option set.
QWidget *CreateSearchDialog();
/// A script with a match selected, the Replace dialog, and the confirmation beside the match.
QWidget *CreateReplaceConfirmationWindow();
/// The scheme editor on the dark SQL scheme.
QWidget *CreateSchemeEditorWindow();
// --- end of code editors ---

// --- DDL and database properties tabs ---
/// The DDL tab over the demo database's whole script, formatted or as stored.
QWidget *CreateDDLTabWindow(bool formatted, bool dark);
/// The Database tab over the demo database at that width.
QWidget *CreateDbPropertiesTabWindow(int width, bool dark);
// --- end of DDL and database properties tabs ---

// --- extensions tab and extension options ---
/// The Extensions tab over an in-memory database with the test extension loaded.
QWidget *CreateExtensionsTabWindow();
/// The load dialog with the test extension chosen.
QWidget *CreateExtensionOptionsDialog();
// --- end of extensions tab and extension options ---

// --- extension catalogue ---
/// The Available extensions window over the shipped catalogue, an entry's details showing.
QWidget *CreateExtensionCatalogWindow();
// --- end of extension catalogue ---

// --- connection-string editor ---
/// The connection-string editor on a PostgreSQL connection string, and its builder on the same.
QWidget *CreateConnectionEditorWindow();
QWidget *CreateDataSourceBuilderWindow();
// --- end of connection-string editor ---
// --- value editors ---
/// The text editor over a long text with a link, and the JSON editor over formatted JSON, in
/// the light or the dark scheme.
QWidget *CreateTextEditorWindow(bool dark);
QWidget *CreateJsonEditorWindow(bool dark);
QWidget *CreateCalculatorWindow(bool dark);
QWidget *CreateImageEditorWindow(bool dark, bool picture);
QWidget *CreateHexEditorWindow(bool dark);
// --- end of value editors ---

} // namespace Tallowin::Gallery
