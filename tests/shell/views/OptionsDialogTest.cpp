// The Options dialog as a user meets it: the real start-up runs, and the cases open Tools >
// Options in the real window, change rows, and close the dialog with OK, Cancel or Esc.

#include "app/TallowinStartup.h"
#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "shell/TDbCache.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TThemePreview.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "support/views/MainWindowTestSupport.h"
#include "ui/TViewFactory.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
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
    QTimer::singleShot(50, [actions, ran]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("Settings_Editor")) {
            OnOptionsDialog(actions, ran);
            return;
        }
        QPointer<QWidget> dialog = modal;
        actions(modal);
        *ran = true;
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->findChild<TQeltButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
}

// Tools > Options with the actions run inside the dialog; returns when it has closed.
bool RunOptionsDialog(const TDialogActions &actions)
{
    bool ran = false;
    OnOptionsDialog(actions, &ran);
    ClickMenuItem(QStringLiteral("Tools"), QStringLiteral("Options"));
    return QTest::qWaitFor([&ran]() { return ran && !QApplication::activeModalWidget(); }, 10000);
}

// Clicks the page's entry in the dialog's page list.
void ShowPage(QWidget *dialog, const QString &page)
{
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("tlPages"));
    QAbstractItemModel *model = list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        if (model->data(index).toString() == page) {
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
    }
}

QString CurrentPage(QWidget *dialog)
{
    auto *pages = dialog->findChild<TQeltPageControl *>(QStringLiteral("pcPages"));
    return pages->tabText(pages->currentIndex());
}

void Click(QWidget *dialog, const QString &name)
{
    auto *widget = dialog->findChild<QWidget *>(name);
    if (!widget)
        qWarning("no widget %s", qPrintable(name));
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Counts the announcements of one property name.
class TNameCounter : public QObject
{
public:
    TNameCounter(TNotifyPropertyChanged &source, const QString &name) : FName(name)
    {
        source.AddObserver(this, &TNameCounter::Changed);
    }
    void Changed(QObject *, const QString &name)
    {
        if (name == FName)
            ++Count;
    }
    int Count = 0;

private:
    QString FName;
};

} // namespace

class OptionsDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheEditorIsBuiltOnceTheWindowRuns()
    {
        QVERIFY(MainModel()->SettingsForm());
        QCOMPARE(MainModel()->SettingsForm()->objectName(), QStringLiteral("Settings_Editor"));
        QTRY_VERIFY(MainModel()->SettingsEditorHelper());
        QVERIFY(MainModel()->SettingsEditorHelper()->CustomApplyChanges());
    }

    void OpensOnGeneralAndEscClosesLikeCancel()
    {
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetShowToolbar(true);
        QString title;
        QString page;
        bool bufferChanged = false;
        Qt::WindowFlags flags;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            title = dialog->windowTitle();
            flags = dialog->windowFlags();
            page = CurrentPage(dialog);
            Click(dialog, QStringLiteral("tglShowToolbar"));
            bufferChanged =
                !qobject_cast<TTallowinSettings *>(MainModel()->SettingsEditorHelper()->Buffer())->ShowToolbar();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }));
        QCOMPARE(title, QStringLiteral("Options"));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(page, QStringLiteral("General"));
        QVERIFY(bufferChanged);
        QVERIFY(settings->ShowToolbar());
    }

    void OkAppliesAndCancelForgets_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("applied");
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
            stillOff = !settings->ShowRecordCounts();
            Click(dialog, button);
        }));
        QVERIFY(stillOff);
        QCOMPARE(settings->ShowRecordCounts(), applied);
        settings->SetShowRecordCounts(false);
    }

    void ChoosingSQLCipherReloadsTheLibraryOnce()
    {
        TTallowinSettings *settings = ApplicationSettings();
        const QString before = settings->SQLiteLibrary();
        settings->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        // Each load of a library gives the model a new driver description.
        TNameCounter reloads(*MainModel(), QStringLiteral("DriverDescription"));
        QStringList captions;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("SQLite library"));
            QWidget *row = dialog->findChild<QWidget *>(QStringLiteral("rowSQLiteLibrary"));
            for (TQeltRadioButton *radio : row->findChildren<TQeltRadioButton *>()) {
                captions.append(radio->Caption());
                if (radio->Caption().startsWith(QLatin1String("libsqlcipher.so.0 ")))
                    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
            }
            Click(dialog, QStringLiteral("btnOK"));
        }));
        QVERIFY2(captions.size() >= 2, qPrintable(captions.join(QLatin1Char('|'))));
        QCOMPARE(settings->SQLiteLibrary(), QStringLiteral("libsqlcipher.so.0"));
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
        const QColor light = QApplication::palette().color(QPalette::Base);
        QColor whileOpen;
        QString previews;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Themes"));
            auto *mode = dialog->findChild<TQeltComboBox *>(QStringLiteral("cbxThemeMode"));
            mode->setFocus();
            QTest::keyClick(mode, Qt::Key_Down);
            for (const char *name : {"pvwLightTheme", "pvwDarkTheme"})
                previews += dialog->findChild<TThemePreview *>(QLatin1String(name))->ThemeName() + QLatin1Char(' ');
            whileOpen = QApplication::palette().color(QPalette::Base);
            Click(dialog, QStringLiteral("btnOK"));
        }));
        QCOMPARE(previews, QStringLiteral("DeepWhite DeepBlack "));
        QCOMPARE(whileOpen, light);
        QCOMPARE(settings->ThemeMode(), QStringLiteral("Dark"));
        QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0, 0, 0));
        settings->SetThemeMode(QStringLiteral("Light"));
        QCOMPARE(QApplication::palette().color(QPalette::Base), light);
    }

    void AThemeModeOfNoChoiceSelectsNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("selected");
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
        int shown = -2;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Themes"));
            shown = dialog->findChild<TQeltComboBox *>(QStringLiteral("cbxThemeMode"))->ItemIndex();
            Click(dialog, QStringLiteral("btnCancel"));
        }));
        settings->SetThemeMode(before);
        QCOMPARE(shown, selected);
    }

    void ResetRestoresTheDefaultsButKeepsPlacementsAndCaches()
    {
        TTallowinSettings *settings = ApplicationSettings();
        settings->SetShowToolbar(false);
        settings->SetTabWidth(7);
        settings->SetPlacements(settings->Placements() << QStringLiteral("Probe_Form=1,2,3,4"));
        auto *cached = new TDbCacheItem;
        cached->SetFileName(QStringLiteral("/tmp/probe.db"));
        settings->DbCache()->Add(cached);
        const int cachedCount = settings->DbCache()->Count();
        bool asked = false;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            QTimer::singleShot(100, [&asked]() {
                QWidget *box = QApplication::activeModalWidget();
                if (box && box->objectName() == QLatin1String("MessageForm")) {
                    asked = true;
                    Click(box, QStringLiteral("Yes"));
                }
            });
            Click(dialog, QStringLiteral("btnReset"));
            Click(dialog, QStringLiteral("btnOK"));
        }));
        QVERIFY(asked);
        QVERIFY(settings->ShowToolbar());
        QCOMPARE(settings->TabWidth(), 2);
        QVERIFY(settings->Placements().contains(QStringLiteral("Probe_Form=1,2,3,4")));
        QCOMPARE(settings->DbCache()->Count(), cachedCount);
        settings->DbCache()->Remove(cached);
    }

    void APlacementStoredWhileTheDialogIsOpenSurvivesOk()
    {
        TTallowinSettings *settings = ApplicationSettings();
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            settings->SetPlacements(settings->Placements() << QStringLiteral("Stored_While_Open=5,6,7,8"));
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
        probe.close();
        QString shown;
        QVERIFY(RunOptionsDialog([&](QWidget *dialog) {
            ShowPage(dialog, QStringLiteral("Diagnostics"));
            Click(dialog, QStringLiteral("btnDiagnosticFiles"));
            shown = dialog->findChild<TQeltEdit *>(QStringLiteral("edtDiagnosticFiles"))->Text();
            Click(dialog, QStringLiteral("btnCancel"));
        }));
        // Clear acts at once, also when the dialog is then cancelled; this run's log stays.
        QVERIFY(!QFileInfo::exists(probe.fileName()));
        if (IsLoggingEnabled()) {
            QVERIFY(QFileInfo::exists(GetLogFileName()));
            QVERIFY2(shown.endsWith(QLatin1String(" in 1 file")), qPrintable(shown));
        } else {
            QCOMPARE(shown, QStringLiteral("Nothing yet"));
        }
    }

    void AMetricsChangeRebuildsTheClosedEditorOnce()
    {
        QPointer<TObjectEditorHelper> before = MainModel()->SettingsEditorHelper();
        QVERIFY(before);
        int destroyed = 0;
        connect(before.data(), &QObject::destroyed, this, [&destroyed]() { ++destroyed; });
        auto *guide = dynamic_cast<INotifyPropertyChanged *>(&UxGuide());
        QVERIFY(guide);
        guide->NotifyPropertyChanged(nullptr, QStringLiteral("BaseUnits"));
        guide->NotifyPropertyChanged(nullptr, QStringLiteral("BaseUnits"));
        QTRY_VERIFY(before.isNull());
        QTest::qWait(100);
        QCOMPARE(destroyed, 1);
        TObjectEditorHelper *after = MainModel()->SettingsEditorHelper();
        QVERIFY(after);
        QCOMPARE(MainModel()->SettingsForm()->findChildren<TObjectEditorHelper *>().size(), 1);
        // The rebuilt editor still opens and applies.
        QVERIFY(RunOptionsDialog([](QWidget *dialog) { Click(dialog, QStringLiteral("btnCancel")); }));
    }
};

namespace {

// Runs the checks once the main window has shown and the message loop runs.
void RunWhenShown(int &result, int argc, char **argv)
{
    QWidget *form = ApplicationMainForm();
    if (!form || !form->isVisible() || !TTallowinMainViewPanel::Instance()) {
        QTimer::singleShot(20, [&result, argc, argv]() { RunWhenShown(result, argc, argv); });
        return;
    }
    OptionsDialogTest test;
    result = QTest::qExec(&test, argc, argv);
    form->close();
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int result = 1;
    RunTallowin([&result, argc, argv]() {
        RegisterVclObjectEditor(&RegisterThemePropertyEditor);
        RegisterTallowinSettingsViewModel();
        RegisterMainWindowViews();
        QTimer::singleShot(0, [&result, argc, argv]() { RunWhenShown(result, argc, argv); });
    });
    std::fflush(nullptr);
    std::_Exit(result);
}

#include "OptionsDialogTest.moc"
