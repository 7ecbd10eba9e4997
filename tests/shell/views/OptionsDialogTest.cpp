// The Options dialog as a user meets it: the real start-up runs, and the cases open Tools >
// Options in the real window, change rows, and close the dialog with OK, Cancel or Esc.

#include "app/TallowinStartup.h"
#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TBaseObjectDataSet.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "objecteditor/views/TVclObjectListPropertyEditor.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TDbCache.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TThemePreview.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestEnvironment.h"
#include "support/views/MainWindowTestSupport.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "values/TDLTypeMappingExt.h"
#include "values/TDLTypeMappingsExt.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TDialogActions = std::function<void(QWidget *dialog)>;

// Runs actions inside the Options dialog's modal loop once it shows; the dialog is cancelled
// afterwards should the actions have left it open.
void OnOptionsDialog(const TDialogActions &actions, bool *ran)
{
    // The timer is queued and the function returns at once, so it has to be called before the
    // click that opens the dialog; the lambda then fires inside the modal loop. It keeps its own
    // copy of the actions but only the address of the flag, so the flag must still exist when the
    // timer fires.
    QTimer::singleShot(50, [actions, ran]() {
        QWidget *modal = QApplication::activeModalWidget();
        // While no modal window is active, or another one is, the function queues itself again and
        // looks 50 ms later. The wait has no limit here; RunOptionsDialog sets it.
        if (!modal || modal->objectName() != QLatin1String("Settings_Editor")) {
            OnOptionsDialog(actions, ran);
            return;
        }
        // The actions may close the dialog and even get it destroyed. The guarded pointer turns
        // null in that case, so the check below does not touch a dead widget.
        QPointer<QWidget> dialog = modal;
        actions(modal);
        *ran = true;
        // Reached with a visible dialog when the actions return early, for example because a list
        // was not found. Without this click the modal loop would keep running and the menu click
        // would not return.
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->findChild<TQeltButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
}

// Tools > Options with the actions run inside the dialog; returns when it has closed.
bool RunOptionsDialog(const TDialogActions &actions)
{
    bool ran = false;
    // Queued before the menu click, because the click stays in the dialog's modal loop until
    // something inside that loop closes it.
    OnOptionsDialog(actions, &ran);
    ClickMenuItem(QStringLiteral("Tools"), QStringLiteral("Options"));
    // Two conditions are needed: the actions have run to their end, and no modal window is left,
    // be it the dialog or a message box above it. After 10 seconds without both the result is
    // false, which the cases turn into a failure with QVERIFY.
    return QTest::qWaitFor([&ran]() { return ran && !QApplication::activeModalWidget(); }, 10000);
}

// Clicks the page's entry in the dialog's page list.
void ShowPage(QWidget *dialog, const QString &page)
{
    // Only the top-level rows are searched, by their exact text. A page name that matches none
    // leads to no click, and the dialog stays on the page it was on.
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("tlPages"));
    QAbstractItemModel *model = list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        if (model->data(index).toString() == page) {
            // Scrolling comes first because visualRect is given in viewport coordinates: a row
            // scrolled out of view would yield a point outside the viewport, and the click would
            // miss it.
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
    }
}

QString CurrentPage(QWidget *dialog)
{
    // Asks the page control rather than the page list, so the answer is the page really shown and
    // not the entry that is highlighted.
    auto *pages = dialog->findChild<TQeltPageControl *>(QStringLiteral("pcPages"));
    return pages->tabText(pages->currentIndex());
}

void Click(QWidget *dialog, const QString &name)
{
    auto *widget = dialog->findChild<QWidget *>(name);
    // A missing widget is only reported as a warning. The helper runs inside lambdas, where a
    // QVERIFY could leave no more than the function it stands in; the case notices the missing
    // click by the values it compares later.
    if (!widget)
        qWarning("no widget %s", qPrintable(name));
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Counts the announcements of one property name.
class TNameCounter : public QObject
{
public:
    // Observing starts with the construction, so announcements made earlier are not counted. A
    // case therefore creates the counter after its own preparations.
    TNameCounter(TNotifyPropertyChanged &source, const QString &name) : FName(name)
    {
        source.AddObserver(this, &TNameCounter::Changed);
    }
    void Changed(QObject *, const QString &name)
    {
        // The source announces its other properties to the same observer, hence the comparison
        // with the one name wanted.
        if (name == FName)
            ++Count;
    }
    int Count = 0;

private:
    QString FName;
};

// Runs action on the modal window of that name once it is the active one (the Options dialog
// stays modal below a nested editor).
void OnModalWindowNamed(const QString &name, const std::function<void(QWidget *window)> &action)
{
    // Like OnOptionsDialog this must be queued before the click that opens the window. The action
    // is stored by copy, but what it captured by reference has to live until the window has shown.
    QTimer::singleShot(20, [name, action]() {
        QWidget *modal = QApplication::activeModalWidget();
        // A window with the right name can be the active modal one and still be hidden; clicks and
        // typing have to wait until it is visible, so such a window is polled again after 20 ms.
        if (!modal || modal->objectName() != name || !modal->isVisible()) {
            OnModalWindowNamed(name, action);
            return;
        }
        action(modal);
    });
}

// The list editor of an Options row.
TListPropertyHelper *ListOf(QWidget *dialog, const QString &property)
{
    // The object name is the property name behind a fixed prefix: "TypeMappings" is looked up as
    // "lphTypeMappings". The result is null when the dialog holds no such helper.
    return dialog->findChild<TListPropertyHelper *>(QStringLiteral("lph") + property);
}

// Gives the declared types in list order as plain strings, so a list taken before the dialog opens
// can still be compared after the settings have changed.
QStringList DeclaredTypes(const TDLTypeMappingsExt &mappings)
{
    QStringList names;
    for (int i = 0; i < mappings.Count(); ++i)
        names.append(mappings.Items(i)->DeclaredType());
    return names;
}

QStringList SelectedExtensions(const TFileAssociationList &list)
{
    // Leaves out the unticked entries, so two results are equal only if the same extensions are
    // ticked in the same order.
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->Selected())
            names.append(list.Items(i)->Extension());
    return names;
}

} // namespace

