// The schema tree's adapter over a real list of open databases: the structure for every display
// option, texts, names and images, record counts beside the objects, the busy mark and the
// list notifications.
#include "browsing/TTreeViewAdapterSQLiteMetadata.h"

#include "SchemaTreeTestSupport.h"
#include "browsing/TRecordCounter.h"
#include "schema/TSQLiteViewInfo.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// One table of each kind, with a column of a sized type, an index and triggers, and a
// full-text table that brings its shadow tables.
const QString ShopSQL =
    QStringLiteral("CREATE TABLE orders(id INTEGER PRIMARY KEY, price NUMERIC(10,2), customer TEXT);"
                   "CREATE INDEX idx_orders_customer ON orders(customer);"
                   "CREATE TRIGGER trg_orders AFTER INSERT ON orders BEGIN SELECT 1; END;"
                   "CREATE TABLE \"order items\"(n);"
                   "CREATE VIEW v_orders AS SELECT id FROM orders;"
                   "CREATE TRIGGER trg_v INSTEAD OF INSERT ON v_orders BEGIN SELECT 1; END;"
                   "CREATE VIRTUAL TABLE docs USING fts5(body);");

// Records what the adapter asks the tree to re-text or repaint.
struct TTreeCalls
{
    // Both handlers ask the adapter for the icon inside the call, so a recorded image is what a
    // tree would draw at that moment, even if the node's state has changed by the time a test
    // looks.
    explicit TTreeCalls(TTreeViewAdapterSQLiteMetadata &adapter) : Adapter(adapter)
    {
        adapter.SetOnTextChange(TTextChangeEvent(&Owner, "text", [this](QObject *, QObject *item) {
            TextChanges.append(item);
            Icons.append(Adapter.GetIconName(item));
        }));
        adapter.SetOnPaintNow(TTextChangeEvent(&Owner, "paint", [this](QObject *, QObject *item) {
            PaintNows.append(item);
            Icons.append(Adapter.GetIconName(item));
        }));
    }

    // Held by reference and used whenever a handler runs, so no handler may fire once the adapter
    // is gone.
    TTreeViewAdapterSQLiteMetadata &Adapter;
    QObject Owner;
    QList<QObject *> TextChanges;
    QList<QObject *> PaintNows;
    // One entry for each call of either handler, in call order. Text changes and repaints share
    // this list, so a test that wants the images of one phase clears it first.
    QStringList Icons;
};

// The property changes the adapter announces, by name.
struct TAnnouncements
{
    // Subscribes on construction, so property changes made before this object exists are not in
    // Names. Tests therefore create it after their setup and before the change they check.
    explicit TAnnouncements(TNotifyPropertyChanged &source)
    {
        source.AddObserver(
            TPropertyChangedEvent{&Owner, "names", [this](QObject *, const QString &name) { Names.append(name); }});
    }

