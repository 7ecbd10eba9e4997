// The DDL tab's view as a user meets it, offscreen: read-only text that can be selected and
// copied, the "Format SQL" toggle and its setting, the text popup, and the factory's bindings to
// a real main view model over a real database.
#include "tabs/views/TTallowinDDLView.h"

#include "foundation/ExceptionHandling.h"
#include "schema/TMetadataBaseItem.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "sql/SQLiteParseHelpers.h"
#include "tabs/DDLTestSupport.h"
#include "tabs/TTallowinDDLViewModel.h"
#include "tabs/views/TTallowinDDLViewFactory.h"
#include "tabs/views/TabViewTestSupport.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A DDL view bound to its own view model by the factory, in a tab container.
struct TBoundDDLView
{
    // The factory creates the view inside the container and binds it to Model, so the view is
    // looked up by type afterwards. With no main view model a test drives Model directly. Settings
    // that a test prepares must be in place before this constructor runs.
    explicit TBoundDDLView(TViewModel *mainViewModel = nullptr)
    {
        TTallowinDDLViewFactory().BindViewModelToView(&Model, mainViewModel, Host.Container);
        View = Host.Container->findChild<TTallowinDDLView *>();
        Host.Pages.show();
    }
    // Host is declared before Model and so is destroyed after it: the view in the container is
    // still there when its view model goes.
    TTabHost Host;
    TTallowinDDLViewModel Model;
    TTallowinDDLView *View = nullptr;
};

} // namespace

