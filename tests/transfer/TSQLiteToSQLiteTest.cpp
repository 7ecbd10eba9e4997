// The SQLite-to-SQLite transfer between two real database files: its options, the object list,
// the passes and their progress, row ids, skipped objects, aborts and failures, edited clones,
// whole databases compared row by row, the database properties, and tables that reference each
// other.
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "transfer/TSQLiteDestinationFrame.h"
#include "transfer/TransferTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Keeps the expected statements in step with the identifier quote pair in force, so they are not
// tied to one style of quotes.
QString Q(const QString &name)
{
    return QuoteIdentifier(name);
}

// Rows of one table that one side has and the other lacks, both ways, on a third connection
// with both files attached.
QStringList RowDifferences(const TTransferFixture &fixture, const QString &table)
{
    // EXCEPT treats nulls as equal and works on distinct rows, so an empty result means that both
    // sides hold the same set of rows. Repeated rows and row ids are not covered, and tests that
    // care about them count or select them separately.
    auto both = OpenMemoryDatabase();
    both->Attach(fixture.SourceFile, QStringLiteral("s"));
    both->Attach(fixture.DestFile, QStringLiteral("d"));
    const QString quoted = Q(table);
    QStringList differences =
        TTransferFixture::Rows(*both, QStringLiteral("select * from s.%1 except select * from d.%1").arg(quoted));
    differences +=
        TTransferFixture::Rows(*both, QStringLiteral("select * from d.%1 except select * from s.%1").arg(quoted));
    return differences;
}

QStringList MasterEntries(TDLSQLiteDatabase &database)
{
    // In LIKE the underscore matches any one character. The first pattern hides the engine's own
    // entries, such as sqlite_sequence. The second hides each name that starts with f and has at
    // least one more character, so fdocs itself is left out along with its shadow tables. The
    // full-text table is checked by its rows instead.
    return TTransferFixture::Rows(database, QStringLiteral("select type, name, tbl_name from sqlite_master "
                                                           "where name not like 'sqlite_%' and name not like 'f_%' "
                                                           "order by type, name"));
}

} // namespace

