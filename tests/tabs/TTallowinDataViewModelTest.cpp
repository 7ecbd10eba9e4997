// The Data tab's view model on real database files: loading the selected object, the change poll
// and its reloads in place, the column layouts of the settings and the errors of a reload.

#include "tabs/TTallowinDataViewModel.h"

#include "../shell/SettingsTestSupport.h"
#include "datasets/TDLRecData.h"
#include "foundation/ExceptionHandling.h"
#include "schema/TMetadataList.h"
#include "sql/SQLQuoting.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Runs the view model on a database file made from this script and waits on the event loop for its
// loads. Selecting an object just schedules a load: RefreshPending tells that one is due, and
// RefreshCount rises when it has run. Changes made through the fixture's connection or a second
// one are found by a repeated check, which asks the callbacks given to SetEnvironment and obeys
// the AutoRefreshData setting. Those callbacks, the exception handler and the settings are shared
// by all tests here, so cleanup puts them back after each one.
const char *const SetupSQL = "create table t(id integer primary key, name text unique, amount real);"
                             "insert into t values(1, 'one', 1.5), (2, 'two', 2.5), (3, 'three', 3.5),"
                             " (4, 'four', 4.5), (5, 'five', 5.5);"
                             "create table other(code text primary key, label text);"
                             "insert into other values('a', 'alpha'), ('b', 'beta');"
                             "create view v as select id, name from t;"
                             "create table wr(k text primary key, v text) without rowid;"
                             "insert into wr values('x', 'ex'), ('y', 'why');";

// One database file opened through the open-database list, and a Data tab view model.
struct TFixture
{
    TFixture() : File(QString::fromLatin1(SetupSQL)), List(&Driver())
    {
        QStringList failures;
        Metadata = List.OpenDatabase(File.FileName, QStringLiteral("data"), false, {}, failures);
        // Releases the file's own database object once the list has opened the file, so the tests
        // work through the connection behind Metadata.
        File.Database.reset();
    }

    QObject *Item(const QString &name) const { return Metadata->FindObject(name); }
    TDLSQLiteDatabase &Database() const { return *Metadata->Database(); }
    TDLTable &DataSet() const { return *Model.DataSet(); }

    /// Shows the object and waits for its first load.
    void Show(const QString &name)
    {
        // The count is read before the selection so that the load cannot be missed. The object
        // must differ from the current one: selecting the same one schedules nothing, and the wait
        // would time out.
        const int before = Model.RefreshCount();
        Model.SetCurrentObject(Item(name));
        QTRY_VERIFY(Model.RefreshCount() > before);
    }

    // Returns the names in the dataset's field order, which the layout tests compare. With
    // visibleOnly set, hidden fields such as the row id are left out.
    QStringList FieldNames(bool visibleOnly) const
    {
        QStringList names;
        for (const auto &field : DataSet().Fields()) {
            if (!visibleOnly || field->Visible())
                names.append(field->FieldName());
        }
        return names;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // model goes before the list that holds the open database, and the file goes last.
    TTestDatabaseFile File;
    TMetadataList List;
    // Filled in by the constructor from what the list opened. Nothing here deletes it.
    TDLSQLiteMetadata *Metadata = nullptr;
    TTallowinDataViewModel Model;
};

} // namespace

class TTallowinDataViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
        // The reload tests depend on this setting, so it is set here and not left to its default.
        ApplicationSettings()->SetAutoRefreshData(true);
    }

    void cleanup()
    {
        // Tests install callbacks that capture their local variables by reference. They must be
        // gone before the next test runs the event loop.
        TTallowinDataViewModel::SetEnvironment({});
        SetApplicationExceptionHandler({});
        // The fixtures all open their file under the alias "data", so a column list left behind
        // would change the layout of the same table in a later test.
        ApplicationSettings()->ColumnsCache()->Clear();
        ApplicationSettings()->SetAutoRefreshData(true);
    }

    void SelectingAnObjectLoadsItsRows_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstField");
        QTest::newRow("table") << "t" << 5 << "id";
        QTest::newRow("view") << "v" << 5 << "id";
        QTest::newRow("text key") << "other" << 2 << "code";
    }
    void SelectingAnObjectLoadsItsRows()
    {
        QFETCH(QString, object);
        QFETCH(int, rows);
        QFETCH(QString, firstField);
        TFixture fixture;
        fixture.Show(object);
        QVERIFY(fixture.DataSet().Active());
        QCOMPARE(fixture.DataSet().RecordCount(), rows);
        // Looks at visible fields, because table t reads its hidden row id before id.
        QCOMPARE(fixture.FieldNames(true).value(0), firstField);
        QCOMPARE(fixture.Model.Title(), QStringLiteral("Data"));
    }

    void SelectingATableWhileAnotherIsShownResetsTheFilterAndLoadsOnce()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        fixture.DataSet().SetFilterText(QStringLiteral("id > 3"));
        fixture.DataSet().SetFiltered(true);
        // Of the ids 1 to 5 the filter leaves 4 and 5.
        QCOMPARE(fixture.DataSet().RecordCount(), 2);
        const int before = fixture.Model.RefreshCount();
        fixture.Model.SetCurrentObject(fixture.Item(QStringLiteral("other")));
        // Waits for the pending load to finish and not for a certain count, so that a load too
        // many shows up in the next comparison.
        QTRY_VERIFY(!fixture.Model.RefreshPending());
        QCOMPARE(fixture.Model.RefreshCount(), before + 1);
        QVERIFY(!fixture.DataSet().Filtered());
        QVERIFY(fixture.DataSet().Filter().isEmpty());
        // This 2 is the full row count of the other table. That it equals the filtered count above
        // is a coincidence.
        QCOMPARE(fixture.DataSet().RecordCount(), 2);
        QCOMPARE(fixture.FieldNames(true).value(0), QStringLiteral("code"));
        // Selecting the same object again does nothing.
        fixture.Model.SetCurrentObject(fixture.Item(QStringLiteral("other")));
        QVERIFY(!fixture.Model.RefreshPending());
    }

    void AStatementOnTheSameConnectionReloadsInPlaceOnTheSameKey()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        QVERIFY(fixture.DataSet().Locate(QStringLiteral("id"), 3, {}));
        const int before = fixture.Model.RefreshCount();
        // Deleting row 1 moves id 3 from the third place to the second. A reload that kept the
        // record number would land on id 4, so the checks below prove that the row is found by its
        // key.
        fixture.Database().Execute(QStringLiteral("update t set amount = 30.5 where id = 3; "
                                                  "delete from t where id = 1"));
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.DataSet().FieldByName(QStringLiteral("id"))->AsInteger(), 3);
        QCOMPARE(fixture.DataSet().FieldByName(QStringLiteral("amount"))->AsFloat(), 30.5);
        QCOMPARE(fixture.DataSet().RecordCount(), 4);
    }

    void AnotherConnectionsCommitReloadsTheRows()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        const int before = fixture.Model.RefreshCount();
        // The fixture's own connection runs no statement here, so the change has to be noticed
        // from outside it.
        TTestSQLiteConnection other(fixture.File.FileName);
        // Exec returns an error text, and an empty one means success.
        QCOMPARE(other.Exec(QStringLiteral("insert into t values(6, 'six', 6.5)")), QString());
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.DataSet().RecordCount(), 6);
    }

    void NoReloadWhileACellEditorIsActiveOneOnTheFirstTickAfter()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        bool editing = true;
        int asked = 0;
        // The first callback tells whether the main form is active, the second whether a cell
        // editor is open. Leaving the first one empty does not hold the reload back.
        TTallowinDataViewModel::SetEnvironment({{}, [&] {
                                                    ++asked;
                                                    return editing;
                                                }});
        const int before = fixture.Model.RefreshCount();
        fixture.Database().Execute(QStringLiteral("update t set name = 'uno' where id = 1"));
        // Three ticks see the change and find the editor open.
        QTRY_VERIFY(asked >= 3);
        QCOMPARE(fixture.Model.RefreshCount(), before);
        // The change is not queued as a pending load while the editor is open. A later tick has to
        // find it again.
        QVERIFY(!fixture.Model.RefreshPending());
        editing = false;
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.DataSet().FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("uno"));
    }

    void NoAutomaticReloadWhenTheSettingIsOffOrTheMainFormInactive_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<bool>("mainFormActive");
        QTest::newRow("setting off") << false << true;
        QTest::newRow("dialog active") << true << false;
    }
    void NoAutomaticReloadWhenTheSettingIsOffOrTheMainFormInactive()
    {
        QFETCH(bool, autoRefresh);
        QFETCH(bool, mainFormActive);
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        int asked = 0;
        // Set after Show, so an inactive main form cannot hold back the first load. The counter
        // shows that the check is really running.
        TTallowinDataViewModel::SetEnvironment({[&] {
                                                    ++asked;
                                                    return mainFormActive;
                                                },
                                                {}});
        ApplicationSettings()->SetAutoRefreshData(autoRefresh);
        const int before = fixture.Model.RefreshCount();
        fixture.Database().Execute(QStringLiteral("delete from t where id = 5"));
        // Three calls prove that the check had its chance after the delete. Without this wait the
        // unchanged count could just mean that it was read too early.
        QTRY_VERIFY(asked >= 3);
        QCOMPARE(fixture.Model.RefreshCount(), before);
        // The table now has four rows, but the dataset still shows the five it loaded.
        QCOMPARE(fixture.DataSet().RecordCount(), 5);
    }

    void ALoadThatComesDueUnderADialogRunsOnceTheMainWindowIsBack()
    {
        TFixture fixture;
        bool mainFormActive = false;
        // Installed before the selection, so the very first load already meets an inactive main
        // form.
        TTallowinDataViewModel::SetEnvironment({[&] { return mainFormActive; }, {}});
        fixture.Model.SetCurrentObject(fixture.Item(QStringLiteral("t")));
        // A fixed wait, because a load that is held back gives no sign to wait for. It only has to
        // be longer than the delay after which the load comes due.
        QTest::qWait(300);
        QVERIFY(fixture.Model.RefreshPending());
        QVERIFY(!fixture.DataSet().Active());
        const int before = fixture.Model.RefreshCount();
        mainFormActive = true;
        QTRY_VERIFY(!fixture.Model.RefreshPending());
        QCOMPARE(fixture.Model.RefreshCount(), before + 1);
        QVERIFY(fixture.DataSet().Active());
        QCOMPARE(fixture.DataSet().RecordCount(), 5);
    }

    void RecordNumbersAndSavedColumnLists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<bool>("showRecordNumbers");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("visible");
        const QString recNo = RecordNumberFieldName;
        // The table reads its row id first (hidden unless ShowRowid): the key it is found by.
        QTest::newRow("no list, numbers")
            << "t" << QStringList() << true << QStringList{"rowid", recNo, "id", "name", "amount"}
            << QStringList{recNo, "id", "name", "amount"};
        QTest::newRow("no list, no numbers")
            << "t" << QStringList() << false << QStringList{"rowid", "id", "name", "amount"}
            << QStringList{"id", "name", "amount"};
        // The saved list decides both order and visibility. The row id is not in it but is still
        // loaded, hidden and last, as the key, while id is not loaded at all.
        QTest::newRow("saved list decides")
            << "t" << QStringList{"amount", recNo, "name"} << true << QStringList{"amount", recNo, "name", "rowid"}
            << QStringList{"amount", recNo, "name"};
        // A table without rowid has no row id to read, so its primary key k is added behind the
        // saved column and hidden.
        QTest::newRow("hidden key still loaded")
            << "wr" << QStringList{"v"} << false << QStringList{"v", "k"} << QStringList{"v"};
        // One unknown name makes the load ignore the whole list. The result is the default layout
        // and not just the column name.
        QTest::newRow("dropped column ignored")
            << "t" << QStringList{"name", "gone"} << false << QStringList{"rowid", "id", "name", "amount"}
            << QStringList{"id", "name", "amount"};
    }
    void RecordNumbersAndSavedColumnLists()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, saved);
        QFETCH(bool, showRecordNumbers);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, visible);
        TFixture fixture;
        TColumnsCache *cache = ApplicationSettings()->ColumnsCache();
        // The lists are kept under the alias and the table name as the dataset writes it.
        const QString tableName = QuoteQualifiedName(table);
        cache->SetColumns(QStringLiteral("data"), tableName, saved);
        // The list and this switch are both set before the object is shown, so that its first load
        // already uses them.
        fixture.Model.SetShowRecordNumbers(showRecordNumbers);
        fixture.Show(table);
        QCOMPARE(fixture.FieldNames(false), fields);
        QCOMPARE(fixture.FieldNames(true), visible);
        if (showRecordNumbers) {
            TField *number = fixture.DataSet().FieldByName(RecordNumberFieldName);
            QCOMPARE(number->DisplayLabel(), QStringLiteral("RecNo"));
            QVERIFY(number->ReadOnly());
        }
        // A list that is ignored for a load stays in the settings.
        QCOMPARE(fixture.DataSet().TableName(), tableName);
        // An empty list leaves no entry to find, and a load does not write one of its own. The row
        // with the dropped column must still find its entry.
        QCOMPARE(cache->Find(QStringLiteral("data"), tableName) != nullptr, !saved.isEmpty());
    }

    void SwitchingRecordNumbersRebuildsTheShownFields()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        QVERIFY(fixture.DataSet().Locate(QStringLiteral("id"), 4, {}));
        const int before = fixture.Model.RefreshCount();
        fixture.Model.SetShowRecordNumbers(true);
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        QCOMPARE(fixture.FieldNames(true).value(0), RecordNumberFieldName);
        // The fields are rebuilt with the record number in front, yet the cursor returns to the
        // row with id 4.
        QCOMPARE(fixture.DataSet().FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    }

    void AFloatColumnWithAScaleGetsItsDisplayFormat()
    {
        TFixture fixture;
        fixture.Database().Execute(QStringLiteral("create table prices(id integer primary key, price decimal(10,2))"));
        fixture.Database().Execute(QStringLiteral("insert into prices values(1, 2.5)"));
        // The table is created after the database was opened, so the metadata is refreshed before
        // Item looks it up by name.
        fixture.Metadata->Refresh();
        fixture.Show(QStringLiteral("prices"));
        TField *price = fixture.DataSet().FieldByName(QStringLiteral("price"));
        QVERIFY(price);
        // The scale 2 of decimal(10,2) becomes two decimals, "0.00". The format is checked just
        // for a float field.
        if (price->DataType() == TFieldType::ftFloat)
            QCOMPARE(price->DisplayFormat(), QStringLiteral("0.00"));
    }

    void RefreshAfterAnExclusiveLockShowsTheBusyError()
    {
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        QStringList reported;
        // Refresh hands its error to this handler and does not throw it at the caller, so the test
        // collects the messages here.
        SetApplicationExceptionHandler(
            [&](std::exception_ptr exception) { reported.append(ExceptionMessage(exception)); });
        TTestSQLiteConnection other(fixture.File.FileName);
        // The transaction is left open, so the lock is still held when Refresh tries to read.
        QCOMPARE(other.Exec(QStringLiteral("begin exclusive; update t set name = 'x' where id = 1;")), QString());
        fixture.Model.Refresh(nullptr);
        // Checked without waiting: a reload asked for through Refresh runs within the call, unlike
        // one that a selection schedules.
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.first().contains(QStringLiteral("locked"), Qt::CaseInsensitive) ||
                     reported.first().contains(QStringLiteral("busy"), Qt::CaseInsensitive),
                 qPrintable(reported.first()));
        // After a failed reload the dataset is closed and does not go on showing the old rows.
        QVERIFY(!fixture.DataSet().Active());
        QCOMPARE(other.Exec(QStringLiteral("rollback")), QString());
        // The next reload the user asks for reads the rows again.
        fixture.Model.Refresh(nullptr);
        // Still the one message from before: the second reload adds no error.
        QCOMPARE(reported.size(), 1);
        QCOMPARE(fixture.DataSet().RecordCount(), 5);
    }

    void SettingsThatChangeHowValuesReadReloadTheRows_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("ShowImages") << "ShowImages" << QVariant(true);
        QTest::newRow("MaxBlobSize") << "MaxBlobSize" << QVariant(1000);
        QTest::newRow("BooleanValues") << "BooleanValues" << QVariant(QStringLiteral("yes"));
        // An enum has no QVariant constructor of its own, so it is wrapped with fromValue.
        QTest::newRow("NumTimeType") << "NumTimeType" << QVariant::fromValue(StorageTypes::TNumTimeType::ntUnixTimeSec);
    }
    void SettingsThatChangeHowValuesReadReloadTheRows()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        TFixture fixture;
        fixture.Show(QStringLiteral("t"));
        QStringList notified;
        // Added after the first load, so the list holds just what the property change announces.
        fixture.Model.AddObserver(TPropertyChangedEvent{
            &fixture.Model, QByteArrayLiteral("test"), [&](QObject *, const QString &name) { notified.append(name); }});
        const int before = fixture.Model.RefreshCount();
        // setProperty returns false for a name that is not a declared property, so this also
        // catches a misspelt row.
        QVERIFY(fixture.Model.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(notified, QStringList{property});
        // The change only schedules the reload, so it is pending right after the setter and the
        // count rises later.
        QVERIFY(fixture.Model.RefreshPending());
        QTRY_COMPARE(fixture.Model.RefreshCount(), before + 1);
        // The same value again changes nothing.
        QVERIFY(fixture.Model.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(notified.size(), 1);
        QVERIFY(!fixture.Model.RefreshPending());
    }
};

// Creates the application object that the settings, the timed checks and the waiting macros need
// for their event loop.
QTEST_MAIN(TTallowinDataViewModelTest)
#include "TTallowinDataViewModelTest.moc"
