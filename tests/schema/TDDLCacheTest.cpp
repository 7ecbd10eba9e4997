// The DDL cache against real database files: the snapshot of every schema, the analysis of
// names, virtual and shadow tables, the three difference maps, and a failed refresh that must
// leave the previous snapshot whole.
#include "schema/TDDLCache.h"

#include "schema/LiveSchemaTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// QMap hands out its keys in ascending order, so the result needs no sort. Expected lists must be
// written in that order too, for example "u" before "u_config".
QStringList Keys(const QMap<QString, TDDLItem *> &map)
{
    return map.keys();
}

// Sorting without regard to case makes the comparison independent of the order in which the cache
// lists its tables. An expected list of several names has to be sorted by the same rule before it
// is compared.
QStringList Names(const TDDLNameList &list)
{
    QStringList names;
    for (const TDDLName &entry : list)
        names << entry.Name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Builds a row by hand, with no database behind it. The item is given the address of its owner but
// is not stored there: the caller still has to pass it to Add. The name doubles as the table name,
// so an index made here as "t" also claims to belong to table "t".
std::unique_ptr<TDDLItem> MakeItem(TDatabaseDDL &ddl, const QString &type, const QString &name,
                                   const QString &sql = QString())
{
    auto item = std::make_unique<TDDLItem>(&ddl);
    item->SetDatabaseName(QStringLiteral("main"));
    item->SetItemType(type);
    item->SetName(name);
    item->SetTableName(name);
    item->SetSQL(sql);
    return item;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share nothing but FFiles, and each one that reads a real
// database asks it for a new file name, so no test sees the tables of another.
class TDDLCacheTest : public QObject
{
    Q_OBJECT

private:
    TDatabaseFiles FFiles;

    QString NewFile() { return FFiles.NewFile(); }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a check has failed.
    // Without it, the sink installed by progressOfOneRefresh would go on receiving the reports of
    // whatever runs next.
    void cleanup() { SetProgress(nullptr); }

    // The first refresh has an empty snapshot to compare with, so whatever it finds counts as
    // added. Even a database without a single user object yields one row, the master table.
    void emptyDatabaseHoldsTheMasterTable()
    {
        auto db = OpenFileDatabase(NewFile());
        TDDLCache cache;
        cache.Refresh(db.get());
        QCOMPARE(Keys(cache.Added()), QStringList{QStringLiteral("sqlite_master")});
        const TDDLItem *master = cache.GetTableDDL(QStringLiteral("sqlite_master"));
        QVERIFY(master);
        // SQLite does not list sqlite_master inside itself, so this text cannot come from a row of
        // the database. It is compared to the letter, including the CR LF line ends and the indent
        // of four blanks.
        QCOMPARE(master->SQL(), QStringLiteral("CREATE TABLE sqlite_master(\r\n    type TEXT,\r\n    name TEXT,\r\n"
                                               "    tbl_name TEXT,\r\n    rootpage INTEGER,\r\n    sql TEXT)"));
        QVERIFY(master->IsSystem());
        QCOMPARE(cache.Current().TotalObjectCount(), 1);
        TDDLNameList names;
        // The third argument decides whether system tables are listed. With false the master table
        // is left out and the list stays empty, which is why the same list can be passed again
        // below without clearing it.
        cache.GetTableNames(QStringLiteral("main"), names, false, false);
        QVERIFY(names.isEmpty());
        cache.GetTableNames(QStringLiteral("main"), names, true, false);
        QCOMPARE(Names(names), QStringList{QStringLiteral("sqlite_master")});

        // The database has not changed between the two refreshes, so the maps must be empty. In
        // particular, the entry that the first refresh put into Added must not linger.
        cache.Refresh(db.get());
        QVERIFY(cache.Added().isEmpty());
        QVERIFY(cache.Modified().isEmpty());
        QVERIFY(cache.Deleted().isEmpty());
    }

    // The expected lists describe the second refresh alone, after the change has run. Objects of
    // main appear under their bare name, those of other schemas with the schema in front, and each
    // list is in key order.
    void differences_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("modified");
        QTest::addColumn<QStringList>("deleted");

        const QString base =
            QStringLiteral("CREATE TABLE t(a, b); CREATE TABLE u(x); CREATE VIEW v AS SELECT a FROM t;");
        QTest::newRow("nothing changed") << base << QString() << QStringList() << QStringList() << QStringList();
        // An index has no entry of its own in the maps. Creating ix_t shows up as a modification
        // of t, the table it belongs to, and Added stays empty.
        QTest::newRow("index makes its table modified") << base << QStringLiteral("CREATE INDEX ix_t ON t(a)")
                                                        << QStringList() << QStringList{"t"} << QStringList();
        QTest::newRow("trigger on a view makes the view modified")
            << base << QStringLiteral("CREATE TRIGGER tr INSTEAD OF INSERT ON v BEGIN SELECT 1; END") << QStringList()
            << QStringList{"v"} << QStringList();
        // The trigger is stored in the temp schema while its table is in main, so the table has to
        // be looked for outside the trigger's own schema. The first temporary object also brings
        // the temp master table into view, hence one added entry beside the modified t.
        QTest::newRow("temporary trigger on main.t found through every schema")
            << base << QStringLiteral("CREATE TEMP TRIGGER tt AFTER INSERT ON main.t BEGIN SELECT 1; END")
            << QStringList{"temp.sqlite_temp_master"} << QStringList{"t"} << QStringList();
        QTest::newRow("new table") << base << QStringLiteral("CREATE TABLE w(z)") << QStringList{"w"} << QStringList()
                                   << QStringList();
        // A changed kind of object is no modification. The same key "u" must appear in Deleted for
        // the table and in Added for the view, and Modified stays empty.
        QTest::newRow("table replaced by a view") << base << QStringLiteral("DROP TABLE u; CREATE VIEW u AS SELECT 1")
                                                  << QStringList{"u"} << QStringList() << QStringList{"u"};
        // SQLite records a virtual table with the type "table" as well, yet the exchange must
        // still count as a deletion plus an addition. The five shadow tables that fts5 creates are
        // reported as added entries of their own.
        QTest::newRow("table replaced by a virtual table")
            << base << QStringLiteral("DROP TABLE u; CREATE VIRTUAL TABLE u USING fts5(x)")
            << QStringList{"u", "u_config", "u_content", "u_data", "u_docsize", "u_idx"} << QStringList()
            << QStringList{"u"};
        // Both main and the attached schema hold a view called v. Dropping one must report "a.v"
        // and leave the "v" of main out of all three maps, so the schema has to be part of the
        // comparison.
        QTest::newRow("view dropped in an attached schema")
            << base + QStringLiteral("ATTACH ':memory:' AS a; CREATE VIEW a.v AS SELECT 1;")
            << QStringLiteral("DROP VIEW a.v") << QStringList() << QStringList() << QStringList{"a.v"};
        // The index keeps its name and its table keeps the same number of indexes. Only the text
        // differs, ON t(a) against ON t(b), so a comparison of names or counts would miss this
        // change.
        QTest::newRow("changed index text") << base + QStringLiteral("CREATE INDEX ix_t ON t(a);")
                                            << QStringLiteral("DROP INDEX ix_t; CREATE INDEX ix_t ON t(b)")
                                            << QStringList() << QStringList{"t"} << QStringList();
    }

    void differences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, change);
        QFETCH(QStringList, added);
        QFETCH(QStringList, modified);
        QFETCH(QStringList, deleted);
        auto db = OpenFileDatabase(NewFile(), setup);
        TDDLCache cache;
        cache.Refresh(db.get());
        // The first refresh is the baseline, and the maps are checked after the second one. The
        // row without a change has an empty text and runs no statement, so there the same state is
        // simply read twice.
        if (!change.isEmpty())
            db->Execute(change);
        cache.Refresh(db.get());
        QCOMPARE(Keys(cache.Added()), added);
        QCOMPARE(Keys(cache.Modified()), modified);
        QCOMPARE(Keys(cache.Deleted()), deleted);
    }

    // Each row gives a way of writing a name, the short form and the full form. Quotes in the
    // input do not survive as such: brackets come back only where the name needs them, so [t]
    // becomes t while "my table" becomes [my table].
    void names_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("itemFullName");

        QTest::newRow("plain name stays bare") << "t"
                                               << "t"
                                               << "main.t";
        QTest::newRow("qualified with main") << "main.t"
                                             << "t"
                                             << "main.t";
        QTest::newRow("quoted") << "[t]"
                                << "t"
                                << "main.t";
        QTest::newRow("blank needs quotes") << "\"my table\""
                                            << "[my table]"
                                            << "main.[my table]";
        // The short form drops main but keeps any other schema. Since both files contain a table
        // t, a bare "t" here would be the name of a different table.
        QTest::newRow("attached") << "aux.t"
                                  << "aux.t"
                                  << "aux.t";
        QTest::newRow("attached, quoted") << "[aux].\"t\""
                                          << "aux.t"
                                          << "aux.t";
    }

    void names()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, shortName);
        QFETCH(QString, itemFullName);
        // The auxiliary file must exist with its table before it can be attached. The connection
        // that creates it is not kept, as the later ATTACH opens the file through the connection
        // under test.
        const QString auxFile = NewFile();
        OpenFileDatabase(auxFile, QStringLiteral("CREATE TABLE t(x)"));
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a); CREATE TABLE \"my table\"(b);"));
        db->Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        TDDLCache cache;
        cache.Refresh(db.get());
        const TDDLItem *item = cache.GetTableDDL(fullName);
        QVERIFY(item);
        QCOMPARE(item->ShortName(), shortName);
        QCOMPARE(item->FullName(), itemFullName);
        // The maps are keyed by the short name in lower case, not by the full name: the table
        // main.t is found under "t" and the attached one under "aux.t".
        QVERIFY(cache.Added().contains(shortName.toLower()));
    }

    // The comparisons are between pointers, so they prove that each spelling leads to one and the
    // same item and not merely to items with equal content. Case, either style of quotes, and an
    // empty or explicit schema must make no difference.
    void sameItemUnderEveryNameForm()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t;"));
        TDDLCache cache;
        cache.Refresh(db.get());
        const TDDLItem *t = cache.GetTableDDL(QStringLiteral("t"));
        QVERIFY(t);
        QCOMPARE(cache.GetTableDDL(QStringLiteral("main.t")), t);
        QCOMPARE(cache.GetTableDDL(QStringLiteral("[t]")), t);
        QCOMPARE(cache.GetTableDDL(QStringLiteral("MAIN"), QStringLiteral("T")), t);
        QCOMPARE(cache.GetTableDDL(QString(), QStringLiteral("\"t\"")), t);
        // Tables and views are looked up apart: a view asked for as a table gives null, although
        // the name exists in the same schema.
        QVERIFY(!cache.GetTableDDL(QStringLiteral("v")));
        QVERIFY(cache.GetViewDDL(QStringLiteral("main.v")));
        QCOMPARE(cache.GetViewDDL(QStringLiteral("main"), QStringLiteral("v")), cache.GetViewDDL(QStringLiteral("v")));
        // A schema that does not exist gives null. The lookup must not fall back to main, where a
        // table t is present.
        QVERIFY(!cache.GetTableDDL(QStringLiteral("nowhere.t")));
    }

    // The library column picks the engine that is loaded for the row. The titles tell which way of
    // recognising shadow tables the row is meant for, and the test body makes the same demands of
    // both. The shadow names are the module's suffixes put behind "docs".
    void virtualAndShadowTables_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("shadowTables");

        QTest::newRow("fts5 by the table list")
            << DebianSQLiteLibrary() << "CREATE VIRTUAL TABLE docs USING fts5(title, body);"
            << "fts5" << QStringList{"docs_config", "docs_content", "docs_data", "docs_docsize", "docs_idx"};
        QTest::newRow("fts4 by name") << SQLCipherLibrary() << "CREATE VIRTUAL TABLE docs USING fts4(title, body);"
                                      << "fts4"
                                      << QStringList{"docs_content", "docs_docsize", "docs_segdir", "docs_segments",
                                                     "docs_stat"};
        QTest::newRow("rtree by name") << SQLCipherLibrary() << "CREATE VIRTUAL TABLE docs USING rtree(id, x0, x1);"
                                       << "rtree" << QStringList{"docs_node", "docs_parent", "docs_rowid"};
    }

    void virtualAndShadowTables()
    {
        QFETCH(QString, library);
        QFETCH(QString, setup);
        QFETCH(QString, module);
        QFETCH(QStringList, shadowTables);
        // The ordinary table gives the list without virtual and shadow tables something to return.
        // The setup texts end in a semicolon because this statement is appended directly to them.
        auto db = OpenFileDatabase(NewFile(), setup + QStringLiteral("CREATE TABLE plain(a);"), LoadedDriver(library));
        TDDLCache cache;
        cache.Refresh(db.get());
        const TDDLItem *docs = cache.GetTableDDL(QStringLiteral("docs"));
        QVERIFY(docs);
        QVERIFY(docs->IsVirtual());
        QCOMPARE(docs->ModuleName(), module);
        QVERIFY(!docs->ModuleArguments().isEmpty());
        QVERIFY(!docs->ModuleArguments().endsWith(QLatin1Char('\n')));

        TDDLNameList list;
        cache.GetVirtualTableNames(QStringLiteral("main"), list);
        QCOMPARE(Names(list), QStringList{QStringLiteral("docs")});
        list.clear();
        cache.GetTableNames(QStringLiteral("main"), list, false, false);
        QCOMPARE(Names(list), QStringList{QStringLiteral("plain")});
        list.clear();
        // The last argument adds the shadow tables and nothing else. The virtual table docs is
        // missing from both lists, with and without it, and is found through GetVirtualTableNames.
        cache.GetTableNames(QStringLiteral("main"), list, false, true);
        QStringList expected = QStringList{QStringLiteral("plain")} + shadowTables;
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(Names(list), expected);
        for (const QString &name : shadowTables)
            QVERIFY2(cache.GetTableDDL(name)->IsShadow(), qPrintable(name));
    }

    // Whether a name is a shadow depends on the module of the base table as well as on the suffix:
    // docs_segdir is one beside an fts4 table but not beside an fts5 table. Case is ignored, so
    // DOCS_IDX belongs to docs.
    void shadowRulesByName_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("fts");
        QTest::addColumn<bool>("rtree");

        QTest::newRow("segdir belongs to fts4") << "fts4"
                                                << "docs_segdir" << true << false;
        QTest::newRow("segdir is no fts5 shadow") << "fts5"
                                                  << "docs_segdir" << false << false;
        QTest::newRow("fts5 data") << "fts5"
                                   << "docs_data" << true << false;
        QTest::newRow("stat is fts4 only") << "fts3"
                                           << "docs_stat" << false << false;
        QTest::newRow("module in capitals") << "FTS5"
                                            << "DOCS_IDX" << true << false;
        QTest::newRow("rtree node") << "rtree_i32"
                                    << "docs_node" << false << true;
        // An empty module makes docs an ordinary table. A suffix known from the fts modules then
        // means nothing, and docs_content remains a table of the user.
        QTest::newRow("base is an ordinary table") << ""
                                                   << "docs_content" << false << false;
        // With nothing in front of the suffix there is no base table to find, so the name is not a
        // shadow even though docs is an fts5 table here.
        QTest::newRow("suffix only") << "fts5"
                                     << "_content" << false << false;
    }

    void shadowRulesByName()
    {
        QFETCH(QString, module);
        QFETCH(QString, table);
        QFETCH(bool, fts);
        QFETCH(bool, rtree);
        TDatabaseDDL ddl;
        auto base = MakeItem(ddl, QStringLiteral("table"), QStringLiteral("docs"));
        base->SetIsVirtual(!module.isEmpty());
        base->SetModuleName(module);
        ddl.Add(QStringLiteral("docs"), std::move(base));
        auto candidate = MakeItem(ddl, QStringLiteral("table"), table);
        // Add takes over the ownership, so the plain pointer has to be fetched before the move.
        // The classification runs once both items are stored, because the candidate can reach its
        // base table only through the shared ddl.
        TDDLItem *raw = candidate.get();
        ddl.Add(table, std::move(candidate));
        raw->ClassifyShadowByName();
        QCOMPARE(raw->IsFtsShadow(), fts);
        QCOMPARE(raw->IsRtreeShadow(), rtree);
        QCOMPARE(raw->IsShadow(), fts || rtree);
    }

    // Type and name together form the key, and both ignore case. A table and an index may
    // therefore share the name t, while TABLE with T collides with the first entry and raises.
    void duplicateTypeAndNameIsAnError()
    {
        TDatabaseDDL ddl;
        ddl.Add(QStringLiteral("t"), MakeItem(ddl, QStringLiteral("table"), QStringLiteral("t")));
        ddl.Add(QStringLiteral("t"), MakeItem(ddl, QStringLiteral("index"), QStringLiteral("t")));
        QVERIFY(!RaisedMessage([&ddl] {
                     ddl.Add(QStringLiteral("T"), MakeItem(ddl, QStringLiteral("TABLE"), QStringLiteral("T")));
                 }).isEmpty());
        TDDLItem *found = nullptr;
        // The refused Add must leave the first item in place: the stored type still reads "table"
        // in small letters, not "TABLE". TryGetValue is the lookup that tolerates a missing pair,
        // whereas Items below raises for one.
        QVERIFY(ddl.TryGetValue(QStringLiteral("Table"), QStringLiteral("T"), found));
        QCOMPARE(found->ItemType(), QStringLiteral("table"));
        QVERIFY(!RaisedMessage([&ddl] { ddl.Items(QStringLiteral("view"), QStringLiteral("t")); }).isEmpty());
    }

    void orphanTemporaryTriggerKeepsThePreviousSnapshot()
    {
        const QString auxFile = NewFile();
        OpenFileDatabase(auxFile, QStringLiteral("CREATE TABLE t(x)"));
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE m(a); CREATE VIEW mv AS SELECT a FROM m;"));
        db->Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        // The trigger is stored in the temp schema of this connection and not in the attached
        // file. It therefore outlives the DETACH below and then names a table t that no schema
        // has, since main holds only m and mv.
        db->Execute(QStringLiteral("CREATE TEMP TRIGGER tt AFTER INSERT ON aux.t BEGIN SELECT 1; END"));
        TDDLCache cache;
        cache.Refresh(db.get());
        QVERIFY(cache.Added().contains(QStringLiteral("aux.t")));
        QCOMPARE(cache.GetTableDDL(QStringLiteral("aux.t"))->Triggers().size(), 1);

        db->Execute(QStringLiteral("DETACH aux"));
        const QString message = RaisedMessage([&] { cache.Refresh(db.get()); });
        QCOMPARE(message, QStringLiteral("Error parsing schema for t"));
        // A failed refresh empties the three maps, so a caller does not process the previous
        // differences a second time. The snapshot itself stays as it was and still answers for
        // aux.t, although that schema is gone.
        QVERIFY(cache.Added().isEmpty());
        QVERIFY(cache.Modified().isEmpty());
        QVERIFY(cache.Deleted().isEmpty());
        QVERIFY(cache.GetTableDDL(QStringLiteral("m")));
        QVERIFY(cache.GetTableDDL(QStringLiteral("aux.t")));

        db->Execute(QStringLiteral("DROP TRIGGER tt"));
        // The comparison is with the last snapshot that succeeded, taken before the DETACH. The
        // objects of aux are thus reported as deleted now, one refresh late but not lost. The temp
        // master table remains, so it is not in the list.
        cache.Refresh(db.get());
        QVERIFY(cache.Added().isEmpty());
        QVERIFY(cache.Modified().isEmpty());
        QCOMPARE(Keys(cache.Deleted()), (QStringList{QStringLiteral("aux.sqlite_master"), QStringLiteral("aux.t")}));
    }

    void unreadableSchemaRaisesAndKeepsEverything()
    {
        const QString auxFile = NewFile();
        OpenFileDatabase(auxFile, QStringLiteral("CREATE TABLE t(x); CREATE TABLE keep(y);"));
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE m(a);"));
        db->Execute(QStringLiteral("ATTACH '%1' AS aux").arg(auxFile));
        TDDLCache cache;
        cache.Refresh(db.get());
        QVERIFY(cache.Added().contains(QStringLiteral("aux.keep")));

        // A second connection damages the file: writable_schema permits the UPDATE of
        // sqlite_master, and the new text lacks its closing bracket. Setting schema_version makes
        // the first connection notice that its parsed schema is out of date and read the broken
        // one.
        auto other = OpenFileDatabase(auxFile);
        other->Execute(QStringLiteral("PRAGMA writable_schema = ON"));
        other->Execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE t(x' WHERE name = 't'"));
        other->Execute(QStringLiteral("PRAGMA schema_version = 100"));

        const QString message = RaisedMessage([&] { cache.Refresh(db.get()); });
        QVERIFY2(message.startsWith(QStringLiteral("The following errors were encountered while refreshing schema: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("aux: ")), qPrintable(message));
        // One unreadable schema must not pass for an empty one. If it did, aux.t and aux.keep
        // would be reported as deleted; instead the whole refresh is given up, and the lookups in
        // both aux and main still succeed.
        QVERIFY(cache.Deleted().isEmpty());
        QVERIFY(cache.Added().isEmpty());
        QVERIFY(cache.GetTableDDL(QStringLiteral("aux.keep")));
        QVERIFY(cache.GetTableDDL(QStringLiteral("m")));

        // Under writable_schema the breaking connection still reads the broken schema and repairs it.
        other->Execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE t(x)' WHERE name = 't'"));
        // The number has to differ from the 100 set before, or the first connection would keep the
        // state it has. The repaired text equals the original one, so the refresh finds nothing
        // added or deleted.
        other->Execute(QStringLiteral("PRAGMA schema_version = 200"));
        cache.Refresh(db.get());
        QVERIFY(cache.Added().isEmpty());
        QVERIFY(cache.Deleted().isEmpty());
    }

    void closedConnectionGivesEmptySnapshot()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a)"));
        TDDLCache cache;
        cache.Refresh(db.get());
        db->SetConnected(false);
        // A closed connection raises no error but counts as a database without objects, not even a
        // master table, so the whole previous snapshot is reported as deleted. The null connection
        // after it compares empty with empty and reports nothing.
        cache.Refresh(db.get());
        QCOMPARE(Keys(cache.Deleted()), (QStringList{QStringLiteral("sqlite_master"), QStringLiteral("t")}));
        cache.Refresh(nullptr);
        QVERIFY(cache.Deleted().isEmpty());
        cache.Clear();
        QVERIFY(!cache.GetTableDDL(QStringLiteral("t")));
    }

    void progressOfOneRefresh()
    {
        auto db = OpenFileDatabase(NewFile(), QStringLiteral("CREATE TABLE t(a); CREATE INDEX ix ON t(a);"));
        // The test keeps its own share of the sink because it reads the reports after the refresh.
        // The total stays 0 in each report, and the count ends at 3, which agrees with the master
        // table, t and ix.
        auto sink = std::make_shared<TRecordingProgress>();
        SetProgress(sink);
        TDDLCache cache;
        cache.Refresh(db.get());
        QCOMPARE(
            sink->Reports,
            (QStringList{QStringLiteral("Reading metadata objects 0/0"), QStringLiteral("Reading metadata objects 2/0"),
                         QStringLiteral("Reading metadata objects 3/0"), QStringLiteral("Ready! 0/0")}));
    }
};

// The tests need no window system, so the main function creates an application object without a
// GUI. The moc file has to be included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TDDLCacheTest)
#include "TDDLCacheTest.moc"
