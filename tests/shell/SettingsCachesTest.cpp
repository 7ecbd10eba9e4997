/*
 * Runs QTest checks on two in-memory settings lists: the column names cached for a database alias
 * and table, and the SQLite extensions remembered for a database file. Each slot builds its own
 * list, so nothing carries over between slots. Most change the list and read back its count and
 * entries, and some attach a TListEvents observer to see which notifications went out. The last
 * slot goes further and lets a profile load extensions into a real SQLite connection.
 */
#include "shell/TColumnsCache.h"
#include "shell/TExtensionProfiles.h"
#include "sqlite/TDLSQLiteDatabaseFixture.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The Apply test uses this name with the real testext library, so it must be a symbol that library
// exports. It also needs lower case letters, because the duplicate test relies on toUpper() giving
// a different spelling.
const QString GEntry = QStringLiteral("sqlite3_tallowintest_init");

// Counts what a list reports.
class TListEvents : public QObject
{
    Q_OBJECT
public:
    // Recording begins at construction, so a test interested in one late step creates the observer
    // just before that step.
    explicit TListEvents(TQeltObjectListBase &list) { list.AddObserver(this, &TListEvents::Changed); }
    void Changed(QObject *, QObject *, TQeltCollectionNotification action) { Actions.append(action); }
    QList<TQeltCollectionNotification> Actions;
};

// Flattens a profile to "file|entry" strings so that one QCOMPARE checks contents and order
// together. A null profile gives an empty list, so a failed Find shows up as a mismatch rather
// than a crash.
QStringList Extensions(const TExtensionProfile *profile)
{
    QStringList names;
    if (profile)
        for (const TSQLiteExtension *entry : *profile->Extensions())
            names.append(entry->FileName() + QLatin1Char('|') + entry->EntryPoint());
    return names;
}

} // namespace

class SettingsCachesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- columns cache ---

    void AnEmptyColumnListForgetsTheTable()
    {
        TColumnsCache cache;
        TListEvents events(cache);
        // An empty list for an unknown table still adds an item and then removes it, so observers
        // see both actions although the count ends at 0.
        cache.SetColumns(QStringLiteral("db"), QStringLiteral("t"), {});
        QCOMPARE(cache.Count(), 0);
        QVERIFY(events.Actions.contains(TQeltCollectionNotification::qnAdded));
        QVERIFY(events.Actions.contains(TQeltCollectionNotification::qnRemoved));
        cache.SetColumns(QStringLiteral("db"), QStringLiteral("t"), {QStringLiteral("a")});
        // The same alias and table again replaces the columns of the existing item, from {a} to
        // {a, b}, and the count stays 1.
        cache.SetColumns(QStringLiteral("db"), QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(cache.Count(), 1);
        QCOMPARE(cache.Find(QStringLiteral("db"), QStringLiteral("t"))->Columns(), (QStringList{"a", "b"}));
        cache.SetColumns(QStringLiteral("db"), QStringLiteral("t"), {});
        QCOMPARE(cache.Count(), 0);
    }

    void FindComparesNamesExactly_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("found");
        // The stored pair is DB and t; each further row changes the case of just one of the two
        // names, so either comparison turning case-insensitive is caught.
        QTest::newRow("same") << "DB"
                              << "t" << true;
        QTest::newRow("alias in other case") << "db"
                                             << "t" << false;
        QTest::newRow("table in other case") << "DB"
                                             << "T" << false;
    }
    void FindComparesNamesExactly()
    {
        QFETCH(QString, alias);
        QFETCH(QString, table);
        QFETCH(bool, found);
        TColumnsCache cache;
        cache.SetColumns(QStringLiteral("DB"), QStringLiteral("t"), {QStringLiteral("a")});
        QCOMPARE(cache.Find(alias, table) != nullptr, found);
    }

    void RenamesAndClearsByAlias()
    {
        TColumnsCache cache;
        cache.SetColumns(QStringLiteral("a"), QStringLiteral("t1"), {QStringLiteral("x")});
        cache.SetColumns(QStringLiteral("a"), QStringLiteral("t2"), {QStringLiteral("x")});
        cache.SetColumns(QStringLiteral("b"), QStringLiteral("t1"), {QStringLiteral("x")});
        // Traced through: (a,t1) (a,t2) (b,t1) becomes (c,t1) (c,t2) (b,t1), then the table rename
        // gives (c,t9), and clearing c leaves only (b,t1).
        cache.RenameAlias(QStringLiteral("a"), QStringLiteral("c"));
        QVERIFY(cache.Find(QStringLiteral("c"), QStringLiteral("t1")));
        QVERIFY(cache.Find(QStringLiteral("c"), QStringLiteral("t2")));
        cache.RenameTable(QStringLiteral("c"), QStringLiteral("t1"), QStringLiteral("t9"));
        QVERIFY(cache.Find(QStringLiteral("c"), QStringLiteral("t9")));
        QVERIFY(cache.Find(QStringLiteral("b"), QStringLiteral("t1")));
        cache.ClearAlias(QStringLiteral("c"));
        QCOMPARE(cache.Count(), 1);
        QCOMPARE(cache.Items(0)->AliasName(), QStringLiteral("b"));
    }

    void RenameTableRenamesOnlyTheFirstMatch()
    {
        TColumnsCache cache;
        cache.SetColumns(QStringLiteral("a"), QStringLiteral("t"), {QStringLiteral("x")});
        // SetColumns would update the item already there, so the second item with equal names has
        // to go in through Add.
        auto duplicate = std::make_unique<TColumnsCacheItem>();
        duplicate->SetAliasName(QStringLiteral("a"));
        duplicate->SetTableName(QStringLiteral("t"));
        cache.Add(std::move(duplicate));
        cache.RenameTable(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("u"));
        QCOMPARE(cache.Items(0)->TableName(), QStringLiteral("u"));
        QCOMPARE(cache.Items(1)->TableName(), QStringLiteral("t"));
    }

    // --- extension profiles ---

    void RememberIgnoresMemoryDatabasesAndDuplicates()
    {
        TExtensionProfileList profiles;
        TListEvents events(profiles);
        // Three calls that must leave no trace: a memory database in whatever case it is spelled,
        // an empty database name, and an empty extension file.
        profiles.Remember(QStringLiteral(":MEMORY:"), QStringLiteral("/ext/a.so"), GEntry);
        profiles.Remember(QString(), QStringLiteral("/ext/a.so"), GEntry);
        profiles.Remember(QStringLiteral("/d/a.db"), QString(), GEntry);
        QCOMPARE(profiles.Count(), 0);
        QVERIFY(events.Actions.isEmpty());
        profiles.Remember(QStringLiteral("/d/a.db"), QStringLiteral("/ext/a.so"), GEntry);
        const qsizetype reported = events.Actions.count(TQeltCollectionNotification::qnListModified);
        QCOMPARE(reported, 1);
        // An entry point differing only in case counts as already remembered: no second report,
        // and the first spelling stays.
        profiles.Remember(QStringLiteral("/d/a.db"), QStringLiteral("/ext/a.so"), GEntry.toUpper());
        QCOMPARE(events.Actions.count(TQeltCollectionNotification::qnListModified), reported);
        QCOMPARE(Extensions(profiles.Find(QStringLiteral("/d/a.db"))), QStringList{"/ext/a.so|" + GEntry});
        QVERIFY(profiles.Contains(QStringLiteral("/d/a.db"), QStringLiteral("/ext/a.so"), GEntry));
    }

    void FileNamesThatDifferInCaseAreTwoProfiles()
    {
        TExtensionProfileList profiles;
        profiles.Remember(QStringLiteral("/d/a.db"), QStringLiteral("/ext/x.so"), GEntry);
        profiles.Remember(QStringLiteral("/d/A.db"), QStringLiteral("/ext/y.so"), GEntry);
        QCOMPARE(profiles.Count(), 2);
        QCOMPARE(Extensions(profiles.Find(QStringLiteral("/d/A.db"))), QStringList{"/ext/y.so|" + GEntry});
        // Extension file names are compared with case as well, unlike entry points.
        QVERIFY(!profiles.Contains(QStringLiteral("/d/a.db"), QStringLiteral("/EXT/X.so"), GEntry));
    }

    void ForgettingTheLastExtensionRemovesTheProfile()
    {
        TExtensionProfileList profiles;
        profiles.Remember(QStringLiteral("/d/a.db"), QStringLiteral("/ext/x.so"), GEntry);
        profiles.Remember(QStringLiteral("/d/a.db"), QStringLiteral("/ext/y.so"), GEntry);
        profiles.Forget(QStringLiteral("/d/a.db"), QStringLiteral("/ext/x.so"), GEntry);
        QCOMPARE(Extensions(profiles.Find(QStringLiteral("/d/a.db"))), QStringList{"/ext/y.so|" + GEntry});
        // Attached only now, so the notification checked below must come from removing the last
        // extension.
        TListEvents events(profiles);
        profiles.Forget(QStringLiteral("/d/a.db"), QStringLiteral("/ext/y.so"), GEntry);
        QCOMPARE(profiles.Count(), 0);
        QVERIFY(events.Actions.contains(TQeltCollectionNotification::qnListModified));
        // The profile is already gone; forgetting once more must simply do nothing.
        profiles.Forget(QStringLiteral("/d/a.db"), QStringLiteral("/ext/y.so"), GEntry);
    }

    void ApplyLoadsTheOthersWhenOneFails()
    {
        // Declared before the connection so that it is destroyed after it, when the database file
        // is already closed.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("a.db"));
        std::unique_ptr<TDLSQLiteDatabase> db = OpenDatabase(file, QStringLiteral("CREATE TABLE t(x);"));
        // SQLite refuses to load extensions on a connection until this is switched on, so it must
        // come before Apply.
        db->SetLoadExtensionEnabled(true);
        TExtensionProfileList profiles;
        const QString missing = folder.filePath(QStringLiteral("missing.so"));
        // The missing library goes in first, so the second one loading proves that Apply carries
        // on after a failure.
        profiles.Remember(file, missing, GEntry);
        profiles.Remember(file, TestLib(QStringLiteral("testext")), GEntry);
        QStringList failures;
        profiles.Apply(db.get(), &failures);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.at(0).startsWith(missing + QStringLiteral(" could not be loaded for this database: ")),
                 qPrintable(failures.at(0)));
        // Some reason text must follow the fixed prefix.
        QVERIFY(failures.at(0).size() > (missing + QStringLiteral(" could not be loaded for this database: ")).size());
        // The working extension registered its function on this connection.
        QCOMPARE(db->GetStringValue(QStringLiteral("SELECT tallowin_twice(21)")), QStringLiteral("42"));

        // Without a failure list the failures are dropped; an unknown file does nothing.
        profiles.Apply(db.get(), nullptr);
        auto memory = OpenDatabase(QStringLiteral(":memory:"));
        profiles.Apply(memory.get(), &failures);
        profiles.Apply(nullptr, &failures);
        // Still the one failure from the first Apply: neither the memory database nor the null
        // database added to the list.
        QCOMPARE(failures.size(), 1);
    }
};

QTEST_GUILESS_MAIN(SettingsCachesTest)
#include "SettingsCachesTest.moc"