// All cases work on one running application with one settings object and one main window. A value
// a case leaves changed is what the next one starts with, which is why the cases set their
// starting values themselves and put back what could disturb others. Qt Test runs the slots in the
// order of their declaration; a slot ending in _data supplies the rows for its namesake.
class OptionsDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheEditorIsBuiltOnceTheWindowRuns()
    {
        QVERIFY(MainModel()->SettingsForm());
        QCOMPARE(MainModel()->SettingsForm()->objectName(), QStringLiteral("Settings_Editor"));
        // The form is expected at once, but the helper is waited for: QTRY_VERIFY keeps the event
        // loop running until the helper exists or the time is up.
        QTRY_VERIFY(MainModel()->SettingsEditorHelper());
        QVERIFY(MainModel()->SettingsEditorHelper()->CustomApplyChanges());
    }

    void OpensOnGeneralAndEscClosesLikeCancel()
    {
        TTallowinSettings *settings = ApplicationSettings();
        // A known starting value: one click on the switch must turn the buffer to false, while the
        // settings have to stay true.
        settings->SetShowToolbar(true);
        QString title;
        QString page;
        bool bufferChanged = false;
        Qt::WindowFlags flags;
        // What the checks need is copied out of the dialog inside the lambda and compared after it
        // has closed. A failing QVERIFY inside would leave the lambda but not the case.
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            title = dialog->windowTitle();
            flags = dialog->windowFlags();
            page = CurrentPage(dialog);
            Click(dialog, QStringLiteral("tglShowToolbar"));
            // The switch writes to the helper's buffer, not to the settings. Without this check
            // the case would also pass if the click had no effect at all, as the settings remain
            // true either way.
            bufferChanged =
                !qobject_cast<TTallowinSettings *>(MainModel()->SettingsEditorHelper()->Buffer())->ShowToolbar();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }));
        QCOMPARE(title, QStringLiteral("Options"));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        // The dialog may be maximized but must not offer minimizing.
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(page, QStringLiteral("General"));
        QVERIFY(bufferChanged);
        // Esc has dropped the buffer's false, so the settings still hold the true set at the
        // start.
        QVERIFY(settings->ShowToolbar());
    }

    void OkAppliesAndCancelForgets_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("applied");
        // Both rows make the same change and differ in the closing button; "applied" is also the
        // value the setting must have at the end, since it starts as false.
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Cancel") << "btnCancel" << false;
    }
    void OkAppliesAndCancelForgets()
    {
        QFETCH(QString, button);
        QFETCH(bool, applied);
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetShowRecordCounts(false);
        bool stillOff = false;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Tree panel"));
            Click(dialog, QStringLiteral("tglShowRecordCounts"));
            // Read after the switch was clicked and before the button is: the change has to wait
            // in the buffer even on the way to OK.
            stillOff = !settings->ShowRecordCounts();
            Click(dialog, button);
        }));
        QVERIFY(stillOff);
        QCOMPARE(settings->ShowRecordCounts(), applied);
        // The OK row leaves the setting on, so it is turned off again for whatever runs next.
        settings->SetShowRecordCounts(false);
    }

    void ChoosingSQLCipherReloadsTheLibraryOnce()
    {
        TTallowinSettings *settings = ApplicationSettings();
        const QString before = settings->SQLiteLibrary();
        // Starting from the plain library makes the later choice a real change. It is set before
        // the counter exists, so a load caused here is not counted.
        settings->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        // Each load of a library gives the model a new driver description.
        TNameCounter reloads(*MainModel(), QStringLiteral("DriverDescription"));
        QStringList captions;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("SQLite library"));
            QWidget *row = dialog->findChild<QWidget *>(QStringLiteral("rowSQLiteLibrary"));
            for (TQeltRadioButton *radio : row->findChildren<TQeltRadioButton *>()) {
                captions.append(radio->Caption());
                // The caption goes on after the file name, and the blank in the prefix ends the
                // name: a caption starting with "libsqlcipher.so.0.8" would not match. The click
                // goes 8 pixels from the left edge at half height.
                if (radio->Caption().startsWith(QLatin1String("libsqlcipher.so.0 ")))
                    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
            }
            Click(dialog, QStringLiteral("btnOK"));
        }));
        // One entry would leave nothing to choose from. On failure the message lists the captions
        // found, joined by a bar.
        QVERIFY2(captions.size() >= 2, qPrintable(captions.join(QLatin1Char('|'))));
        QCOMPARE(settings->SQLiteLibrary(), QStringLiteral("libsqlcipher.so.0"));
        // One choice must cause one load: 0 would mean that OK did not reach the driver, 2 that
        // the library was loaded again needlessly.
        QCOMPARE(reloads.Count, 1);
        QVERIFY(MainModel()->SupportsEncryption());
        QVERIFY2(TTallowinMainViewPanel::Instance()->DriverLabelCaption().contains(QLatin1String("libsqlcipher.so.0")),
                 qPrintable(TTallowinMainViewPanel::Instance()->DriverLabelCaption()));
        settings->SetSQLiteLibrary(before);
    }

    void TheDarkModeReachesThePaletteOnlyAfterOk()
    {
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetThemeMode(QStringLiteral("Light"));
        // The base colour of the light theme is kept for comparison twice: while the dialog is
        // open and after the way back from dark.
        const QColor light = QApplication::palette().color(QPalette::Base);
        QColor whileOpen;
        QString previews;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Themes"));
            auto *mode = dialog->findChild<TQeltComboBox *>(QStringLiteral("cbxThemeMode"));
            mode->setFocus();
            // The mode is changed by keyboard. One step down from "Light" lands on "Dark", as the
            // comparison with the stored mode confirms below.
            QTest::keyClick(mode, Qt::Key_Down);
            for (const char *name : {"pvwLightTheme", "pvwDarkTheme"})
                previews += dialog->findChild<TThemePreview *>(QLatin1String(name))->ThemeName() + QLatin1Char(' ');
            // Read after the key press and before OK, the one moment at which a theme applied too
            // early would show.
            whileOpen = QApplication::palette().color(QPalette::Base);
            Click(dialog, QStringLiteral("btnOK"));
        }));
        // Each name is followed by a blank, the last one too, so the expected text ends with one.
        QCOMPARE(previews, QStringLiteral("DeepWhite DeepBlack "));
        QCOMPARE(whileOpen, light);
        QCOMPARE(settings->ThemeMode(), QStringLiteral("Dark"));
        QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0, 0, 0));
        // Setting the mode directly, without the dialog, has to switch the palette back as well;
        // this both restores the state and checks that path.
        settings->SetThemeMode(QStringLiteral("Light"));
        QCOMPARE(QApplication::palette().color(QPalette::Base), light);
    }

    void AThemeModeOfNoChoiceSelectsNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("selected");
        // An index of -1 is a combo box without a selection. The row for "System" is the
        // counterpart that shows that a known mode does get selected.
        QTest::newRow("the empty default") << "" << -1;
        QTest::newRow("unknown") << "Sepia" << -1;
        QTest::newRow("System") << "System" << 2;
    }
    void AThemeModeOfNoChoiceSelectsNothing()
    {
        QFETCH(QString, mode);
        QFETCH(int, selected);
        TTallowinSettings *settings = ApplicationSettings();
        const QString before = settings->ThemeMode();
        settings->SetThemeMode(mode);
        // Neither -1 nor a valid index, so the case cannot pass by accident if the lambda never
        // reads the combo box.
        int shown = -2;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Themes"));
            shown = dialog->findChild<TQeltComboBox *>(QStringLiteral("cbxThemeMode"))->ItemIndex();
            Click(dialog, QStringLiteral("btnCancel"));
        }));
        // Restored before the comparison, because a failing QCOMPARE returns from the case and
        // would leave "Sepia" or an empty mode behind.
        settings->SetThemeMode(before);
        QCOMPARE(shown, selected);
    }

    void ResetRestoresTheDefaultsButKeepsPlacementsAndCaches()
    {
        TTallowinSettings *settings = ApplicationSettings();
        // Toolbar and tab width get values other than their defaults, true and 2, so the reset has
        // something to undo. The placement and the cache item added next are the two things it
        // must leave alone.
        settings->SetShowToolbar(false);
        settings->SetTabWidth(7);
        settings->SetPlacements(settings->Placements() << QStringLiteral("Probe_Form=1,2,3,4"));
        auto *cached = new TDbCacheItem;
        cached->SetFileName(QStringLiteral("/tmp/probe.db"));
        settings->DbCache()->Add(cached);
        // Counted after the item was added, so a reset that empties the cache or drops this item
        // is noticed.
        const int cachedCount = settings->DbCache()->Count();
        bool asked = false;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            // Reset asks for confirmation in a modal box of its own, and its click does not return
            // before that is answered. The timer is therefore queued first and presses Yes from
            // inside the box's loop. It fires once, without another try; if no box is up by then,
            // "asked" stays false and the case fails.
            QTimer::singleShot(100, [&asked]() {
                QWidget *box = QApplication::activeModalWidget();
                if (box && box->objectName() == QLatin1String("MessageForm")) {
                    asked = true;
                    Click(box, QStringLiteral("Yes"));
                }
            });
            Click(dialog, QStringLiteral("btnReset"));
            // Reset alone is not the end of it: the dialog still has to be confirmed, as with any
            // other change.
            Click(dialog, QStringLiteral("btnOK"));
        }));
        QVERIFY(asked);
        QVERIFY(settings->ShowToolbar());
        QCOMPARE(settings->TabWidth(), 2);
        QVERIFY(settings->Placements().contains(QStringLiteral("Probe_Form=1,2,3,4")));
        QCOMPARE(settings->DbCache()->Count(), cachedCount);
        // Takes the probe item out again, so later cases find the cache as it was.
        settings->DbCache()->Remove(cached);
    }

    void APlacementStoredWhileTheDialogIsOpenSurvivesOk()
    {
        TTallowinSettings *settings = ApplicationSettings();
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            // This goes straight to the settings, past the dialog's buffer, as when a window
            // stores its position meanwhile. If OK wrote back an older list of placements, the
            // entry would be lost.
            settings->SetPlacements(settings->Placements() << QStringLiteral("Stored_While_Open=5,6,7,8"));
            // Gives OK a real change to apply; with nothing changed, the case would say little
            // about what applying does to the placements.
            Click(dialog, QStringLiteral("tglShowToolbar"));
            Click(dialog, QStringLiteral("btnOK"));
        }));
        QVERIFY(settings->Placements().contains(QStringLiteral("Stored_While_Open=5,6,7,8")));
        settings->SetShowToolbar(true);
    }

    void ClearEmptiesTheDiagnosticsFolderAtOnce()
    {
        const QString folder = GetDiagnosticsFolder();
        QFile probe(QDir(folder).filePath(QStringLiteral("older.log")));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.write("older run");
        // Closed before the dialog opens, so the file is complete on disk and no longer held by
        // the test when Clear deletes it.
        probe.close();
        QString shown;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Diagnostics"));
            Click(dialog, QStringLiteral("btnDiagnosticFiles"));
            // The text is taken right after the click, while the dialog is open, to see that the
            // row itself shows the new state.
            shown = dialog->findChild<TQeltEdit *>(QStringLiteral("edtDiagnosticFiles"))->Text();
            Click(dialog, QStringLiteral("btnCancel"));
        }));
        // Clear acts at once, also when the dialog is then cancelled; this run's log stays.
        QVERIFY(!QFileInfo::exists(probe.fileName()));
        // What remains depends on the run. With logging on, the current log is kept and counted,
        // so the text must end in " in 1 file"; with logging off the folder is empty and the row
        // says so.
        if (IsLoggingEnabled()) {
            QVERIFY(QFileInfo::exists(GetLogFileName()));
            QVERIFY2(shown.endsWith(QLatin1String(" in 1 file")), qPrintable(shown));
        } else {
            QCOMPARE(shown, QStringLiteral("Nothing yet"));
        }
    }

    void TheListPagesShowTheItemModelsAndFillTheirPages()
    {
        QStringList typeColumns;
        QStringList associationColumns;
        bool typeFills = false;
        // Starts as true, and typeFills as false, so a lambda that leaves early because a list is
        // missing makes the checks below fail instead of pass.
        bool hasMenu = true;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Type mappings"));
            TListPropertyHelper *types = ListOf(dialog, QStringLiteral("TypeMappings"));
            TListPropertyHelper *associations = ListOf(dialog, QStringLiteral("FileAssociations"));
            if (!types || !associations)
                return;
            // Hidden fields are skipped, so the names collected are the columns a user sees, in
            // their order.
            for (const auto &field : types->ObjectDataSet()->Fields())
                if (field->Visible())
                    typeColumns.append(field->DisplayName());
            for (const auto &field : associations->ObjectDataSet()->Fields())
                if (field->Visible())
                    associationColumns.append(field->DisplayName());
            QWidget *row = types->Grid()->parentWidget();
            // The page is filled when the row is taller than eleven text boxes: at a text box
            // height of 23 pixels it needs more than 253.
            typeFills = row->height() > 11 * UxGuide().GetTextBoxHeight();
            // Options is a form of its own, without the main window's bar manager.
            hasMenu = types->PopupMenu() || associations->PopupMenu();
            // Neither list moves nor copies its rows.
            hasMenu = hasMenu || types->MoveUpButton()->isVisible() || types->CopyButton()->isVisible() ||
                      associations->MoveUpButton()->isVisible() || associations->CopyButton()->isVisible();
        }));
        QCOMPARE(typeColumns, QStringList({"Declared type", "Data type"}));
        QCOMPARE(associationColumns, QStringList({"Selected", "Extension"}));
        QVERIFY(typeFills);
        QVERIFY(!hasMenu);
    }

    void ATypeMappingAddedThroughTheNestedEditorRetypesOpenTables_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("applied");
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Cancel") << "btnCancel" << false;
    }
    void ATypeMappingAddedThroughTheNestedEditorRetypesOpenTables()
    {
        QFETCH(QString, button);
        QFETCH(bool, applied);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flags.db"));
        // Needs the sqlite3 command line tool on the path. QProcess::execute returns a negative
        // value when the program cannot be started, so a missing tool fails here and not in a
        // puzzling place later.
        QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"), {path, QStringLiteral("create table t(done FLAG)")}), 0);
        MainModel()->OpenDatabase(path, QString(), false);
        TMetadataList *databases = MainModel()->MetadataList();
        // The count of exactly 1 requires that no other database is open, one reason why the case
        // closes all of them at its end.
        QTRY_COMPARE(databases->Count(), 1);
        TDLSQLiteDatabase *database = databases->Items(0)->Database();
        QVERIFY(database);
        // Asks the open database, not the settings, which type a column declared as FLAG gets.
        // Called before and after the dialog, it shows whether the new mapping has reached a
        // connection that was already open.
        const auto mappedType = [database]() {
            TFieldType type = TFieldType::ftUnknown;
            int size = 0;
            int scale = 0;
            database->TypeMappings().SQLStrToDataType(QStringLiteral("FLAG"), type, size, scale);
            return type;
        };
        const TFieldType before = mappedType();
        // If FLAG were Boolean from the start, the mapping added below would change nothing and
        // the OK row would prove nothing.
        QVERIFY(before != TFieldType::ftBoolean);
        TTallowinSettings *settings = ApplicationSettings();
        const QStringList declaredBefore = DeclaredTypes(*settings->TypeMappings());
        QVERIFY(!declaredBefore.contains(QStringLiteral("FLAG")));

        bool nestedDone = false;
        QStringList inTheGrid;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Type mappings"));
            TListPropertyHelper *types = ListOf(dialog, QStringLiteral("TypeMappings"));
            // Queued before the Add button is clicked, because that click returns only after the
            // nested editor has closed.
            OnModalWindowNamed(QStringLiteral("TDLTypeMappingExt_Editor"), [&nestedDone](QWidget *nested) {
                nested->findChild<TQeltEdit *>(QStringLiteral("edtDeclaredType"))->SetText(QStringLiteral("FLAG"));
                auto *combo = nested->findChild<QComboBox *>();
                // If the list has no "Boolean", findText gives -1 and the box loses its selection;
                // the text then differs and nestedDone stays false.
                combo->setCurrentIndex(combo->findText(QStringLiteral("Boolean")));
                nestedDone = combo->currentText() == QLatin1String("Boolean");
                QTest::mouseClick(nested->findChild<TQeltButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            });
            QTest::mouseClick(types->AddButton(), Qt::LeftButton);
            TDataSet *ds = types->ObjectDataSet();
            // The new mapping is appended, so it is read from the last row. This happens before
            // the outer button is clicked: the row must be in the grid even if the dialog is then
            // cancelled.
            ds->Last();
            inTheGrid = {ds->FieldByName(QStringLiteral("DeclaredType"))->AsString(),
                         ds->FieldByName(QStringLiteral("DisplayType"))->AsString()};
            Click(dialog, button);
        }));
        QVERIFY(nestedDone);
        QCOMPARE(inTheGrid, QStringList({"FLAG", "Boolean"}));
        QCOMPARE(DeclaredTypes(*settings->TypeMappings()).contains(QStringLiteral("FLAG")), applied);
        // After OK, FLAG is Boolean in the open database; after Cancel it still has the type found
        // at the start.
        QCOMPARE(mappedType(), applied ? TFieldType::ftBoolean : before);

        if (applied) {
            // The clean-up works on a list of its own and hands it over as a whole, so the
            // mappings are changed through the setter and not behind its back.
            TDLTypeMappingsExt restored;
            restored.Assign(*settings->TypeMappings());
            // Runs from the end because a deletion moves the later items down by one: with item 5
            // gone, the old item 6 takes its place, and it has already been looked at.
            for (int i = restored.Count() - 1; i >= 0; --i)
                if (restored.Items(i)->DeclaredType() == QLatin1String("FLAG"))
                    restored.Delete(i);
            settings->SetTypeMappings(&restored);
        }
        // Comes before the temporary folder goes at the end of the case, so the file is closed
        // when it is deleted.
        MainModel()->acFileCloseAllExecute(nullptr);
    }

    void TickingAnExtensionAssociatesItOnOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("applied");
        // Cancel runs first and so meets the list before the OK row has associated an extension.
        QTest::newRow("Cancel") << "btnCancel" << false;
        QTest::newRow("OK") << "btnOK" << true;
    }
    void TickingAnExtensionAssociatesItOnOk()
    {
        QFETCH(QString, button);
        QFETCH(bool, applied);
        TTallowinSettings *settings = ApplicationSettings();
        const QStringList selectedBefore = SelectedExtensions(*settings->FileAssociations());
        QString ticked;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("File associations"));
            TListPropertyHelper *associations = ListOf(dialog, QStringLiteral("FileAssociations"));
            TDataSet *ds = associations->ObjectDataSet();
            // The loop stops on the first unticked row and leaves the data set there. That
            // position matters: the cell to tick is worked out below from the focused record.
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (!ds->FieldByName(QStringLiteral("Selected"))->AsBoolean()) {
                    ticked = ds->FieldByName(QStringLiteral("Extension"))->AsString();
                    break;
                }
            }
            if (ticked.isEmpty())
                return;
            // The check box of the row, as a click leaves it.
            TQeltListGrid *grid = associations->Grid();
            TDataSetTableModel *model = grid->Model();
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->ColumnField(column)->FieldName() == QLatin1String("Selected")) {
                    // The model's rows begin at the first record in view, so the record number is
                    // reduced by it: record 7 with the view starting at record 5 is row 2.
                    const QModelIndex cell = model->index(grid->FocusedRecord() - grid->TopRecord(), column);
                    model->setData(cell, true);
                }
            }
            Click(dialog, button);
        }));
        QVERIFY(!ticked.isEmpty());
        // Looks up what is registered for this program, independently of the settings, so the
        // check covers the effect of OK and not just the stored tick.
        const QStringList associated =
            GetAssociatedExtensions(DatabaseProgId(), QCoreApplication::applicationFilePath());
        QCOMPARE(associated.contains(ticked, Qt::CaseInsensitive), applied);
        QCOMPARE(SelectedExtensions(*settings->FileAssociations()).contains(ticked), applied);
        // After Cancel the whole selection has to be unchanged, not merely lack the ticked
        // extension.
        if (!applied)
            QCOMPARE(SelectedExtensions(*settings->FileAssociations()), selectedBefore);
    }

    void AMetricsChangeRebuildsTheClosedEditorOnce()
    {
        QPointer<TObjectEditorHelper> before = MainModel()->SettingsEditorHelper();
        QVERIFY(before);
        int destroyed = 0;
        connect(before.data(), &QObject::destroyed, this, [&destroyed]() { ++destroyed; });
        // The guide's interface does not itself offer the announcements, hence the cast to the
        // other interface; it gives null if the guide does not implement that one.
        auto *guide = dynamic_cast<INotifyPropertyChanged *>(&UxGuide());
        QVERIFY(guide);
        guide->NotifyPropertyChanged(nullptr, QStringLiteral("BaseUnits"));
        // The second announcement follows without the event loop running in between, as when two
        // metrics change together.
        guide->NotifyPropertyChanged(nullptr, QStringLiteral("BaseUnits"));
        QTRY_VERIFY(before.isNull());
        // Leaves time for a further rebuild that might still be queued, so the checks below look
        // at a settled state.
        QTest::qWait(100);
        QCOMPARE(destroyed, 1);
        TObjectEditorHelper *after = MainModel()->SettingsEditorHelper();
        QVERIFY(after);
        // One helper under the form means that the old one is gone and was not merely joined by
        // its successor.
        QCOMPARE(MainModel()->SettingsForm()->findChildren<TObjectEditorHelper *>().size(), 1);
        // The rebuilt editor still opens and applies.
        QVERIFY(RunOptionsDialog([](QWidget *dialog) { Click(dialog, QStringLiteral("btnCancel")); }));
    }
};