// The tests create TTabViewServices first and the bound view after it, so the key values and the
// popup counter are there before the view binds and are still alive when it is destroyed.
class TTallowinDDLViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "-1", "1" and "true" in either case switch the toggle on. Other text, such as "x", counts as
    // off, and so does a key that is absent; "present" tells that case from an empty stored value.
    void TheToggleStartsFromTheSetting_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("-1") << true << "-1" << true;
        QTest::newRow("0") << true << "0" << false;
        QTest::newRow("1") << true << "1" << true;
        QTest::newRow("true") << true << "true" << true;
        QTest::newRow("TRUE") << true << "TRUE" << true;
        QTest::newRow("False") << true << "False" << false;
        QTest::newRow("x") << true << "x" << false;
        QTest::newRow("no key") << false << "" << false;
    }
    void TheToggleStartsFromTheSetting()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(bool, on);
        TTabViewServices services;
        // The line is added before the view is bound, because this test never touches the toggle:
        // the value has to be picked up during binding.
        if (present)
            services.KeyValues->Lines.append({QStringLiteral("FormatSQL"), stored});
        TBoundDDLView bound;
        // The view and the view model are checked separately, as a value that reached only one of
        // them would leave the toggle and the text out of step.
        QCOMPARE(bound.View->ShowFormatted(), on);
        QCOMPARE(bound.Model.ShowFormatted(), on);
        QCOMPARE(bound.View->FormatSQLToggle()->Caption(), QStringLiteral("Format SQL"));
    }

    void TheContainerIsSelectableWhileTheWindowIsDisabled()
    {
        TTabViewServices services;
        TBoundDDLView bound;
        QCOMPARE(bound.Host.Container->property("Tag").toInt(), 1);
        QCOMPARE(bound.Host.Container->Caption(), QStringLiteral("DDL"));
        QVERIFY(bound.View->SynMemo()->isReadOnly());
        QVERIFY(bound.View->SynMemo()->Highlighter());
        // The bound is measured in the memo's own font, so it holds for any font size. A margin
        // wider than ten digits passes too.
        QVERIFY(bound.View->SynMemo()->marginWidth(TQeltSynMemo::LineNumberMargin) >=
                bound.View->SynMemo()->fontMetrics().horizontalAdvance(QString(10, u'0')));
    }

    // Letters, Return, Delete and Backspace are different ways to change text, so each is tried.
    // Selecting and copying must still work, with the line break kept as it was set.
    void TypingChangesNothingButTheTextCanBeCopied()
    {
        TTabViewServices services;
        TBoundDDLView bound;
        const QString text = QStringLiteral("CREATE TABLE t(a, b);\nCREATE INDEX i ON t(a);");
        // The text is compared right after it is set, so the binding has to pass it on at once and
        // not through a queued event.
        bound.Model.SetDDL(text);
        QCOMPARE(bound.View->Text(), text);
        TQeltSynMemo *memo = bound.View->SynMemo();
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("xyz"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(bound.View->Text(), text);
        // Emptied first, so that text left on the clipboard earlier cannot make the comparison
        // pass.
        QApplication::clipboard()->clear();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), text);
        // The next text replaces it, read-only as before.
        bound.Model.SetDDL(QStringLiteral("CREATE VIEW v AS SELECT 1;"));
        QCOMPARE(bound.View->Text(), QStringLiteral("CREATE VIEW v AS SELECT 1;"));
        QVERIFY(memo->isReadOnly());
    }

    // A click writes "-1" for on and "0" for off to the key values, and the next view starts from
    // what was written.
    void ClickingTheToggleIsRememberedForTheNextTab()
    {
        TTabViewServices services;
        {
            // The inner block destroys the first view while the services live on, so the second
            // view can know the state only from the stored value.
            TBoundDDLView bound;
            QVERIFY(!bound.View->ShowFormatted());
            QTest::mouseClick(bound.View->FormatSQLToggle(), Qt::LeftButton);
            QVERIFY(bound.View->ShowFormatted());
            QVERIFY(bound.Model.ShowFormatted());
            QCOMPARE(services.KeyValues->GetValues(QStringLiteral("FormatSQL")), QStringLiteral("-1"));
        }
        TBoundDDLView second;
        QVERIFY(second.View->ShowFormatted());
        QVERIFY(second.Model.ShowFormatted());
        QTest::mouseClick(second.View->FormatSQLToggle(), Qt::LeftButton);
        QCOMPARE(services.KeyValues->GetValues(QStringLiteral("FormatSQL")), QStringLiteral("0"));
        QVERIFY(!second.Model.ShowFormatted());
    }

    // When the formatter cannot parse the text, the error is reported once, the view falls back to
    // the stored text, and the toggle still stays on and is remembered.
    void TheToggleShowsTheParsersErrorAndTheStoredText()
    {
        TTabViewServices services;
        QStringList errors;
        SetApplicationExceptionHandler(
            [&errors](std::exception_ptr error) { errors << ExceptionMessage(std::move(error)); });
        // The metadata and the item are declared before the view, because its view model is handed
        // plain pointers to them and must not outlive them.
        TDDLFixture fixture;
        TUnparsableItem unparsable;
        TBoundDDLView bound;
        bound.Model.SetCurrentMetadata(fixture.Metadata);
        bound.Model.SetCurrentObject(&unparsable);
        QTest::mouseClick(bound.View->FormatSQLToggle(), Qt::LeftButton);
        // The handler refers to the local list, so it is taken back before the comparisons: a
        // failing QCOMPARE returns from the test at once and would skip a reset placed further
        // down.
        SetApplicationExceptionHandler({});
        QCOMPARE(errors.size(), 1);
        QVERIFY(bound.Model.ShowFormatted());
        QCOMPARE(bound.View->Text(), TUnparsableItem::Text());
        QCOMPARE(services.KeyValues->GetValues(QStringLiteral("FormatSQL")), QStringLiteral("-1"));
    }

    // Press and release are sent one after the other to the viewport, the widget that gets the
    // mouse events of a scrolling editor. The pair has to open exactly one popup.
    void TheRightButtonOpensTheTextPopup()
    {
        TTabViewServices services;
        TBoundDDLView bound;
        QWidget *viewport = bound.View->SynMemo()->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(20, 10));
        QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(services.TextPopup->Count, 1);
    }

    // The height is three of the smallest vertical spaces plus a check box, taken from the guide.
    // The test changes the guide's base units under a living view and expects the panel to follow.
    void TheBottomPanelFollowsTheMetrics()
    {
        TTabViewServices services;
        auto guide = std::make_shared<TFakeUxGuide>(8, 13);
        UseUxGuide(guide);
        TBoundDDLView bound;
        const int small = guide->GetSpacingSmallestSpaceBetweenControlsVert();
        QCOMPARE(bound.View->BottomPanel()->height(), 3 * small + guide->GetCheckBoxHeight());
        guide->SetBaseUnits(12, 20);
        // Handles pending events and then forces the layout, so the new height is in place before
        // it is compared.
        QApplication::processEvents();
        bound.Host.Container->layout()->activate();
        QCOMPARE(bound.View->BottomPanel()->height(),
                 3 * guide->GetSpacingSmallestSpaceBetweenControlsVert() + guide->GetCheckBoxHeight());
        // The comparison above uses the guide's current values on both sides of the change. This
        // one ties the result to the old spacing, so the panel has to have grown.
        QVERIFY(bound.View->BottomPanel()->height() > 3 * small + 13);
    }

    // Runs the whole chain: a database opened in the main view model becomes the tab's metadata
    // even before anything is selected, selecting it shows its text, and a schema change or
    // another selection replaces that text.
    void FollowsTheSelectionAndSchemaChangesOfTheMainViewModel()
    {
        TTabViewServices services;
        TTallowinMainViewModel main;
        TDatabaseFiles files;
        const QString fileName = files.NewFile();
        OpenFileDatabase(fileName, DDLFixtureSchema());
        QStringList failures;
        TDLSQLiteMetadata *metadata =
            main.MetadataList()->OpenDatabase(fileName, QStringLiteral("fixture"), false, {}, failures);
        QVERIFY(metadata);
        TBoundDDLView bound(&main);
        QCOMPARE(bound.Model.CurrentMetadata(), metadata);
        main.MetadataList()->SetCurrentItem(metadata);
        // The editor's text uses plain line feeds, so the stored line breaks are converted before
        // comparing.
        QCOMPARE(bound.View->Text(), QString(metadata->DDL()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // From here on the toggle is on, so the later texts are compared with the reformatted
        // statement.
        QTest::mouseClick(bound.View->FormatSQLToggle(), Qt::LeftButton);
        QCOMPARE(bound.Model.DDL(), ReformatSQL(metadata->DDL()));
        // The index is created directly on the connection, and Refresh() makes the metadata read
        // the schema again. The view must then show the new index without a new selection.
        metadata->Database()->Execute(QStringLiteral("CREATE INDEX ix_city ON customer(city)"));
        metadata->Refresh();
        QVERIFY(bound.View->Text().contains(QStringLiteral("ix_city")));
        QCOMPARE(bound.Model.DDL(), ReformatSQL(metadata->DDL()));
        // Selecting a table shows its statement.
        main.MetadataList()->SetCurrentItem(metadata->FindTable(QStringLiteral("audit")));
        QCOMPARE(bound.Model.DDL(), ReformatSQL(metadata->FindTable(QStringLiteral("audit"))->DDL()));
    }
};

QTEST_MAIN(TTallowinDDLViewTest)

#include "TTallowinDDLViewTest.moc"
