/*
 * Builds the SQL tab's view for its view model and connects the two with each other, the main view
 * model and the settings. State travels through property bindings, events through action bindings,
 * and the open-database list is followed through its own notifier and change handler. Main view
 * model, database list and settings are each optional: a missing one drops its group of
 * connections, while the pairing of view and model is still made. RegisterSQLTab registers the
 * factory and hands the view models callbacks about windows and focus, among them the line comment
 * toggle, which works on the focused editor.
 */
#include "tabs/views/TTallowinSQLViewFactory.h"

#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "tabs/TTallowinSQLViewModel.h"
#include "tabs/views/DataGridRoutines.h"
#include "tabs/views/TTallowinSQLView.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltSynMemo.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace Tallowin {

// Names the class that BindViewModelToView casts its argument to. The two must stay in step: with
// a model of another class the cast gives null and no view is built.
const QMetaObject &TTallowinSQLViewFactory::ViewModelClass() const
{
    return TTallowinSQLViewModel::staticMetaObject;
}

void TTallowinSQLViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel,
                                                  QObject *tabContainer) const
{
    auto *model = qobject_cast<TTallowinSQLViewModel *>(viewModel);
    auto *container = qobject_cast<QWidget *>(tabContainer);
    // Checked before the view is created, so a wrong model or a container that is not a widget
    // leaves nothing behind.
    if (!model || !container)
        return;
    auto *view = new TTallowinSQLView(container);
    auto *mainModel = qobject_cast<TTallowinMainViewModel *>(mainViewModel);
    TMetadataList *databases = mainModel ? mainModel->MetadataList() : nullptr;
    TTallowinSettings *settings = ApplicationSettings();
    TPropertyBinding &properties = PropertyBinder();
    // Properties are named by strings, so the compiler does not catch a misspelt or renamed one; a
    // rename in the view, a model or the settings has to be repeated here. Without a change event
    // the binder receives an empty event name.
    const auto bind = [&properties](QObject *source, const char *sourceProperty, QObject *target,
                                    const char *targetProperty, const char *changeEvent = nullptr) {
        properties.Add(source, QString::fromLatin1(sourceProperty), target, QString::fromLatin1(targetProperty),
                       changeEvent ? QString::fromLatin1(changeEvent) : QString());
    };

    // 2. and 3.
    bind(view, "Selected", model, "Selected", "OnSelectedChange");
    bind(model, "Selected", view, "Selected");
    // 4. and 5.
    bind(model, "SQL", view, "SQL");
    // These three view properties share OnChange as their change event, because UpdateEditorTexts
    // raises that one event when the selected text or the caret's line changes.
    bind(view, "SQL", model, "SQL", "OnChange");
    bind(view, "SelectedSQL", model, "SelectedSQL", "OnChange");
    bind(view, "CurrentSQLLine", model, "CurrentSQLLine", "OnChange");
    // 6.
    view->DataSource()->SetDataSet(model->DataSet());
    // 7.
    bind(model, "FileNameCaption", view, "FileNameCaption");
    bind(model, "FileNameHint", view, "FileNameHint");
    // 8.
    if (mainModel && mainModel->Actions()) {
        // The action comes first and the caption after it, so the caption set last is the one that
        // stays. Explain gets no caption of its own here.
        view->ExecuteButton()->SetAction(mainModel->Actions()->GetItemByName(QStringLiteral("acExecuteSQL")));
        view->ExplainButton()->SetAction(mainModel->Actions()->GetItemByName(QStringLiteral("acExplainQueryPlan")));
        // The button keeps its own caption; the command's state still comes through.
        view->ExecuteButton()->SetCaption(QStringLiteral("Execute"));
    }
    // 9. The editor menu is filled from the main view model's menu model with the main window's
    // commands, once the tab stands in the main window.
    if (mainModel && mainModel->Actions() && mainModel->SQLPopupMenu()) {
        // The filler runs later, when the menu is first wanted inside a main window. The guarded
        // pointer and the repeated checks cover a main view model that has gone or lost its
        // actions or menu by then.
        QPointer<TTallowinMainViewModel> source = mainModel;
        view->SetPopupMenuFiller([source](QMenu *menu, QMainWindow *window) {
            if (source && source->Actions() && source->SQLPopupMenu())
                FillPopupMenu(*source->Actions(), *source->SQLPopupMenu(), menu, window);
        });
    }
    // 10. The open-database list announces its current database through its notifier.
    if (databases) {
        // Sets the current database once by hand, since the observer added below hears only of
        // later changes.
        model->SetMetadata(databases->CurrentMetadata());
        QPointer<TTallowinSQLViewModel> target = model;
        databases->Notifier().AddObserver(TPropertyChangedEvent{
            model, QByteArrayLiteral("SQLTabCurrentMetadata"), [databases, target](QObject *, const QString &name) {
                if (target && name == QLatin1String("CurrentMetadata"))
                    target->SetMetadata(databases->CurrentMetadata());
            }});
    }
    // 11. and 12.
    if (mainModel) {
        bind(mainModel, "MetadataList", view, "MetadataList");
        // The tab's texts and status go one way, from its model to the main view model's
        // properties of the same names.
        for (const char *name :
             {"SQL", "SelectedSQL", "CurrentSQLLine", "QueryStatus", "RecordNumberStatus", "RowsAffectedStatus"})
            bind(model, name, mainModel, name);
    }
    // 13. to 22.
    if (settings) {
        for (const char *name : {"ShowFilter", "CellSelect", "CellAutoHeight", "ImmediateEditor", "ShowCellHints"})
            bind(settings, name, view, name);
        // ShowImages is bound twice because model and view each keep a setting of that name.
        bind(settings, "ShowImages", model, "ShowImages");
        bind(settings, "ShowImages", view, "ShowImages");
        bind(settings, "NumTimeType", model, "NumTimeType");
        bind(settings, "BooleanTrueValues", model, "BooleanValues");
        bind(settings, "BooleanFalseValues", model, "BooleanValues");
        bind(settings, "MaxBlobSize", model, "MaxBlobSize");
        bind(settings, "ShowRecordNumbers", model, "ShowRecordNumbers");
        bind(settings, "ShowEditButtons", view, "ShowEditButtons");
        bind(settings, "ShowRecordCounts", model, "ShowRecordCount");
        for (const char *name : {"ShowNullValues", "ShowHyperlinks", "ShowResults"})
            bind(settings, name, view, name);
        // These three go straight to the editor control, as the view has no such properties
        // itself.
        for (const char *name : {"WordWrap", "TabWidth", "SmartTabs"})
            bind(settings, name, view->SynMemo(), name);
        for (const char *name :
             {"MaxTextSize", "EditorFont", "HighlightSuspiciousValues", "HorzAlignment", "VertAlignment"})
            bind(settings, name, view, name);
    }

    TActionBinding &actions = ActionBinder();
    // 23. Other views follow the list's changes too: the handler before this one still runs.
    if (databases) {
        QPointer<TTallowinSQLViewModel> target = model;
        TMetadataEvent previous = databases->OnChange;
        // OnChange holds a single handler, so each tab wraps the one it finds. With tabs A, B and
        // C opened in that order, C's handler calls B's, which calls A's, and the models are told
        // in the order A, B, C. A link whose model is gone just passes the call on. Assigning
        // OnChange without keeping the previous handler would cut off all these tabs.
        databases->OnChange = [previous, target](QObject *sender) {
            if (previous)
                previous(sender);
            if (target)
                target->MetadataChange(sender);
        };
    }
    // 24.
    actions.Add(view, QStringLiteral("OnDropFile"), model, QStringLiteral("DropFile"));
    if (mainModel) {
        // 25.
        actions.Add(mainModel, QStringLiteral("OnTypeMappingsChanged"), model, QStringLiteral("TypeMappingsChanged"));
    }
    // 26.
    actions.Add(model, QStringLiteral("OnGetCurrentSQLStatement"), view, QStringLiteral("GetCurrentSQLStatement"));
    if (mainModel) {
        // 27., 28. and 30.
        actions.Add(view, QStringLiteral("OnGridDblClick"), mainModel, QStringLiteral("GridDblClick"));
        actions.Add(view, QStringLiteral("OnOpenRecentSQLScript"), mainModel, QStringLiteral("OpenRecentSQLScript"));
        actions.Add(view, QStringLiteral("OnNewSQLTab"), mainModel, QStringLiteral("NewSQLTabWithSQL"));
        actions.Add(model, QStringLiteral("OnAfterExecuteSQL"), mainModel, QStringLiteral("AfterExecuteSQL"));
    }
    // 29.
    actions.Add(model, QStringLiteral("OnShowSQLResults"), view, QStringLiteral("ShowSQLResults"));
    actions.Add(model, QStringLiteral("OnExplainQueryPlan"), view, QStringLiteral("ExplainQueryPlan"));
    actions.Add(model, QStringLiteral("OnSQLErrorPosition"), view, QStringLiteral("SQLErrorPosition"));
    // 31. The scheme list announces its changes as the property change "OnChange".
    GlobalHighlighters().AddObserver(view, &TTallowinSQLView::HighlighterListChanged);
    // 32. to 34.
    if (mainModel)
        actions.Add(model, QStringLiteral("OnQueryStarted"), mainModel, QStringLiteral("QueryStarted"));
    // With a main view model present, OnQueryStarted has two receivers, whereas OnQueryStopped is
    // connected to the view alone.
    actions.Add(model, QStringLiteral("OnQueryStarted"), view, QStringLiteral("QueryStarted"));
    actions.Add(model, QStringLiteral("OnQueryStopped"), view, QStringLiteral("QueryStopped"));
    actions.Add(view, QStringLiteral("OnQueryAborted"), model, QStringLiteral("QueryAborted"));
    view->ShowProgressFor(model->DataSet());
    view->AfterBinding(settings);
}