// Each test gets its own pair of database files from a fixture. Run returns the error text, which
// is empty on success, and the fixture records the statements, log lines and progress steps that
// the checks then read.
class TSQLiteToSQLiteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void HasTheDefaultsOfConstructionAndOfARun()
    {
        // A freshly constructed options object has every switch off except the preserving of row
        // ids, and no objects listed.
        TSQLiteToSQLiteOptions options;
        QVERIFY(!options.ContinueOnError() && !options.EmptyDestination() && !options.DropDestination());
        QVERIFY(!options.HideExceptions() && !options.IncludeDBProperties() && !options.UseTransaction());
        QVERIFY(options.PreserveRowID());
        QCOMPARE(options.ObjectOptions()->Count(), 0);

        TTransferFixture fixture(QStringLiteral("create table t(a)"));
        // InitGlobalOptions treats the switches in three ways. It turns off emptying, dropping and
        // hiding exceptions, it turns on the properties and the transaction, and it leaves
        // ContinueOnError and PreserveRowID as they were. Those last two are set here against
        // their constructed values, so a reset would show.
        TSQLiteToSQLiteOptions &run = fixture.Options();
        run.SetContinueOnError(true);
        run.SetEmptyDestination(true);
        run.SetDropDestination(true);
        run.SetHideExceptions(true);
        run.SetPreserveRowID(false);
        fixture.Service.InitGlobalOptions();
        QVERIFY(run.ContinueOnError());
        QVERIFY(!run.EmptyDestination() && !run.DropDestination() && !run.HideExceptions());
        QVERIFY(run.IncludeDBProperties() && run.UseTransaction());
        QVERIFY(!run.PreserveRowID());
        QCOMPARE(run.ObjectOptions()->Count(), 0);
    }

    void ListsTablesThenVirtualTablesThenViews()
    {
        // The objects are created out of order on purpose: zt before at, and the views before the
        // virtual table. The expected list therefore comes from grouping by kind and sorting by
        // name, not from the order of creation.
        TTransferFixture fixture(QStringLiteral("create table zt(a); create table at(b);"
                                                "create view av as select 1; create view zv as select 2;"
                                                "create virtual table fts using fts5(body);"));
        QCOMPARE(fixture.Service.Source(), static_cast<QObject *>(fixture.Source.get()));
        QStringList names;
        TObjectOptionList *list = fixture.Options().ObjectOptions();
        for (int index = 0; index < list->Count(); ++index)
            names << MigrationObjectName(list->Items(index)->Source());
        QCOMPARE(names, QStringList({"at", "zt", "fts", "av", "zv"}));
    }

    void ReadsRowsWithTheRightRowIDAlias_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("rowids");
        // Row ids 3 and 1000 leave gaps, so a copy that keeps them differs from one that numbers
        // the rows again as 1 and 2. The same setup serves both cases.
        const QString gaps = QStringLiteral("create table t(a); insert into t(rowid, a) values(3, 'x'), (1000, 'y');");
        QTest::newRow("kept") << gaps << true << QStringLiteral("select rowid as rowid, %1 from %2").arg(Q("a"), Q("t"))
                              << QStringList({"3", "1000"});
        QTest::newRow("renumbered") << gaps << false << QStringLiteral("select %1 from %2").arg(Q("a"), Q("t"))
                                    << QStringList({"1", "2"});
        // A declared column named rowid hides that name for the row id, so the copy has to read it
        // under _rowid_. The value 5 is the real row id, while the column holds the text r.
        QTest::newRow("column named rowid")
            << QStringLiteral("create table t(rowid, a); insert into t(_rowid_, rowid, a) values(5, 'r', 'x');") << true
            << QStringLiteral("select _rowid_ as _rowid_, %1, %2 from %3").arg(Q("rowid"), Q("a"), Q("t"))
            << QStringList({"5"});
        // With all three names declared as columns, none is left that reaches the row id, so the
        // select reads the columns alone. The deleted row 2 leaves the values 1 and 3.
        QTest::newRow("all three names taken")
            << QStringLiteral("create table t(rowid, _rowid_, oid); insert into t values(1, 1, 1), (2, 2, 2),"
                              " (3, 3, 3); delete from t where rowid = 2;")
            << true << QStringLiteral("select %1, %2, %3 from %4").arg(Q("rowid"), Q("_rowid_"), Q("oid"), Q("t"))
            << QStringList();
        // Such a table has no row id at all, and the select must not ask for one. The empty list
        // tells the test to skip that check.
        QTest::newRow("without rowid")
            << QStringLiteral("create table t(id primary key, a) without rowid; insert into t values(7, 'x');") << true
            << QStringLiteral("select %1, %2 from %3").arg(Q("id"), Q("a"), Q("t")) << QStringList();
    }
    void ReadsRowsWithTheRightRowIDAlias()
    {
        QFETCH(QString, setup);
        QFETCH(bool, preserve);
        QFETCH(QString, select);
        QFETCH(QStringList, rowids);
        TTransferFixture fixture(setup);
        fixture.Options().SetPreserveRowID(preserve);
        QCOMPARE(fixture.Run(), QString());
        // Looks for the exact text of the select among the statements the source received. On
        // failure all of them are printed, so the wrong alias can be seen at once.
        QVERIFY2(fixture.SourceStatements.contains(select), qPrintable(fixture.SourceStatements.join('\n')));
        if (!rowids.isEmpty())
            QCOMPARE(fixture.DestRows(QStringLiteral("select _rowid_ from t order by 1")), rowids);
        // Here _rowid_ is an ordinary column, so this checks that the values of the declared
        // columns arrived under their own names. Each remaining row holds the same number in all
        // of its columns.
        if (QTest::currentDataTag() == QLatin1String("all three names taken"))
            QCOMPARE(fixture.DestRows(QStringLiteral("select \"rowid\", _rowid_ from t order by 1")),
                     QStringList({"1|1", "3|3"}));
        QCOMPARE(RowDifferences(fixture, QStringLiteral("t")), QStringList());
    }

    void ReportsTableProgressEveryHundredRowsAndAtTheEnd()
    {
        // The recursive query fills t with the numbers 1 to 230. That gives two full steps of 100
        // and a rest of 30, so the last report, 230/230, has to come from the end of the table and
        // not from the hundred-row rule.
        TTransferFixture fixture(QStringLiteral("create table t(a);"
                                                "with recursive n(i) as (select 1 union all select i + 1 from n"
                                                " where i < 230) insert into t select i from n;"));
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.TableProgress, QStringList({"t 100/230", "t 200/230", "t 230/230"}));
        QVERIFY(fixture.SourceStatements.contains(QStringLiteral("select count(*) as c from %1").arg(Q("t"))));
        QCOMPARE(fixture.Progress, QStringList({"0/1", "1/1", "100/100"}));
        // One statement text serves all 230 rows, with the values supplied separately for each.
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("insert into")).size(), 1);
    }

    void SkipsAViewThatFailsAndItsTriggers()
    {
        // The destination already has a table called v, so creating the view fails there. The
        // source also has a trigger on that view, which cannot be created without it.
        TTransferFixture fixture(QStringLiteral("create table t(a); insert into t values(1);"
                                                "create view v as select a from t;"
                                                "create trigger v_ins instead of insert on v begin"
                                                " insert into t values(new.a); end;"),
                                 QStringLiteral("create table v(x)"));
        // The engine accepts a view over a missing table: the clash of names is what fails.
        TTestSQLiteConnection probe;
        QCOMPARE(probe.Exec(QStringLiteral("create view p as select * from missing")), QString());
        // Without this the first failing object would end the run. With it the view is noted as
        // skipped and the run still counts as completed with no error.
        fixture.Options().SetContinueOnError(true);
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.Completed, 1);
        const QStringList skipLines = fixture.Log.filter(QRegularExpression(QStringLiteral("^Skipped v: ")));
        QCOMPARE(skipLines.size(), 1);
        QVERIFY2(skipLines.first().contains(QLatin1String("already exists")), qPrintable(skipLines.first()));
        // The trigger is not even attempted once its view has been skipped. The rollback to the
        // object's savepoint undoes the failed object alone, which is why the row of t is still
        // there below.
        QVERIFY(fixture.DestStatementsWith(QStringLiteral("create trigger")).isEmpty());
        QVERIFY(!fixture.DestStatementsWith(QStringLiteral("rollback to tallowin_object")).isEmpty());
        QCOMPARE(fixture.Log.last(), QStringLiteral("1 object(s) skipped after errors: v"));
        QCOMPARE(fixture.DestRows(QStringLiteral("select a from t")), QStringList{"1"});
        // Progress in pass C leaves the skipped view out.
        QCOMPARE(fixture.Progress, QStringList({"0/2", "1/2", "100/100"}));
    }

    void EmptyListStillWritesThePropertiesAndProgress()
    {
        TTransferFixture fixture(QStringLiteral("create table t(a)"));
        // With no objects left the total is zero. The run must still report 0/0 and the closing
        // 100/100, and write each of the three properties once.
        fixture.Options().ObjectOptions()->Clear();
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.Progress, QStringList({"0/0", "100/100"}));
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("page_size")).size(), 1);
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("auto_vacuum")).size(), 1);
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("encoding")).size(), 1);
        // The page size before auto_vacuum, which would fix it on an empty file.
        QVERIFY(fixture.DestStatements.indexOf(fixture.DestStatementsWith(QStringLiteral("page_size")).first()) <
                fixture.DestStatements.indexOf(fixture.DestStatementsWith(QStringLiteral("auto_vacuum")).first()));
        QCOMPARE(fixture.Completed, 1);
    }

    void AbortInTheRowsLeavesTheDestinationUnchanged()
    {
        TTransferFixture fixture(QStringLiteral("create table a(x); insert into a values(1);"
                                                "create table b(y); insert into b values(2);"));
        // The abort is asked for once the log shows that copying has started. By then the tables
        // have been created, so the checks below show that the structure is undone as well, not
        // just the rows.
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            aborted = fixture.Log.contains(QStringLiteral("Copy data"));
        };
        QCOMPARE(fixture.Run(), QString());
        QVERIFY(fixture.Service.Aborted());
        QCOMPARE(fixture.Completed, 1);
        // The savepoint around the whole run is not released, the destination has no entries left,
        // and no transaction stays open. The aborted run nevertheless returns no error and counts
        // as completed.
        QVERIFY(fixture.DestStatementsWith(QStringLiteral("release tallowin_data_transfer")).isEmpty());
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from sqlite_master")), QStringList{"0"});
        QVERIFY(!fixture.Dest->GetInTransaction());
    }

    void AFailingCopyRollsTheRunBack()
    {
        // The destination has b with the single column y, while the source row also has a z.
        // Leaving out the structure of b makes the run insert into the existing table, where the
        // missing column raises the error.
        TTransferFixture fixture(QStringLiteral("create table a(x); insert into a values(1);"
                                                "create table b(y, z); insert into b values(2, 3);"),
                                 QStringLiteral("create table b(y)"));
        fixture.Option(QStringLiteral("b"))->SetIncludeStructure(false);
        const QString error = fixture.Run();
        QVERIFY2(error.contains(QLatin1String("no column named z")), qPrintable(error));
        QCOMPARE(fixture.Errors, QStringList{error});
        QCOMPARE(fixture.Completed, 0);
        // Only the b that was there before remains, and it is still empty. Table a went through
        // without an error of its own but is gone too, because the run is undone as a whole.
        QCOMPARE(fixture.DestRows(QStringLiteral("select name from sqlite_master")), QStringList{"b"});
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from b")), QStringList{"0"});
    }

    // The run writes through a page cache of at least 64 MiB and gives the destination its own
    // size back after it, whether the run succeeds or fails.
    void GivesTheDestinationItsCacheSizeBack_data()
    {
        // In SQLite a negative cache size is an amount in KiB and a positive one a number of
        // pages. So -65536 is 64 MiB, -2000 is about 2 MiB, and 50 pages of 4096 bytes are 200
        // KiB. The value -200000 is already above the 64 MiB and must not be lowered.
        QTest::addColumn<QString>("cacheSize");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("during");

        QTest::newRow("the default, raised") << "-2000" << false << "-65536";
        QTest::newRow("in pages, raised") << "50" << false << "-65536";
        QTest::newRow("larger already, kept") << "-200000" << false << "-200000";
        QTest::newRow("a failing run") << "-2000" << true << "-65536";
    }

    void GivesTheDestinationItsCacheSizeBack()
    {
        QFETCH(QString, cacheSize);
        QFETCH(bool, failing);
        QFETCH(QString, during);
        TTransferFixture fixture(QStringLiteral("create table a(x); insert into a values(1);"
                                                "create table b(y, z); insert into b values(2, 3);"),
                                 failing ? QStringLiteral("create table b(y)") : QString());
        // The failure is the one of a missing column: b exists in the destination without z, and
        // its structure is left out of the run.
        if (failing)
            fixture.Option(QStringLiteral("b"))->SetIncludeStructure(false);
        // The cache size belongs to the connection and is not stored in the file, so it is set and
        // read on the destination connection that the run itself uses.
        fixture.Dest->Execute(QStringLiteral("pragma cache_size = ") + cacheSize);
        QString seen;
        // The abort check is used as a look into the running transfer. It reads the cache size in
        // force at that moment, keeps the latest value and lets the run go on.
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            seen = fixture.DestRows(QStringLiteral("pragma cache_size")).value(0);
            aborted = false;
        };
        QCOMPARE(fixture.Run().isEmpty(), !failing);
        QCOMPARE(seen, during);
        // The size comes back in its own unit: 50 pages must read 50 again and not a converted
        // amount in KiB.
        QCOMPARE(fixture.DestRows(QStringLiteral("pragma cache_size")), QStringList{cacheSize});
    }

    void ATableThatExistsFailsAsThatObjectsError()
    {
        // A table named a already exists with another column, so creating it again fails. With
        // ContinueOnError that costs this one object, and b is still copied.
        TTransferFixture fixture(QStringLiteral("create table a(x); insert into a values(1);"
                                                "create table b(y); insert into b values(2);"),
                                 QStringLiteral("create table a(old)"));
        fixture.Options().SetContinueOnError(true);
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.Log.last(), QStringLiteral("1 object(s) skipped after errors: a"));
        QCOMPARE(fixture.DestRows(QStringLiteral("select y from b")), QStringList{"2"});
        // The row of the skipped table must not end up in the old table of the same name.
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from a")), QStringList{"0"});
    }

    void CreatesWhatTheCloneKeeps()
    {
        TTransferFixture fixture(QStringLiteral("create table t(a, b); create index t_a on t(a);"
                                                "create index t_b on t(b); insert into t values(1, 2);"));
        // The destination side of an option is a clone that may be edited before the run, and the
        // run creates what the clone says.
        auto *clone = qobject_cast<TSQLiteTableInfo *>(fixture.Option(QStringLiteral("t"))->Dest());
        QVERIFY(clone != nullptr);
        // Deleting moves the later indexes down by one. If t_a is at 0, t_b takes its place, the
        // count drops to 1 and the loop ends. That does no harm here, since a single index has the
        // name looked for.
        for (int index = 0; index < clone->Indexes()->Count(); ++index) {
            if (QString(clone->Indexes()->Items(index)->IndexName()) == QLatin1String("t_a"))
                clone->Indexes()->Delete(index);
        }
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.DestRows(QStringLiteral("select name from sqlite_master where type = 'index'")),
                 QStringList{"t_b"});
        // The model's own description of the table must still list both indexes, which shows that
        // editing the clone does not reach back into the source.
        auto *source = qobject_cast<TSQLiteTableInfo *>(fixture.Model.UserTables()->Objects().at(0));
        QCOMPARE(source->Indexes()->Count(), 2);
    }

    void CopiesAWholeDatabase()
    {
        // Covers most kinds of schema object at once, with nulls, blobs and an amount of 0 that
        // just meets the check. Inserting three child rows fires child_ins three times, so the
        // source has three audit rows. They are all identical, and a comparison by EXCEPT cannot
        // see extra ones, which is why they are also counted at the end.
        TTransferFixture fixture(QStringLiteral(
            "create table parent(id integer primary key, name text not null unique, kind text default 'k');"
            "create table child(id integer primary key autoincrement, parent_id integer references parent(id),"
            " amount real, data blob, check (amount >= 0));"
            "create index child_big on child(amount) where amount > 10;"
            "create index parent_lower on parent(lower(name));"
            "create table audit(what text, at text);"
            "create trigger child_ins after insert on child begin insert into audit values('child', 'now'); end;"
            "create view child_view as select c.id, p.name, c.amount from child c join parent p on p.id ="
            " c.parent_id;"
            "create trigger child_view_ins instead of insert on child_view begin"
            " insert into child(parent_id, amount) values(1, new.amount); end;"
            "create virtual table fdocs using fts5(title, body);"
            "insert into parent values(1, 'one', 'a'), (2, 'two', null);"
            "insert into child(parent_id, amount, data) values(1, 5.5, x'00ff'), (2, 20, null), (null, 0, x'01');"
            "insert into fdocs values('hello', 'world'), ('second', 'text with words');"));
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(MasterEntries(*fixture.Dest), MasterEntries(*fixture.Source));
        // Two empty lists would be equal as well, so this makes sure that the comparison above had
        // something to compare.
        QVERIFY(!MasterEntries(*fixture.Dest).isEmpty());
        for (const char *table : {"parent", "child", "audit", "fdocs"})
            QVERIFY2(RowDifferences(fixture, QString::fromLatin1(table)).isEmpty(),
                     qPrintable(table + QStringLiteral(": ") +
                                RowDifferences(fixture, QString::fromLatin1(table)).join(QLatin1Char(';'))));
        // The shadow tables of the full-text table are the engine's, not copies.
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("fdocs_data")), QStringList());
        // Searching for a word proves that the full-text index was built in the destination and
        // not just its rows copied. The word occurs in the second row alone.
        QCOMPARE(fixture.DestRows(QStringLiteral("select rowid from fdocs where fdocs match 'words'")),
                 QStringList{"2"});
        // The audit rows are the source's: the trigger came after the rows.
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from audit")),
                 fixture.Rows(*fixture.Source, QStringLiteral("select count(*) from audit")));
    }

    void CopiesTheDatabasePropertiesIntoANewFile()
    {
        // Changing these two properties in a file that may already have its first page takes a
        // vacuum, so the setup runs one before it creates the table. The next check confirms that
        // the source really has the page size asked for.
        TTransferFixture fixture(QStringLiteral("pragma page_size = 8192; pragma auto_vacuum = 1; vacuum;"
                                                "create table t(a); insert into t values(1);"));
        QCOMPARE(fixture.Source->GetStringValue(QStringLiteral("pragma page_size")), QStringLiteral("8192"));
        QCOMPARE(fixture.Run(), QString());
        // SQLite fixes the page size and auto_vacuum once a database has content, so finding the
        // source's values here means they were set before the first table was created.
        QCOMPARE(fixture.Dest->GetStringValue(QStringLiteral("pragma page_size")), QStringLiteral("8192"));
        QCOMPARE(fixture.Dest->GetStringValue(QStringLiteral("pragma auto_vacuum")), QStringLiteral("1"));
        QCOMPARE(RowDifferences(fixture, QStringLiteral("t")), QStringList());
    }

    void TablesThatReferenceEachOtherCopyInFull_data()
    {
        QTest::addColumn<bool>("dropDestination");
        QTest::newRow("kept") << false;
        QTest::newRow("dropped") << true;
    }
    void TablesThatReferenceEachOtherCopyInFull()
    {
        QFETCH(bool, dropDestination);
        // Each table refers to the other, so no order of creation or copying satisfies both.
        // Foreign keys are off while the source is filled because row 1 of a points to row 2 of b,
        // which does not exist yet.
        TTransferFixture fixture(QStringLiteral("pragma foreign_keys = off;"
                                                "create table a(id integer primary key, b_id integer references b(id));"
                                                "create table b(id integer primary key, a_id integer references a(id));"
                                                "insert into a values(1, 2); insert into b values(2, 1);"));
        fixture.Options().SetDropDestination(dropDestination);
        QCOMPARE(fixture.Run(), QString());
        // The final tables must carry their references again, whichever way the run got round the
        // circle: a points to b and b points to a.
        QCOMPARE(fixture.DestRows(QStringLiteral("select \"table\" from pragma_foreign_key_list('a')")),
                 QStringList{"b"});
        QCOMPARE(fixture.DestRows(QStringLiteral("select \"table\" from pragma_foreign_key_list('b')")),
                 QStringList{"a"});
        QCOMPARE(RowDifferences(fixture, QStringLiteral("a")), QStringList());
        QCOMPARE(RowDifferences(fixture, QStringLiteral("b")), QStringList());
        // Columns only first, then each table again in full.
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("create table")).size(), 4);
        QCOMPARE(fixture.DestRows(QStringLiteral("pragma foreign_key_check")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TSQLiteToSQLiteTest)
#include "TSQLiteToSQLiteTest.moc"