namespace {

// Runs the checks once the main window has shown and the message loop runs.
void RunWhenShown(int &result, int argc, char **argv)
{
    // Tries again every 20 ms until the form is visible and its main panel exists, since the cases
    // click in that window. The result is taken by reference and belongs to main, which is still
    // inside RunTallowin meanwhile.
    QWidget *form = ApplicationMainForm();
    if (!form || !form->isVisible() || !TTallowinMainViewPanel::Instance()) {
        QTimer::singleShot(20, [&result, argc, argv]() { RunWhenShown(result, argc, argv); });
        return;
    }
    OptionsDialogTest test;
    // Runs all cases from within a timer of the running message loop; their waits and modal
    // dialogs nest inside it. The value is 0 when no case failed.
    result = QTest::qExec(&test, argc, argv);
    form->close();
    // Ends the message loop, so that RunTallowin can return to main.
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Each run starts from an empty home of its own: the associations and settings an earlier run
    // left there would leave no extension to tick. Only a home below the build's test homes goes.
    const QString testHomes = QDir::cleanPath(TestBinaryDir() + QStringLiteral("/../testhome")) + u'/';
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        // An unset variable gives an empty path, which does not begin with the test homes folder
        // and is skipped. As that prefix ends in a slash, neither the folder itself nor a
        // neighbour such as "testhome2" matches.
        const QString folder = QDir::cleanPath(qEnvironmentVariable(variable));
        if (folder.startsWith(testHomes))
            QDir(folder).removeRecursively();
    }
    QApplication app(argc, argv);
    // Stays 1 if the start-up ends before the cases have run, so such a run counts as failed.
    int result = 1;
    RunTallowin([&result, argc, argv]() {
        RegisterVclObjectEditor(&RegisterThemePropertyEditor);
        RegisterTallowinSettingsViewModel();
        RegisterMainWindowViews();
        // The editors and views are registered first; the zero timer then puts off the first look
        // at the window until the message loop runs.
        QTimer::singleShot(0, [&result, argc, argv]() { RunWhenShown(result, argc, argv); });
    });
    std::fflush(nullptr);
    // Leaves without destroying static objects or the application object, and without running exit
    // handlers. Buffered output might be lost that way, hence the flush before it.
    std::_Exit(result);
}

#include "OptionsDialogTest.moc"
