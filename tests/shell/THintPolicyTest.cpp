/*
 * Checks that values set on the application's settings object take effect across the program: in
 * global flags, grid defaults, menu fonts, skin colours, highlighters and registered services. It
 * also sends tooltip events to real widgets to see which hints are suppressed. The tests share one
 * settings instance, created in initTestCase and released in cleanupTestCase, so a value set by
 * one test stays for the next unless it is put back.
 */
#include "shell/THintPolicy.h"

#include "SettingsTestSupport.h"
#include "foundation/TServices.h"
#include "foundation/TallowinFolders.h"
#include "shell/TTallowinSettings.h"
#include "ui/GridDefaults.h"
#include "ui/TQeltAction.h"
#include "ui/TSynCustomHighlighter.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Tallowin;
using namespace Tallowin::Test;

class THintPolicyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The folders, classes, secret store and message dialog are put in place before
        // InitializeSettings, so that they are already there when the settings start up.
        InitializeTallowinFolders();
        RegisterSettingsClasses();
        InstallFakeSecretStore();
        SetMessageDialog(std::make_shared<TFakeMessageDialog>());
        InitializeSettings();
        QVERIFY(ApplicationSettings());
    }
    void cleanupTestCase() { FinalizeSettings(); }

    void AHintEqualToTheCaptionIsNotShown_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("shown");
        // The comparison ignores case and surrounding spaces, so " refresh " counts as "Refresh".
        QTest::newRow("button, same words") << "Refresh"
                                            << " refresh " << true << false;
        // The mnemonic's ampersand is left out of the comparison: "&Refresh" equals "Refresh".
        QTest::newRow("button with mnemonic") << "&Refresh"
                                              << "Refresh" << true << false;
        QTest::newRow("button, other hint") << "Refresh"
                                            << "Reload the list" << true << true;
        // Same texts as the first row, but on a label: the suppression applies to buttons only.
        QTest::newRow("label keeps its hint") << "Refresh"
                                              << " refresh " << false << true;
    }
    void AHintEqualToTheCaptionIsNotShown()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, button);
        QFETCH(bool, shown);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The cast gives both branches a common type; QPushButton and QLabel pointers have none
        // that the conditional operator could find.
        QWidget *control = button ? static_cast<QWidget *>(new QPushButton(caption)) : new QLabel(caption);
        layout->addWidget(control);
        control->setToolTip(hint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The tooltip is shared by the whole application and hides with a delay, so one left from
        // the previous row must be gone before this row is judged.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        const QPoint local = control->rect().center();
        // Sent directly to the control, so the test depends on neither the mouse position nor the
        // hover delay.
        QHelpEvent event(QEvent::ToolTip, local, control->mapToGlobal(local));
        QApplication::sendEvent(control, &event);
        if (shown) {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), hint);
        } else {
            // An absence can't be polled for, so a tooltip gets 50 ms to appear before the check.
            QTest::qWait(50);
            QVERIFY(!QToolTip::isVisible());
        }
        QToolTip::hideText();
    }

    void ExplainCommandsIsAppliedOnEveryCall()
    {
        TTallowinSettings &settings = *ApplicationSettings();
        settings.SetExplainCommands(true);
        // Changes the global flag behind the settings' back. The settings still hold true, so the
        // next call changes nothing in them, yet it must set the flag again.
        Tallowin::SetExplainCommands(false);
        settings.SetExplainCommands(true);
        QVERIFY(ExplainCommands());
        settings.SetExplainCommands(false);
        QVERIFY(!ExplainCommands());
        settings.SetExplainCommands(true);
    }

    void TheApplicationsInstanceDrivesTheGridDefaults()
    {
        TTallowinSettings &settings = *ApplicationSettings();
        settings.SetMaxTextLength(300);
        settings.SetMaxCellLines(3);
        settings.SetThumbTracking(true);
        QCOMPARE(DefaultMaxDisplayTextLength(), 300);
        QCOMPARE(DefaultMaxCellLines(), 3);
        QVERIFY(Tallowin::ThumbTracking());
        // Another instance leaves them alone.
        TTallowinSettings other;
        // Only the instance behind ApplicationSettings() drives the defaults: 500 set here leaves
        // the global 300 as it was.
        other.SetMaxTextLength(500);
        QCOMPARE(DefaultMaxDisplayTextLength(), 300);
        settings.SetThumbTracking(false);
    }

    void TheMenuFontBecomesTheFontOfMenus()
    {
        TTallowinSettings &settings = *ApplicationSettings();
        // Changing the font object itself is enough; no setter on the settings has to be called
        // for the menus to follow.
        settings.MenuFont()->SetSize(15);
        QCOMPARE(QApplication::font("QMenu").pointSize(), 15);
        QCOMPARE(QApplication::font("QMenuBar").pointSize(), 15);
    }

    void OurSkinsColourTheFonts()
    {
        TTallowinSettings &settings = *ApplicationSettings();
        settings.SetLookAndFeel(QStringLiteral("DeepBlack"));
        // Polled, since the colours may arrive only after events have been processed.
        QTRY_VERIFY(settings.EditorFont()->Color() != SystemWindowText);
        QVERIFY(settings.EditorFont()->Color() == settings.ApplicationFont()->Color());
        const QColor text = QApplication::palette().color(QPalette::Text);
        // TColor keeps red in the lowest byte, then green, then blue. Red 1, green 2, blue 3 gives
        // 1 + 512 + 196608 = 197121.
        QCOMPARE(settings.EditorFont()->Color(), TColor(text.red() | (text.green() << 8) | (text.blue() << 16)));
        settings.SetLookAndFeel(QStringLiteral("Native"));
        settings.ApplySkinFontColors();
        QCOMPARE(settings.EditorFont()->Color(), SystemWindowText);
        // As 32 bits this is 0xFF000008. The high byte is set, so it can't equal a colour packed
        // from a palette as above, which uses the low 24 bits only.
        QCOMPARE(SystemWindowText.Value, -16777208);
    }

    void TheSettingsHighlightersReachTheEditors()
    {
        TQeltSyntaxHighlighterList list;
        // The tag 7 marks this highlighter, so that it can be recognised in the global list.
        list.FromJSON(TJSONValue::parse(
            R"({"Type":"TQeltSyntaxHighlighterList","Items":[{"Type":"TSynLuaSyn","Value":{"Tag":7}}]})"));
        ApplicationSettings()->SetHighlighters(&list);
        QCOMPARE(GlobalHighlighters().Count(), 1);
        QCOMPARE(GlobalHighlighters().Items(0)->Tag(), 7);
    }

    void TheSettingsServeTheirInterfaces()
    {
        // Each base of a class with several interfaces can lie at its own address, so the settings
        // pointer is cast to the same interface before the addresses are compared. Equality then
        // means that the service is this very object.
        QCOMPARE(&UISettings(), static_cast<IUISettings *>(ApplicationSettings()));
        QCOMPARE(&DbCacheSettings(), static_cast<ITallowinDbCacheSettings *>(ApplicationSettings()));
        QCOMPARE(&StartupSettings(), static_cast<ITallowinStartupSettings *>(ApplicationSettings()));
        QCOMPARE(&TallowinUISettings(), static_cast<ITallowinUISettings *>(ApplicationSettings()));
        QCOMPARE(&BaseSettings(), static_cast<ITallowinBaseSettings *>(ApplicationSettings()));
        QCOMPARE(&KeyValueSettings(), static_cast<IKeyValueSettings *>(ApplicationSettings()));
        QCOMPARE(PersistedProperties(), static_cast<IPersistedProperties *>(ApplicationSettings()));
        // For these three only the registration is checked, not which object answers.
        QVERIFY(GetService<IPlacementSettings>());
        QVERIFY(GetService<IResetable>());
        QVERIFY(GetService<IBaseSettings>());
    }
};

// Widgets, fonts and palettes need a full QApplication, which this macro creates.
QTEST_MAIN(THintPolicyTest)
#include "THintPolicyTest.moc"
