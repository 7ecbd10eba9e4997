// Opens every gallery window with sample content and saves each with QWidget::grab() into the
// folder given as the first argument (default "gallery"). Run it under
// xvfb-run -a -s "-screen 0 1280x800x24" with the DejaVu fonts installed.

#include "Gallery.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTest>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    using namespace Tallowin;
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    InstallSystemColorResolver();
    // The driver classes of the program's start-up: the Extensions tab lists what they record.
    RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
    const auto guide = std::make_shared<TUxGuide>();
    Test::UseUxGuide(guide);
    // The metrics are measured on the main form's font; without one they are all 0.
    QWidget mainForm;
    guide->SetMainForm(&mainForm);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(folder);

    // Later UI issues append their windows here.
    const std::vector<Gallery::TGalleryWindow> windows = {
        {QStringLiteral("control-wrappers.png"), &Gallery::CreateControlWrappersWindow},
        // --- data grid ---
        {QStringLiteral("data-grid.png"), &Gallery::CreateDataGridWindow},
        {QStringLiteral("data-grid-cell-select.png"), &Gallery::CreateDataGridCellSelectWindow},
        {QStringLiteral("data-grid-deep.png"), &Gallery::CreateDeepDataGridWindow},
        // --- end of data grid ---
        // --- grid sorting, filtering and formats ---
        {QStringLiteral("grid-sort-filter.png"), &Gallery::CreateGridSortFilterWindow},
        {QStringLiteral("grid-format-rules.png"), &Gallery::CreateGridFormatRulesWindow},
        {QStringLiteral("grid-formatted.png"), &Gallery::CreateGridFormattedWindow},
        // --- end of grid sorting, filtering and formats ---
        // --- message, file and option dialogs ---
        {QStringLiteral("message-warning.png"), [] { return Gallery::CreateMessageBoxWindow(TMsgDlgType::mtWarning); }},
        {QStringLiteral("message-error.png"), [] { return Gallery::CreateMessageBoxWindow(TMsgDlgType::mtError); }},
        {QStringLiteral("message-information.png"),
         [] { return Gallery::CreateMessageBoxWindow(TMsgDlgType::mtInformation); }},
        {QStringLiteral("message-confirmation.png"),
         [] { return Gallery::CreateMessageBoxWindow(TMsgDlgType::mtConfirmation); }},
        {QStringLiteral("message-custom.png"), [] { return Gallery::CreateMessageBoxWindow(TMsgDlgType::mtCustom); }},
        {QStringLiteral("message-many-buttons.png"), &Gallery::CreateManyButtonsMessageBox},
        {QStringLiteral("option-dialog.png"), &Gallery::CreateOptionDialogWindow},
        {QStringLiteral("text-input-list.png"), &Gallery::CreateTextInputWindow},
        // --- end of message, file and option dialogs ---
        // --- object editor ---
        {QStringLiteral("object-editor-general.png"), [] { return Gallery::CreateObjectEditorDialog(0); }},
        {QStringLiteral("object-editor-editor.png"), [] { return Gallery::CreateObjectEditorDialog(1); }},
        {QStringLiteral("object-editor-advanced.png"), [] { return Gallery::CreateObjectEditorDialog(2); }},
        {QStringLiteral("object-editor-embedded.png"), &Gallery::CreateEmbeddedObjectEditor},
        // --- options dialog ---
        {QStringLiteral("options-tree-panel.png"),
         [] { return Gallery::CreateOptionsDialog(QStringLiteral("Tree panel")); }},
        {QStringLiteral("options-sqlite-library.png"),
         [] { return Gallery::CreateOptionsDialog(QStringLiteral("SQLite library")); }},
        {QStringLiteral("options-themes.png"), [] { return Gallery::CreateOptionsDialog(QStringLiteral("Themes")); }},
        // --- end of options dialog ---
        // --- end of object editor ---
        // --- input query and pick dialogs ---
        {QStringLiteral("input-query.png"), [] { return Gallery::CreateInputQueryWindow(false); }},
        {QStringLiteral("input-query-multiline.png"), [] { return Gallery::CreateInputQueryWindow(true); }},
        {QStringLiteral("pick-alias-exists.png"), &Gallery::CreatePickAliasWindow},
        // --- end of input query and pick dialogs ---
        // --- code editors ---
        {QStringLiteral("code-memo-light.png"), [] { return Gallery::CreateCodeMemoWindow(false); }},
        {QStringLiteral("code-memo-dark.png"), [] { return Gallery::CreateCodeMemoWindow(true); }},
        {QStringLiteral("search-dialog.png"), &Gallery::CreateSearchDialog},
        {QStringLiteral("replace-confirmation.png"), &Gallery::CreateReplaceConfirmationWindow},
        {QStringLiteral("scheme-editor.png"), &Gallery::CreateSchemeEditorWindow},
        // --- end of code editors ---
        // --- DDL and database properties tabs ---
        {QStringLiteral("ddl-tab.png"), [] { return Gallery::CreateDDLTabWindow(false, false); }},
        {QStringLiteral("ddl-tab-formatted.png"), [] { return Gallery::CreateDDLTabWindow(true, false); }},
        {QStringLiteral("ddl-tab-formatted-dark.png"), [] { return Gallery::CreateDDLTabWindow(true, true); }},
        {QStringLiteral("database-tab-1280.png"), [] { return Gallery::CreateDbPropertiesTabWindow(1280, false); }},
        {QStringLiteral("database-tab-500.png"), [] { return Gallery::CreateDbPropertiesTabWindow(500, false); }},
        {QStringLiteral("database-tab-1280-dark.png"), [] { return Gallery::CreateDbPropertiesTabWindow(1280, true); }},
        {QStringLiteral("database-tab-500-dark.png"), [] { return Gallery::CreateDbPropertiesTabWindow(500, true); }},
        // --- end of DDL and database properties tabs ---
        // --- extensions tab and extension options ---
        {QStringLiteral("extensions-tab.png"), &Gallery::CreateExtensionsTabWindow},
        {QStringLiteral("extension-options.png"), &Gallery::CreateExtensionOptionsDialog},
        // --- end of extensions tab and extension options ---
        // --- extension catalogue ---
        {QStringLiteral("extension-catalogue.png"), &Gallery::CreateExtensionCatalogWindow},
        // --- end of extension catalogue ---
        // --- connection-string editor ---
        {QStringLiteral("connection-editor.png"), &Gallery::CreateConnectionEditorWindow},
        {QStringLiteral("connection-string-builder.png"), &Gallery::CreateDataSourceBuilderWindow},
        // --- end of connection-string editor ---
        // --- value editors ---
        {QStringLiteral("text-editor-light.png"), [] { return Gallery::CreateTextEditorWindow(false); }},
        {QStringLiteral("text-editor-dark.png"), [] { return Gallery::CreateTextEditorWindow(true); }},
        {QStringLiteral("json-editor-light.png"), [] { return Gallery::CreateJsonEditorWindow(false); }},
        {QStringLiteral("json-editor-dark.png"), [] { return Gallery::CreateJsonEditorWindow(true); }},
        {QStringLiteral("calculator-light.png"), [] { return Gallery::CreateCalculatorWindow(false); }},
        {QStringLiteral("calculator-dark.png"), [] { return Gallery::CreateCalculatorWindow(true); }},
        {QStringLiteral("image-editor-light.png"), [] { return Gallery::CreateImageEditorWindow(false, true); }},
        {QStringLiteral("image-editor-dark.png"), [] { return Gallery::CreateImageEditorWindow(true, true); }},
        {QStringLiteral("image-editor-not-an-image-light.png"),
         [] { return Gallery::CreateImageEditorWindow(false, false); }},
        {QStringLiteral("image-editor-not-an-image-dark.png"),
         [] { return Gallery::CreateImageEditorWindow(true, false); }},
        {QStringLiteral("hex-editor-light.png"), [] { return Gallery::CreateHexEditorWindow(false); }},
        {QStringLiteral("hex-editor-dark.png"), [] { return Gallery::CreateHexEditorWindow(true); }},
        // --- end of value editors ---
        // --- object-list property editor ---
        {QStringLiteral("options-type-mappings.png"),
         [] { return Gallery::CreateOptionsDialog(QStringLiteral("Type mappings")); }},
        {QStringLiteral("object-list-menu.png"), &Gallery::CreateObjectListWindow},
        // --- end of object-list property editor ---
    };
    int failures = 0;
    for (const Gallery::TGalleryWindow &window : windows) {
        QWidget *widget = window.Create();
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            QTest::qWait(200);
        QTest::qWait(100);
        const QString path = QDir(folder).filePath(window.FileName);
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "Could not save %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        delete widget;
    }
    return failures == 0 ? 0 : 1;
}