    QObject Owner;
    QStringList Names;
};

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each run, and calls a slot
// ending in _data first to supply the rows of the test with the same stem. Most tests drive the
// adapter without waiting: counts are handed straight to RecordCounterRecordCount and the busy
// poll is called as CheckBusyStates. The one test that waits for the real poll uses a timed retry.
class TTreeViewAdapterSQLiteMetadataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so each starts with no open database and with the
    // adapter's options at their defaults. Options set by one row cannot leak into the next.
    void init()
    {
        FDatabases = std::make_unique<TOpenDatabases>();
        FAdapter = std::make_unique<TTreeViewAdapterSQLiteMetadata>();
        FAdapter->SetMetadataList(&FDatabases->List);
    }

    void cleanup()
    {
        // The adapter goes first because it was given a pointer to the list inside FDatabases. The
        // reverse order would leave it pointing at a destroyed list.
        FAdapter.reset();
        FDatabases.reset();
    }

    void TheRootListsTheOpenDatabasesByAlias()
    {
        FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        FDatabases->Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE t(a);"));
        QCOMPARE(FAdapter->GetRoot(), &FDatabases->List);
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetRoot()), (QStringList{"db1", "db2"}));
        // With two databases the valid indexes are 0 and 1, so 2 is the first one past the end. An
        // index out of range on either side gives null rather than an error.
        QCOMPARE(FAdapter->GetItem(FAdapter->GetRoot(), 2), nullptr);
        QCOMPARE(FAdapter->GetItem(FAdapter->GetRoot(), -1), nullptr);
    }

    void ObjectsAreGroupedOrFlatAsTheOptionsSay_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<QStringList>("children");
        // The tables FTS5 creates for docs, in name order. They are matched as a complete list, so
        // a change in what FTS5 creates for a plain one-column table would show up here.
        const QStringList shadow{"docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"};
        QTest::newRow("three groups") << true << false << false << QStringList{"Tables", "Virtual Tables", "Views"};
        QTest::newRow("shadow tables fourth")
            << true << false << true << QStringList{"Tables", "Virtual Tables", "Views", "Shadow Tables"};
        QTest::newRow("system tables fourth")
            << true << true << false << QStringList{"Tables", "Virtual Tables", "Views", "System Tables"};
        QTest::newRow("five groups") << true << true << true
                                     << QStringList{"Tables", "Virtual Tables", "Views", "System Tables",
                                                    "Shadow Tables"};
        // Without groups the kinds still keep their order: tables, virtual tables, views. Within
        // the tables the order is by name and not by creation, since orders is created first in
        // ShopSQL yet comes second.
        QTest::newRow("flat") << false << false << false << QStringList{"[order items]", "orders", "docs", "v_orders"};
        QTest::newRow("flat with both")
            << false << true << true
            << (QStringList{"[order items]", "orders", "docs", "v_orders", "sqlite_master"} + shadow);
    }

    // Checks the count, the names and the first index past the end against one list, so
    // GetItemCount and GetItem must agree for each combination. In the row "flat with both" that
    // is 4 ordinary objects, 1 system table and 5 shadow tables: 10 children, with index 10 giving
    // null.
    void ObjectsAreGroupedOrFlatAsTheOptionsSay()
    {
        QFETCH(bool, grouped);
        QFETCH(bool, system);
        QFETCH(bool, shadow);
        QFETCH(QStringList, children);
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        FAdapter->SetGroupObjectsByType(grouped);
        FAdapter->SetShowSystemTables(system);
        FAdapter->SetShowShadowTables(shadow);
        QCOMPARE(FAdapter->GetItemCount(db), children.size());
        QCOMPARE(ChildNames(*FAdapter, db), children);
        QCOMPARE(FAdapter->GetItem(db, static_cast<int>(children.size())), nullptr);
        // In the flat rows the children are the objects themselves, so the group checks below
        // would not apply.
        if (!grouped)
            return;
        // The groups' own children and images.
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(db, 0)), (QStringList{"[order items]", "orders"}));
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(db, 1)), QStringList{"docs"});
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(db, 2)), QStringList{"v_orders"});
        // Matched by position. The fourth group is either the system or the shadow tables,
        // depending on the row; both use the same image as the plain tables, so one list fits
        // every grouped row.
        const QStringList icons{"pngTables", "pngVirtualTables", "pngViews", "pngTables", "pngTables"};
        for (int i = 0; i < children.size(); ++i)
            QCOMPARE(FAdapter->GetIconName(FAdapter->GetItem(db, i)), icons.at(i));
    }

    void GroupsStayWhenEmpty()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("empty"), QStringLiteral("PRAGMA user_version = 1;"));
        FAdapter->SetGroupObjectsByType(true);
        QCOMPARE(ChildNames(*FAdapter, db), (QStringList{"Tables", "Virtual Tables", "Views"}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FAdapter->GetItemCount(FAdapter->GetItem(db, i)), 0);
        // The same empty database without groups has no children at all, so index 0 is already
        // past the end.
        FAdapter->SetGroupObjectsByType(false);
        QCOMPARE(FAdapter->GetItemCount(db), 0);
        QCOMPARE(FAdapter->GetItem(db, 0), nullptr);
    }

    void AttachedDatabasesComeFirstWhenGroupedByAttached()
    {
        // The second file has to exist with its table before the ATTACH, so that the attached
        // schema has something to show.
        const QString other = FDatabases->MakeFile(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE t2(x);"));
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TOpenDatabases::Execute(*db, QStringLiteral("ATTACH '%1' AS att").arg(other));
        // Off: every schema's objects in one run under the database.
        QCOMPARE(ChildNames(*FAdapter, db), (QStringList{"att.t2", "t"}));
        // The same two objects are now split by schema, with main ahead of the attached one. The
        // object from att keeps its prefix under its own node, while the one from main has none.
        FAdapter->SetGroupObjectsByAttached(true);
        QCOMPARE(ChildNames(*FAdapter, db), (QStringList{"main", "att"}));
        QObject *att = FAdapter->GetItem(db, 1);
        QCOMPARE(FAdapter->GetText(att), QStringLiteral("att"));
        QCOMPARE(FAdapter->GetIconName(att), QStringLiteral("pngFileAttach"));
        QCOMPARE(ChildNames(*FAdapter, att), QStringList{"att.t2"});
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(db, 0)), QStringList{"t"});
        // Both groupings: the groups move one level down.
        FAdapter->SetGroupObjectsByType(true);
        // att was fetched before the type grouping was switched on and is used again here. The
        // node for a schema must therefore stay valid, and keep its identity, when that option
        // changes.
        QCOMPARE(ChildNames(*FAdapter, att), (QStringList{"Tables", "Virtual Tables", "Views"}));
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(att, 0)), QStringList{"att.t2"});
    }

    // Orders has an index and a trigger, yet without details it is a leaf. A view gets no Indexes
    // group, and a virtual table stays a leaf even with details on.
    void DetailsGiveTablesAndViewsTheirGroups_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("table without details") << "orders" << false << QStringList{};
        QTest::newRow("view without details") << "v_orders" << false << QStringList{};
        QTest::newRow("table") << "orders" << true << QStringList{"Columns", "Indexes", "Triggers"};
        QTest::newRow("view") << "v_orders" << true << QStringList{"Columns", "Triggers"};
        QTest::newRow("virtual table") << "docs" << true << QStringList{};
        QTest::newRow("virtual table without details") << "docs" << false << QStringList{};
    }

    void DetailsGiveTablesAndViewsTheirGroups()
    {
        QFETCH(QString, object);
        QFETCH(bool, details);
        QFETCH(QStringList, children);
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        FAdapter->SetShowObjectDetails(details);
        // FindObject gives the model's own object, which is also the tree's node for a table, view
        // or virtual table. The adapter can be asked about it directly, without walking down from
        // the root.
        QObject *item = db->FindObject(object);
        QVERIFY(item);
        QCOMPARE(ChildNames(*FAdapter, item), children);
        QCOMPARE(FAdapter->GetItem(item, static_cast<int>(children.size())), nullptr);
    }

    void DetailsListColumnsIndexesAndTriggers()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        FAdapter->SetShowObjectDetails(true);
        QObject *orders = db->FindObject(QStringLiteral("orders"));
        QObject *columns = FAdapter->GetItem(orders, 0);
        // Column nodes are compared by text because the type is part of what they show. The type
        // is rebuilt and not copied from the SQL: NUMERIC(10,2) in ShopSQL comes out as
        // NUMERIC(10, 2), with a space after the comma.
        QCOMPARE(ChildTexts(*FAdapter, columns),
                 (QStringList{"[id]: INTEGER", "[price]: NUMERIC(10, 2)", "[customer]: TEXT"}));
        QCOMPARE(FAdapter->GetIconName(FAdapter->GetItem(columns, 0)), QStringLiteral("pngColumns"));
        // Columns end the tree: a column node has no children even with details on.
        QCOMPARE(FAdapter->GetItemCount(FAdapter->GetItem(columns, 0)), 0);
        QObject *indexes = FAdapter->GetItem(orders, 1);
        QCOMPARE(ChildNames(*FAdapter, indexes), QStringList{"idx_orders_customer"});
        QCOMPARE(FAdapter->GetIconName(FAdapter->GetItem(indexes, 0)), QStringLiteral("pngIndexes"));
        QObject *triggers = FAdapter->GetItem(orders, 2);
        QCOMPARE(ChildNames(*FAdapter, triggers), QStringList{"trg_orders"});
        QCOMPARE(FAdapter->GetIconName(FAdapter->GetItem(triggers, 0)), QStringLiteral("pngTrigger"));
        // A view has two groups, so its triggers sit at index 1, where a table has its indexes.
        // Code that assumes fixed positions for both kinds would pick the wrong group.
        QObject *view = db->FindObject(QStringLiteral("v_orders"));
        // Checks just the number of columns: v_orders selects id alone, so one is expected.
        QCOMPARE(ChildTexts(*FAdapter, FAdapter->GetItem(view, 0)).size(), 1);
        QCOMPARE(ChildNames(*FAdapter, FAdapter->GetItem(view, 1)), QStringList{"trg_v"});
        // This asks for the image of the Triggers group itself, not of a trigger below it. Both
        // use the same one.
        QCOMPARE(FAdapter->GetIconName(FAdapter->GetItem(view, 1)), QStringLiteral("pngTrigger"));
    }

    void EveryNodeHasItsTextNameAndImage_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("table") << "orders"
                               << "orders"
                               << "orders"
                               << "pngTable";
        // The row that separates text from name. GetText gives the bare name for display, while
        // GetName gives the bracketed form that is also the key for FindObject and for record
        // counts.
        QTest::newRow("quoted table") << "[order items]"
                                      << "order items"
                                      << "[order items]"
                                      << "pngTable";
        QTest::newRow("view") << "v_orders"
                              << "v_orders"
                              << "v_orders"
                              << "pngView";
        QTest::newRow("virtual table") << "docs"
                                       << "docs"
                                       << "docs"
                                       << "pngVirtualTable";
    }

    void EveryNodeHasItsTextNameAndImage()
    {
        QFETCH(QString, object);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        QObject *item = db->FindObject(object);
        // Stops the row here if the lookup fails. Otherwise the adapter would be asked about null,
        // which it answers with empty strings, and the failure would look like a wrong text.
        QVERIFY(item);
        QCOMPARE(FAdapter->GetText(item), text);
        QCOMPARE(FAdapter->GetName(item), name);
        QCOMPARE(FAdapter->GetIconName(item), icon);
    }

    void TheDatabaseNodeShowsItsAliasAndConnection()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        QCOMPARE(FAdapter->GetText(db), QStringLiteral("db1"));
        QCOMPARE(FAdapter->GetName(db), QStringLiteral("db1"));
        QCOMPARE(FAdapter->GetIconName(db), QStringLiteral("pngDatabaseConnected"));
        // The file goes while the database is closed: it cannot be reached.
        const QString fileName = db->Database()->FileName();
        // Closed before the file is removed, since some platforms refuse to delete a file that is
        // still open. The database stays in the list, so its node can still be asked for an image.
        db->Database()->SetConnected(false);
        QVERIFY(QFile::remove(fileName));
        // No poll or notification comes between the removal and this call, so the image must come
        // from the state at the time of asking.
        QCOMPARE(FAdapter->GetIconName(db), QStringLiteral("pngDatabaseAccessError"));
    }

    void EveryImageNameHasAnImage()
    {
        // Holds the image names the other tests expect from GetIconName. A new name returned by
        // the adapter belongs here too, as comparing names alone does not show that the picture
        // exists.
        for (const char *name : {"pngTable", "pngView", "pngVirtualTable", "pngIndexes", "pngTrigger", "pngTables",
                                 "pngViews", "pngVirtualTables", "pngColumns", "pngFileAttach", "pngDatabaseBusy",
                                 "pngDatabaseConnected", "pngDatabaseAccessError"}) {
            // QImage does not throw for a missing or unreadable resource but becomes a null image,
            // hence the explicit check. Passing the name to QVERIFY2 makes a failure say which
            // image is at fault.
            const QImage image(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
            QVERIFY2(!image.isNull(), name);
            QCOMPARE(image.size(), QSize(16, 16));
        }
    }

    void AnythingElseIsAnEmptyLeaf()
    {
        // A plain QObject stands for any class the adapter does not know. The answers are empty
        // values, so a tree may pass in any object, or null, without checking first.
        QObject stranger;
        QCOMPARE(FAdapter->GetText(&stranger), QString());
        QCOMPARE(FAdapter->GetName(&stranger), QString());
        QCOMPARE(FAdapter->GetIconName(&stranger), QString());
        QCOMPARE(FAdapter->GetItemCount(&stranger), 0);
        QCOMPARE(FAdapter->GetItem(&stranger, 0), nullptr);
        QCOMPARE(FAdapter->GetItemCount(nullptr), 0);
        QCOMPARE(FAdapter->GetText(nullptr), QString());
    }

    void ACountShowsBesideItsObjectUntilCountsGoOff()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        TTreeCalls tree(*FAdapter);
        FAdapter->SetShowRecordCounts(true);
        QObject *orders = db->FindObject(QStringLiteral("orders"));
        // Calls the handler for a finished count directly, with no sender, so the number is chosen
        // here and does not depend on counting real rows.
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db1"), QStringLiteral("orders"), 1250);
        QCOMPARE(FAdapter->GetText(orders), QStringLiteral("orders (1250)"));
        // A count re-texts just the object it belongs to, not the whole database.
        QCOMPARE(tree.TextChanges, QList<QObject *>{orders});
        // Keys compare exactly: the alias as the model spells it, the name as the model gives it.
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("DB1"), QStringLiteral("[order items]"), 3);
        QCOMPARE(FAdapter->GetText(db->FindObject(QStringLiteral("[order items]"))), QStringLiteral("order items"));
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db1"), QStringLiteral("[order items]"), 3);
        QCOMPARE(FAdapter->GetText(db->FindObject(QStringLiteral("[order items]"))), QStringLiteral("order items (3)"));
        // A count for nothing open is kept and changes no node.
        tree.TextChanges.clear();
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("gone"), QStringLiteral("t"), 7);
        QVERIFY(tree.TextChanges.isEmpty());
        QCOMPARE(FAdapter->CachedCount(QStringLiteral("gone"), QStringLiteral("t")), std::optional<qint64>(7));
        // Off: every object's bare name at once, each table, view and virtual table re-texted.
        FAdapter->SetShowRecordCounts(false);
        QCOMPARE(FAdapter->GetText(orders), QStringLiteral("orders"));
        QCOMPARE(FAdapter->CachedCount(QStringLiteral("gone"), QStringLiteral("t")), std::nullopt);
        QVERIFY(tree.TextChanges.contains(orders));
        QVERIFY(tree.TextChanges.contains(db->FindObject(QStringLiteral("v_orders"))));
        QVERIFY(tree.TextChanges.contains(db->FindObject(QStringLiteral("docs"))));
        QVERIFY(!FAdapter->RecordCounter().Enabled());
    }

    void CountsAbove32BitsShowWhole()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        FAdapter->SetShowRecordCounts(true);
        // The number is above 2147483647, the largest signed 32-bit value. If any step on the way
        // to the text narrowed it to an int, the usual wraparound would show -1294967296.
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db1"), QStringLiteral("t"), 3000000000LL);
        QCOMPARE(FAdapter->GetText(db->FindObject(QStringLiteral("t"))), QStringLiteral("t (3000000000)"));
    }

    void ColumnsIndexesAndTriggersNeverShowCounts()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), ShopSQL);
        FAdapter->SetShowObjectDetails(true);
        FAdapter->SetShowRecordCounts(true);
        // Puts a count in under the index's own name, so a matching entry exists. The text must
        // stay bare because of the node's kind, not because no count was found.
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db1"), QStringLiteral("idx_orders_customer"), 5);
        QObject *indexes = FAdapter->GetItem(db->FindObject(QStringLiteral("orders")), 1);
        QCOMPARE(FAdapter->GetText(FAdapter->GetItem(indexes, 0)), QStringLiteral("idx_orders_customer"));
    }

    void ClosingADatabaseDropsItsBusyEntryAndCounts()
    {
        TDLSQLiteMetadata *db1 = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TDLSQLiteMetadata *db2 = FDatabases->Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE u(a);"));
        FAdapter->SetShowRecordCounts(true);
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db1"), QStringLiteral("t"), 1);
        FAdapter->RecordCounterRecordCount(nullptr, QStringLiteral("db2"), QStringLiteral("u"), 2);
        // The poll creates the busy entries, one for each open database, so the count of 2 is
        // reached without running any statement.
        FAdapter->CheckBusyStates();
        QCOMPARE(FAdapter->BusyStateCount(), 2);
        // CloseCurrentDatabase takes no argument and acts on the current entry, so db1 has to be
        // made current first. Otherwise the test could close db2, the last one opened.
        FDatabases->List.SetCurrentMetadata(db1);
        FDatabases->List.CloseCurrentDatabase();
        QCOMPARE(FAdapter->BusyStateCount(), 1);
        // Closing removes the counts filed under that alias and leaves those of other databases
        // alone. A database opened later under the same alias starts without old numbers.
        QCOMPARE(FAdapter->CachedCount(QStringLiteral("db1"), QStringLiteral("t")), std::nullopt);
        QCOMPARE(FAdapter->CachedCount(QStringLiteral("db2"), QStringLiteral("u")), std::optional<qint64>(2));
        QCOMPARE(FAdapter->GetText(db2->FindObject(QStringLiteral("u"))), QStringLiteral("u (2)"));
    }

    void ListNotificationsReachTheTree()
    {
        struct TObserved
        {
            QObject Owner;
            QList<TQeltCollectionNotification> Actions;
        } observed;
        // The observer is added to the adapter and not to the list, so whatever it sees has been
        // passed on by the adapter.
        FAdapter->AddObserver(TQeltCollectionNotifyEvent{
            &observed.Owner, "seen", [&observed](QObject *, QObject *, TQeltCollectionNotification action) {
                observed.Actions.append(action);
            }});
        FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        QVERIFY(observed.Actions.contains(TQeltCollectionNotification::qnAdded));
        QVERIFY(observed.Actions.contains(TQeltCollectionNotification::qnListModified));
        // Forgets what opening sent, so the check below can be met by the closing alone.
        observed.Actions.clear();
        FDatabases->List.CloseAllDatabases();
        // Either action tells a tree that the entry has left the list, so the test accepts both
        // and does not tie the list to one way of removing.
        QVERIFY(observed.Actions.contains(TQeltCollectionNotification::qnRemoved) ||
                observed.Actions.contains(TQeltCollectionNotification::qnExtracted));
    }

    void ARunningStatementShowsBusyAtOnceAndConnectedWithinAPoll()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TTreeCalls tree(*FAdapter);
        // The first poll records the idle state and reports the database as changed, because it
        // had no entry before. Both lists are cleared afterwards so that this report is not
        // mistaken for the return to idle awaited below.
        FAdapter->CheckBusyStates();
        tree.TextChanges.clear();
        tree.Icons.clear();
        // The paint handler runs inside this call. The tree must repaint at once, as no events are
        // handled while a statement holds the thread.
        db->Database()->Execute(QStringLiteral("insert into t values (1)"));
        // Repainted before the statement ran, with the busy image.
        QCOMPARE(tree.PaintNows, QList<QObject *>{db});
        QCOMPARE(tree.Icons, QStringList{"pngDatabaseBusy"});
        // A second statement while it shows busy paints nothing more.
        db->Database()->Execute(QStringLiteral("insert into t values (2)"));
        QCOMPARE(tree.PaintNows.size(), 1);
        // The poll notices the return to idle.
        QTRY_COMPARE_WITH_TIMEOUT(tree.TextChanges, QList<QObject *>{db}, 2000);
        QCOMPARE(tree.Icons.last(), QStringLiteral("pngDatabaseConnected"));
        QCOMPARE(FAdapter->GetIconName(db), QStringLiteral("pngDatabaseConnected"));
    }

    void AnOpenTransactionShowsBusy()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        // No statement is running when the image is asked for; the open transaction alone makes
        // the database busy. Ending it brings the connected image back at once, without a poll.
        db->Database()->BeginTransaction();
        QCOMPARE(FAdapter->GetIconName(db), QStringLiteral("pngDatabaseBusy"));
        db->Database()->Rollback();
        QCOMPARE(FAdapter->GetIconName(db), QStringLiteral("pngDatabaseConnected"));
    }

    void TheBusyPollRestsWhileTheWindowIsMinimized()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TTreeCalls tree(*FAdapter);
        bool minimized = true;
        TTreeViewAdapterSQLiteMetadata::SetMinimizedQuery([&minimized] { return minimized; });
        // The query is static and would outlive this test, while the lambda refers to the local
        // variable minimized. The guard is declared after that variable, so it clears the query
        // before the variable goes, even when a failed check returns early.
        const auto restore = qScopeGuard([] { TTreeViewAdapterSQLiteMetadata::SetMinimizedQuery({}); });
        // While minimized the poll must also leave its records alone. Had it noted the state
        // silently, the second call would find nothing new and the change would be lost to the
        // tree.
        FAdapter->CheckBusyStates();
        QVERIFY(tree.TextChanges.isEmpty());
        minimized = false;
        FAdapter->CheckBusyStates();
        QCOMPARE(tree.TextChanges, QList<QObject *>{db});
    }

    void AFailingRepaintStopsNeitherThePollNorTheStatement()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TDLSQLiteMetadata *db2 = FDatabases->Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE t(a);"));
        QObject owner;
        QList<QObject *> texted;
        // Notes the item before throwing, so the list shows which calls were made although each of
        // them failed.
        const auto fail = [&texted](QObject *, QObject *item) {
            texted.append(item);
            throw std::runtime_error("the tree failed");
        };
        FAdapter->SetOnTextChange(TTextChangeEvent(&owner, "fail", fail));
        FAdapter->SetOnPaintNow(TTextChangeEvent(&owner, "failpaint", fail));
        FAdapter->CheckBusyStates();
        // Both databases are there, so the exception for the first did not end the loop. This is
        // checked before the insert, whose repaint uses the same handler and would add another
        // entry.
        QCOMPARE(texted, (QList<QObject *>{db, db2}));
        // The repaint before the statement throws as well. The row count read next shows that the
        // insert was still carried out, and once.
        db->Database()->Execute(QStringLiteral("insert into t values (1)"));
        QCOMPARE(db->Database()->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    }

    void TheOptionsAnnounceOnlyChanges_data()
    {
        QTest::addColumn<QString>("option");
        // Each string serves as the row's title, as the property to read and write, and as the
        // name expected in the announcement. A new display option needs just its name added here.
        for (const char *option : {"ShowObjectDetails", "GroupObjectsByType", "GroupObjectsByAttached",
                                   "ShowRecordCounts", "ShowSystemTables", "ShowShadowTables"})
            QTest::newRow(option) << QString::fromLatin1(option);
    }

    void TheOptionsAnnounceOnlyChanges()
    {
        QFETCH(QString, option);
        TAnnouncements announced(*FAdapter);
        const QByteArray name = option.toLatin1();
        // Goes through Qt's property system, so the option must be declared as a property under
        // this exact name. It also fixes the default: each option starts as false.
        QCOMPARE(FAdapter->property(name.constData()).toBool(), false);
        // Writing the value already held must stay silent, here for false and at the end for true.
        // Of the three writes in this test just the middle one changes anything, so one name is
        // announced in all.
        FAdapter->setProperty(name.constData(), false);
        QVERIFY(announced.Names.isEmpty());
        FAdapter->setProperty(name.constData(), true);
        QCOMPARE(announced.Names, QStringList{option});
        QCOMPARE(FAdapter->property(name.constData()).toBool(), true);
        FAdapter->setProperty(name.constData(), true);
        QCOMPARE(announced.Names.size(), 1);
    }

    void ShowRecordCountsSwitchesTheCounter()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        QVERIFY(!FAdapter->RecordCounter().Enabled());
        FAdapter->SetShowRecordCounts(true);
        QVERIFY(FAdapter->RecordCounter().Enabled());
        // Enabling schedules every open database.
        QVERIFY(FAdapter->RecordCounter().MetadataTasks().Find(db));
        QCOMPARE(FAdapter->RecordCounter().MetadataList(), &FDatabases->List);
    }

    void SetRootTakesOnlyAListAndMovesTheObservers()
    {
        TAnnouncements announced(*FAdapter);
        QObject stranger;
        // An object that is not a metadata list is ignored: the root stays as it was and nothing
        // is announced, rather than the tree being emptied.
        FAdapter->SetRoot(&stranger);
        QCOMPARE(FAdapter->GetRoot(), &FDatabases->List);
        QVERIFY(announced.Names.isEmpty());
        TOpenDatabases other;
        FAdapter->SetRoot(&other.List);
        QCOMPARE(FAdapter->MetadataList(), &other.List);
        QCOMPARE(FAdapter->RecordCounter().MetadataList(), &other.List);
        // One switch changes two properties that show the same list, so both are announced,
        // MetadataList before Root.
        QCOMPARE(announced.Names, (QStringList{"MetadataList", "Root"}));
        // The old list no longer reaches the adapter's observers, the new one does.
        int seen = 0;
        QObject owner;
        FAdapter->AddObserver(TQeltCollectionNotifyEvent{
            &owner, "count", [&seen](QObject *, QObject *, TQeltCollectionNotification) { ++seen; }});
        FDatabases->Open(QStringLiteral("old"), QStringLiteral("CREATE TABLE t(a);"));
        QCOMPARE(seen, 0);
        other.Open(QStringLiteral("new"), QStringLiteral("CREATE TABLE t(a);"));
        QVERIFY(seen > 0);
        // Null is accepted and empties the tree. It also detaches the adapter from the local list,
        // which is destroyed at the end of this test while the adapter lives on until cleanup.
        FAdapter->SetRoot(nullptr);
        QCOMPARE(FAdapter->GetRoot(), nullptr);
        QCOMPARE(FAdapter->GetItemCount(nullptr), 0);
    }

    void TheAdapterIsTheBusyHookOnlyWhileItLives()
    {
        TDLSQLiteMetadata *db = FDatabases->Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        {
            // The recorder outlives the adapter within this block, which is the order that matters
            // here: the adapter goes while handlers are still attached to it.
            TTreeCalls tree(*FAdapter);
            FAdapter.reset();
        }
        // A statement after the adapter went reaches no hook (and does not crash).
        db->Database()->Execute(QStringLiteral("insert into t values (1)"));
        // A new adapter takes over the hook for a database opened before it existed. No poll has
        // run yet, so the repaint does not depend on an existing busy entry.
        FAdapter = std::make_unique<TTreeViewAdapterSQLiteMetadata>();
        FAdapter->SetMetadataList(&FDatabases->List);
        TTreeCalls tree(*FAdapter);
        db->Database()->Execute(QStringLiteral("insert into t values (2)"));
        QCOMPARE(tree.PaintNows, QList<QObject *>{db});
    }

private:
    std::unique_ptr<TOpenDatabases> FDatabases;
    // Declared after FDatabases, so default destruction also removes the adapter before the list
    // it points to, in line with cleanup.
    std::unique_ptr<TTreeViewAdapterSQLiteMetadata> FAdapter;
};

// Runs with a core application and no display. That gives the timer an event loop, and QImage
// works without a GUI application, so the adapter and these tests must stay free of widgets and
// pixmaps.
QTEST_GUILESS_MAIN(TTreeViewAdapterSQLiteMetadataTest)
#include "TTreeViewAdapterSQLiteMetadataTest.moc"
