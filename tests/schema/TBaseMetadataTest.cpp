// The engine-neutral schema model: lookups by name, counts, splitting, Clear and the refresh
// that reports every object's error at once.
#include "schema/TBaseMetadata.h"

#include "foundation/ECustomException.h"
#include "schema/SchemaTestSupport.h"
#include "schema/TSQLiteViewInfo.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A model whose refresh loads one table and reports the errors it is given.
class TFailingMetadata : public TBaseMetadata
{
public:
    // Set by the test before it calls Refresh; an empty list stands for a refresh without errors.
    QStringList Failures;
    // Loads its table before it reports anything, so a test can tell whether objects loaded ahead
    // of an error survive it. The errors are appended to the caller's list, not thrown from here.
    void RefreshTables(QStringList &errors) override
    {
        auto table = std::make_unique<TSQLiteTableInfo>();
        table->SetTableName(QStringLiteral("loaded"));
        Tables()->Add(std::move(table));
        errors.append(Failures);
    }
};

// Returns a borrowed pointer: the model's list takes the table over, so the result must not be
// deleted or used once the model is gone.
TSQLiteTableInfo *AddTable(TBaseMetadata &model, const QString &name, bool system = false)
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->SetTableName(name);
    table->SetIsSystemTable(system);
    // Taken before release(), which leaves the unique_ptr null.
    TSQLiteTableInfo *raw = table.get();
    model.Tables()->Add(table.release());
    return raw;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test builds its own model, so none depends on the order of the slots.
class TBaseMetadataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterForSchemaTests(); }

    void FindTableCompletesTheMainSchema_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("found");
        QTest::newRow("bare") << "t"
                              << "t";
        QTest::newRow("main") << "main.t"
                              << "t";
        QTest::newRow("upper case") << "MAIN.T"
                                    << "t";
        QTest::newRow("brackets") << "[t]"
                                  << "t";
        QTest::newRow("temp finds the temp table") << "temp.t"
                                                   << "temp.t";
        // An empty "found" means that no table is expected.
        QTest::newRow("absent") << "u"
                                << "";
    }
    // The temp table is added first on purpose: a lookup that dropped the schema and took the
    // first match would return temp.t for the bare "t" and fail the row.
    void FindTableCompletesTheMainSchema()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, found);
        TBaseMetadata model;
        AddTable(model, QStringLiteral("temp.t"));
        AddTable(model, QStringLiteral("t"));
        TBaseTableInfo *table = model.FindTable(wanted);
        QCOMPARE(table ? table->TableName().Value : QString(), found);
        // In the "absent" row both sides are null, as a cast of a null pointer stays null.
        QCOMPARE(model.FindObject(wanted), static_cast<TMetadataBaseItem *>(table));
    }

    void BareNameDoesNotFindATempTable()
    {
        TBaseMetadata model;
        QCOMPARE(model.FindTable(QStringLiteral("t")), nullptr);
        AddTable(model, QStringLiteral("temp.t"));
        QCOMPARE(model.FindTable(QStringLiteral("t")), nullptr);
        auto view = std::make_unique<TSQLiteViewInfo>();
        view->SetViewName(QStringLiteral("v"));
        TSQLiteViewInfo *raw = view.get();
        model.Views()->Add(view.release());
        QCOMPARE(model.FindView(QStringLiteral("[main].[V]")), raw);
        QCOMPARE(model.FindObject(QStringLiteral("v")), raw);
        // Nothing here sets an owner, so it has to come from adding the view to the model's list.
        QCOMPARE(raw->Owner(), &model);
    }

    void CountsIndexesAndTableTriggersOnly()
    {
        TBaseMetadata model;
        TSQLiteTableInfo *table = AddTable(model, QStringLiteral("t"));
        AddIndex(*table, QStringLiteral("i1"), {QStringLiteral("a")});
        AddTrigger(*table, QStringLiteral("t1"), QStringLiteral("AFTER"), QStringLiteral("INSERT"), {}, QString());
        AddTrigger(*table, QStringLiteral("t2"), QStringLiteral("AFTER"), QStringLiteral("DELETE"), {}, QString());
        auto view = std::make_unique<TSQLiteViewInfo>();
        // These three must stay out of the total: the expected count is the table's 2 triggers,
        // not 5.
        for (int i = 0; i < 3; ++i)
            view->Triggers()->Add(std::make_unique<TSQLiteTriggerInfo>());
        model.Views()->Add(view.release());
        QCOMPARE(model.IndexCount(), 1);
        QCOMPARE(model.TriggerCount(), 2);
    }

    void SplitTablesSortsByKind()
    {
        TBaseMetadata model;
        AddTable(model, QStringLiteral("sqlite_stat1"), true);
        AddTable(model, QStringLiteral("a"));
        AddTable(model, QStringLiteral("b"));
        model.SplitTables();
        QCOMPARE(model.UserTables()->Count(), 2);
        QCOMPARE(model.SystemTables()->Count(), 1);
        QCOMPARE(model.SystemTables()->Items(0)->TableName().Value, QStringLiteral("sqlite_stat1"));
        TBaseTableInfo *a = model.UserTables()->Items(0);
        // One removal has to reach the full list and the derived one: 3 tables become 2, and 2
        // user tables become 1. The pointer is not used afterwards.
        model.RemoveTable(a);
        QCOMPARE(model.Tables()->Count(), 2);
        QCOMPARE(model.UserTables()->Count(), 1);
    }

    void ClearEmptiesAndRestoresTheFlags()
    {
        TBaseMetadata model;
        QVERIFY(model.IgnoreRefreshErrors());
        QVERIFY(!model.IncludeSystemTables());
        AddTable(model, QStringLiteral("a"));
        model.SplitTables();
        model.Views()->Add(std::make_unique<TSQLiteViewInfo>().release());
        // Both flags are moved away from the defaults checked above, so the last two checks hold
        // only if Clear resets them.
        model.SetIgnoreRefreshErrors(false);
        model.SetIncludeSystemTables(true);
        model.Clear();
        QCOMPARE(model.Tables()->Count(), 0);
        QCOMPARE(model.UserTables()->Count(), 0);
        QCOMPARE(model.Views()->Count(), 0);
        QVERIFY(model.IgnoreRefreshErrors());
        QVERIFY(!model.IncludeSystemTables());
    }

    void RefreshReportsAllErrorsInOneMessage_data()
    {
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QStringList{} << "";
        // The heading is followed by a blank line, and each error ends with its own line break,
        // the last one included.
        QTest::newRow("two") << QStringList{"no such table: x", "malformed view v"}
                             << "The following errors were encountered while refreshing schema: \r\n\r\n"
                                "no such table: x\r\nmalformed view v\r\n";
    }
    void RefreshReportsAllErrorsInOneMessage()
    {
        QFETCH(QStringList, failures);
        QFETCH(QString, message);
        TFailingMetadata model;
        model.Failures = failures;
        // Stays empty when Refresh does not throw, which is what the "none" row expects. The model
        // keeps its default IgnoreRefreshErrors of true, and the "two" row still expects the
        // exception.
        QString raised;
        try {
            model.Refresh();
        } catch (const ECustomException &error) {
            raised = error.Message();
        }
        QCOMPARE(raised, message);
        // What did load stays, split into the derived lists.
        QCOMPARE(model.Tables()->Count(), 1);
        // Holds in the "two" row only if the split is done before the exception leaves Refresh.
        QCOMPARE(model.UserTables()->Count(), 1);
    }
};

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TBaseMetadataTest)
#include "TBaseMetadataTest.moc"