void ToggleLineComments(TQeltSynMemo &editor)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // With no selection the editor reports -1 for the positions, and the caret's line becomes a
    // range of one line.
    if (lineFrom < 0) {
        editor.getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    } else if (indexTo == 0 && lineTo > lineFrom)
        --lineTo; // a selection that ends at a line's start leaves that line alone
    // Blank lines have no say in the choice. If the range holds nothing else, the flag stays true
    // and the loop below finds no marker to remove, so the text is unchanged.
    bool allCommented = true;
    for (int line = lineFrom; line <= lineTo; ++line) {
        const QString text = editor.text(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("--")))
            allCommented = false;
    }
    // Groups the edits of all lines, so a single undo reverts the whole toggle.
    editor.beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
        const QString text = editor.text(line);
        if (allCommented) {
            // Each non-blank line is known to start with the marker after its indentation, so the
            // first match is that marker. For "  --a" it is at 2, columns 2 to 4 are removed and "
            // a" keeps its indentation.
            const int at = static_cast<int>(text.indexOf(QLatin1String("--")));
            if (at >= 0) {
                editor.setSelection(line, at, line, at + 2);
                editor.removeSelectedText();
            }
        } else {
            // In a mixed range commented and blank lines get a marker too, which makes the toggle
            // reversible: "--a" and "b" become "----a" and "--b", and the next toggle takes one
            // marker off each.
            editor.insertAt(QStringLiteral("--"), line, 0);
        }
    }
    editor.endUndoAction();
}

void RegisterSQLTab()
{
    TViewFactory::RegisterViewFactoryClass<TTallowinSQLViewFactory>();
    // The three callbacks are matched by position, so their order matters. The middle one also
    // accepts the settings editor as the active window, recognised by its object name.
    TTallowinSQLViewModel::SetEnvironment(
        {&IsMainFormActive,
         [] {
             QWidget *active = QApplication::activeWindow();
             return IsMainFormActive() || (active && active->objectName() == QLatin1String("Settings_Editor"));
         },
         &IsGridCellEditorActive});
    TTallowinMainViewModel::SetModalDialogQuery([] {
        // Null when no modal widget is open, which counts as no dialog.
        const QWidget *modal = QApplication::activeModalWidget();
        return modal && modal->isVisible();
    });
    TTallowinMainViewModel::SetCommentToggle([] {
        // Goes by keyboard focus and not by tab; when the focus is elsewhere or nowhere, the cast
        // gives null and nothing happens.
        if (auto *editor = qobject_cast<TQeltSynMemo *>(QApplication::focusWidget()))
            ToggleLineComments(*editor);
    });
}

} // namespace Tallowin
