/*
 * Checks that the design view model shows the one page that fits the selected object, and that its
 * title and modified state come from its pages. The tests load the Setup schema into a database
 * file, look up objects in the model and hand them to SetSourceObject, which passes them on to the
 * table, view and virtual table pages. What the pages report is then compared with what the design
 * reports. Change scripts and modified states can arrive later than the call that causes them, so
 * the tests let the event loop run before reading them.
 */
#include "schema/views/TTallowinDesignViewModel.h"

#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "schema/views/DesignTestSupport.h"
#include "schema/views/TTallowinTableDesignViewModel.h"
#include "schema/views/TTallowinViewDesignViewModel.h"
#include "schema/views/TTallowinVirtualTableDesignViewModel.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// One object for each page. Creating the fts5 table also makes SQLite create shadow tables such as
// f_data, which the "shadow table" row selects, so SQLite must be built with FTS5.
const QString Setup = QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b);"
                                     "CREATE VIEW v AS SELECT a FROM t;"
                                     "CREATE VIRTUAL TABLE f USING fts5(x);");

/// "visible/has source" of each page, table, view, virtual table: "1/1 0/0 0/0".
QString PageStates(const TTallowinDesignViewModel &design)
{
    // The source is passed as a bool because each page returns its own source type, while the
    // lambda sees only the common base.
    const auto state = [](const TTallowinDesignPageViewModel &page, bool hasSource) {
        return QStringLiteral("%1/%2").arg(int(page.Visible())).arg(int(hasSource));
    };
    return QStringList{state(*design.TableDesignViewModel(), design.TableDesignViewModel()->Source()),
                       state(*design.ViewDesignViewModel(), design.ViewDesignViewModel()->Source()),
                       state(*design.VirtualTableDesignViewModel(), design.VirtualTableDesignViewModel()->Source())}
        .join(u' ');
}

} // namespace

class TTallowinDesignViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so all tests here share the style.
    void initTestCase() { ApplyDefaultStyle(); }

    // A shadow table belongs on the table page, although it was created through a virtual table.
    // The empty name stands for selecting a null object.
    void SelectedObjectShowsThePageOfItsClass_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("states");
        QTest::newRow("table") << "t"
                               << "1/1 0/0 0/0";
        QTest::newRow("view") << "v"
                              << "0/0 1/1 0/0";
        QTest::newRow("virtual table") << "f"
                                       << "0/0 0/0 1/1";
        QTest::newRow("shadow table") << "f_data"
                                      << "1/1 0/0 0/0";
        QTest::newRow("nothing") << ""
                                 << "0/0 0/0 0/0";
    }

    void SelectedObjectShowsThePageOfItsClass()
    {
        QFETCH(QString, object);
        QFETCH(QString, states);

        TDatabaseFiles files;
        TModelFixture fixture(files.NewFile(), Setup);
        TTallowinDesignViewModel design;
        QCOMPARE(design.Title(), QStringLiteral("Design"));
        // Another page was shown and modified before.
        design.SetSourceObject(
            fixture.Model.FindObject(object == QLatin1String("v") ? QStringLiteral("t") : QStringLiteral("v")));
        QObject *current = object.isEmpty() ? nullptr : fixture.Model.FindObject(object);
        // A name the model does not know must stop the row here, or the null would be tested as a
        // cleared selection.
        QVERIFY(object.isEmpty() || current);
        design.SetSourceObject(current);

        QCOMPARE(design.SourceObject(), current);
        QCOMPARE(design.SourceClass(), current ? current->metaObject() : nullptr);
        QCOMPARE(PageStates(design), states);
        // Hidden pages get the current object too, not just the visible one. The casts give the
        // list a single element type, without which the loop would not compile.
        for (const TTallowinDesignPageViewModel *page :
             {static_cast<TTallowinDesignPageViewModel *>(design.TableDesignViewModel()),
              static_cast<TTallowinDesignPageViewModel *>(design.ViewDesignViewModel()),
              static_cast<TTallowinDesignPageViewModel *>(design.VirtualTableDesignViewModel())}) {
            QCOMPARE(page->CurrentObject(), current);
            if (!page->Visible())
                QVERIFY(!page->Modified());
        }
        // No page was given a title in this test, so the design keeps its default even while a
        // page has a source.
        QCOMPARE(design.Title(), QStringLiteral("Design"));
        QVERIFY(!design.Modified());
    }

    void TitleIsThatOfTheFirstPageWithASource()
    {
        TDatabaseFiles files;
        TModelFixture fixture(files.NewFile(), Setup);
        TTallowinDesignViewModel design;
        design.TableDesignViewModel()->SetTitle(QStringLiteral("Table t"));
        design.ViewDesignViewModel()->SetTitle(QStringLiteral("View v"));
        // Page titles alone change nothing: without a source on some page the default stays.
        QCOMPARE(design.Title(), QStringLiteral("Design"));
        design.SetSourceObject(fixture.Model.FindObject(QStringLiteral("v")));
        QCOMPARE(design.Title(), QStringLiteral("View v"));
        design.SetSourceObject(fixture.Model.FindObject(QStringLiteral("t")));
        QCOMPARE(design.Title(), QStringLiteral("Table t"));
        design.SetSourceObject(nullptr);
        QCOMPARE(design.Title(), QStringLiteral("Design"));
    }

    void ModifiedIsThatOfTheVisiblePage()
    {
        TDatabaseFiles files;
        TModelFixture fixture(files.NewFile(), Setup);
        TTallowinDesignViewModel design;
        TTallowinTableDesignViewModel &tablePage = *design.TableDesignViewModel();
        design.SetSourceObject(fixture.Model.FindObject(QStringLiteral("t")));
        // The page edits towards a target object: a copy of the source renamed to u differs from
        // it, which is what makes the page modified.
        const auto target = CloneObject(*tablePage.Source());
        target->SetTableName(QStringLiteral("u"));
        tablePage.SetTarget(target.get());
        QTRY_VERIFY(design.Modified());
        QVERIFY(tablePage.Modified());

        // The renamed target is still set, but selecting the view hides the table page, and a
        // hidden page must not report its pending change.
        design.SetSourceObject(fixture.Model.FindObject(QStringLiteral("v")));
        QVERIFY(!tablePage.Visible());
        QVERIFY(!tablePage.Modified());
        QVERIFY(!design.Modified());
    }

    void RefreshAndResetReachThePages()
    {
        TDatabaseFiles files;
        TModelFixture fixture(files.NewFile(), Setup);
        TTallowinDesignViewModel design;
        QStringList reset;
        // Builds a handler that appends its page's name, so the list shows which pages were reset
        // and in what order.
        const auto record = [&reset](const QString &name) { return [&reset, name](QObject *) { reset << name; }; };
        design.TableDesignViewModel()->SetOnResetTab(TNotifyEvent(&design, "t", record(QStringLiteral("table"))));
        design.ViewDesignViewModel()->SetOnResetTab(TNotifyEvent(&design, "v", record(QStringLiteral("view"))));
        design.VirtualTableDesignViewModel()->SetOnResetTab(
            TNotifyEvent(&design, "f", record(QStringLiteral("virtual table"))));
        // Nothing is selected yet, so the reset must reach no page; after f is selected it must
        // reach the virtual table page alone.
        design.ResetTab();
        QCOMPARE(reset, QStringList());
        design.SetSourceObject(fixture.Model.FindObject(QStringLiteral("f")));
        design.ResetTab();
        QCOMPARE(reset, QStringList{QStringLiteral("virtual table")});

        // A refresh builds the script again, also when only the source moved on (which is not watched).
        TSQLiteVirtualTableInfo *source = design.VirtualTableDesignViewModel()->Source();
        const auto target = CloneObject(*source);
        design.VirtualTableDesignViewModel()->SetTarget(target.get());
        // Gives a pending script build time to run, so an empty script means there was no
        // difference rather than that it was read too early.
        QTest::qWait(20);
        QCOMPARE(target->ChangeScript(), QString());
        source->SetModuleArguments(QStringLiteral("x, y"));
        QTest::qWait(20);
        QCOMPARE(target->ChangeScript(), QString());
        // Source and target now differ in their module arguments, but the target's script is still
        // empty until this call makes the page compare them again.
        design.RefreshChangeScript();
        QVERIFY(WaitForScript(*target));
    }

    void PagesOutliveTheirObjects()
    {
        TDatabaseFiles files;
        // Held by pointer so that the model can be destroyed while the design is still alive.
        auto fixture = std::make_unique<TModelFixture>(files.NewFile(), Setup);
        TTallowinDesignViewModel design;
        design.SetSourceObject(fixture->Model.FindObject(QStringLiteral("t")));
        fixture.reset();
        QCOMPARE(design.SourceObject(), nullptr);
        QCOMPARE(design.TableDesignViewModel()->Source(), nullptr);
        // The source is already null here, yet clearing the selection must still hide the page
        // that was showing t.
        design.SetSourceObject(nullptr);
        QCOMPARE(PageStates(design), QStringLiteral("0/0 0/0 0/0"));
    }
};

QTEST_GUILESS_MAIN(TTallowinDesignViewModelTest)
#include "TTallowinDesignViewModelTest.moc"
