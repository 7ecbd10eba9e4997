/*
 * Checks how a SQLite database is rebuilt, into a second file or in place of the original, by
 * running the repair on small generated databases and comparing the outcome with what was put in.
 * A case builds its source from SQL, may zero or cut off pages, runs the repair through one
 * helper, and then reads the recorded log and the files. Page numbers and cell counts have to be
 * asked for before the damage, and the source's bytes kept before an in-place run, because neither
 * can be had afterwards. Handlers and stop conditions are likewise set before the run starts.
 */
#include "maintenance/TSQLiteRepair.h"

#include "RebuildTestSupport.h"
#include "support/RaisedMessage.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// SQLite's text for SQLITE_CORRUPT. It turns up both behind a log line's prefix and as the whole
// message of a raised error.
const QString Malformed = QStringLiteral("database disk image is malformed");

// One object of each kind that needs its own treatment. The trigger fills counter with a row for
// each insert into plain, so a rebuild that let it fire while copying would write those rows a
// second time. The row IDs 1, 5 and 9 in gaps show whether they were kept, and docs_log is an
// ordinary table whose name merely looks like one of the shadow tables of docs.
const QString HealthySQL =
    QStringLiteral("create table plain(id integer primary key, name text not null, amount real, data blob);"
                   "create table keyed(code text primary key, label text) without rowid;"
                   "create table counter(id integer primary key autoincrement, v text);"
                   "create table gaps(v text);"
                   "create index plain_name on plain(name);"
                   "create view plain_view as select id, name from plain where amount > 1;"
                   "create trigger plain_log after insert on plain begin insert into counter(v) values (new.name); end;"
                   "create virtual table docs using fts5(title, body);"
                   "create table docs_log(entry text);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50)"
                   " insert into plain(name, amount, data) select 'name ' || i, i * 0.5, randomblob(i) from n;"
                   "insert into plain(name, amount, data) values ('empty blob', null, x''), ('text', 1e300, 'x');"
                   "insert into keyed values ('a', 'A'), ('b', null);"
                   "insert into gaps(rowid, v) values (1, 'a'), (5, 'b'), (9, 'c');"
                   "insert into docs values ('one', 'first text'), ('two', 'second text');"
                   "insert into docs_log values ('left out');");

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending. Repair is not a slot, so it is not run
// as a test.
class TSQLiteRepairTest : public QObject
{
    Q_OBJECT

private:
    /// A repair of source into dest (or in place) with the log recorded.
    void Repair(TSQLiteRepair &repair, TRunLog &log, const QString &source, const QString &dest, bool inPlace = false)
    {
        // Set before the run so that the first lines are caught too. The log has to live until the
        // run is over.
        repair.Callback = log.Handler();
        // The empty key means an unencrypted source. With inPlace set, the callers pass an empty
        // dest and the repair picks the name of its temporary file itself.
        repair.SQLiteRepair(Driver(), source, dest, QByteArray(), inPlace);
    }

private Q_SLOTS:
    // Only gaps can tell the two rows apart: its IDs are not declared as a column, so without
    // preserving them its three records are numbered 1, 2, 3 in reading order.
    void RebuildsAHealthyDatabaseWhole_data()
    {
        QTest::addColumn<bool>("preserveRowID");
        QTest::addColumn<QString>("gapRowIDs");
        QTest::newRow("row ids kept") << true << QStringLiteral("1,5,9");
        QTest::newRow("row ids renumbered") << false << QStringLiteral("1,2,3");
    }

    // Runs the undamaged database through the whole repair and compares contents, schema,
    // full-text index and row IDs, so that a loss seen in the damaged cases can be put down to the
    // damage.
    void RebuildsAHealthyDatabaseWhole()
    {
        QFETCH(bool, preserveRowID);
        QFETCH(QString, gapRowIDs);
        const TRebuildFiles files(HealthySQL);
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        TSQLiteRepair repair;
        repair.SetPreserveRowID(preserveRowID);
        TRunLog log;
        Repair(repair, log, source, dest);

        QCOMPARE(log.Lines.last(), QStringLiteral("Repair successful!"));
        // The listed lines must come in this order, but others may stand between them, such as
        // those of the tables after plain. The 52 records are the 50 generated ones and the two
        // written out by hand.
        VerifyInOrder(log.Lines,
                      {QStringLiteral("Creating database ") + dest, QStringLiteral("Opening transaction"),
                       QStringLiteral("Virtual tables: docs"), QStringLiteral("Copying table plain"),
                       QStringLiteral("Records copied: 52, skipped: 0"), QStringLiteral("Closing transaction")});
        // This list is exact: the shadow tables of docs must not be copied as tables, since
        // filling docs through its own inserts already fills them, and docs_log is taken for one
        // of them.
        QCOMPARE(log.Starting(QStringLiteral("Copying table ")),
                 QStringList({QStringLiteral("Copying table plain"), QStringLiteral("Copying table keyed"),
                              QStringLiteral("Copying table counter"), QStringLiteral("Copying table gaps"),
                              QStringLiteral("Copying table docs")}));
        for (const QString &table : {QStringLiteral("plain"), QStringLiteral("keyed"), QStringLiteral("counter"),
                                     QStringLiteral("gaps"), QStringLiteral("docs")})
            QVERIFY2(TableDifference(dest, source, table) == 0, qPrintable(table));
        // Compares storage classes and lengths, because values can change kind in a copy without
        // looking very different. The empty blob must stay a blob of length 0 and not turn into
        // null, and 'x' must stay text although its column is declared blob.
        QCOMPARE(Difference(dest, source, QStringLiteral("select typeof(data), length(data) from main.plain"),
                            QStringLiteral("select typeof(data), length(data) from src.plain")),
                 0);
        // Every object but docs_log, which goes with docs' shadow tables.
        QCOMPARE(Difference(dest, source, QStringLiteral("select type, name, tbl_name, sql from main.sqlite_master"),
                            QStringLiteral("select type, name, tbl_name, sql from src.sqlite_master "
                                           "where name <> 'docs_log'")),
                 0);
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from sqlite_master where name = 'docs_log'")),
                 QStringLiteral("0"));
        // A search goes through the full-text index and not just the stored rows. Only the body
        // 'second text' holds the word, hence one hit.
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from docs where docs match 'second'")),
                 QStringLiteral("1"));
        QCOMPARE(Value(dest, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        // The inner select fixes the order, since group_concat promises none by itself.
        QCOMPARE(Value(dest, QStringLiteral("select group_concat(rowid) from (select rowid from gaps order by 1)")),
                 gapRowIDs);
        QCOMPARE(repair.SkippedRecords(), 0);
        QCOMPARE(repair.FailedObjects(), 0);
    }

    void LeavesGeneratedColumnsToTheDestination_data()
    {
        QTest::addColumn<bool>("preserveRowID");
        QTest::newRow("row ids kept") << true;
        QTest::newRow("row ids renumbered") << false;
    }

    // SQLite refuses an insert that names a generated column, so the copy may write only a and z
    // and must leave twice and next to be computed. For a = 5 they come out as 10 and 6. As z
    // stands behind both of them, a copy that lost track of the column positions would also show
    // in z.
    void LeavesGeneratedColumnsToTheDestination()
    {
        QFETCH(bool, preserveRowID);
        const TRebuildFiles files(
            QStringLiteral("create table g(a integer, twice integer generated always as (a * 2) stored,"
                           " next generated always as (a + 1) virtual, z text);"
                           "insert into g(a, z) values (1, 'x'), (5, 'y');"));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        TSQLiteRepair repair;
        repair.SetPreserveRowID(preserveRowID);
        TRunLog log;
        Repair(repair, log, source, dest);
        QCOMPARE(log.Lines.last(), QStringLiteral("Repair successful!"));
        // The columns are named so that the computed values are compared along with the copied
        // ones.
        QCOMPARE(TableDifference(dest, source, QStringLiteral("g"), QStringLiteral("a, twice, next, z")), 0);
    }

    // Follows the batch size through one bad record: it shrinks until the record stands alone,
    // steps over it, and grows back.
    void SkipsOneUnreadableRowAndShrinksItsBatches()
    {
        // Only record 1500 gets a blob, one too large for its leaf page. The damage to its
        // overflow pages therefore leaves the leaf and the neighbouring records readable.
        const TRebuildFiles files(QStringLiteral("create table t(id integer primary key, v text, b blob);") +
                                  NumberRows(QStringLiteral("t"), 3000, QStringLiteral("i, 'row ' || i, null")) +
                                  QStringLiteral("update t set b = randomblob(12000) where id = 1500;"));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        const QList<int> overflow = ObjectPagesOfType(source, QStringLiteral("t"), QStringLiteral("overflow"));
        // A zeroed overflow page gives 0 as the number of the next page, so the chain ends before
        // all 12000 bytes are found and SQLite reports corruption. If the blob had a single
        // overflow page, zeroing it would only change the content and raise no error, so at least
        // two are needed.
        QVERIFY(overflow.size() >= 2);
        QCOMPARE(ZeroPage(source, overflow.first()), QString());

        TSQLiteRepair repair;
        QList<QPair<qint64, int>> reads;
        // Notes the offset and size of each read as it is made, which is the only view of the
        // batches, as the log does not show them.
        repair.OnBatchRead = [&reads](qint64 offset, int size) { reads.append({offset, size}); };
        TRunLog log;
        Repair(repair, log, source, dest);

        // The offset counts the records already passed, so 1499 points at record 1500. The first
        // read delivers 1499 records and then fails, and the size drops to 1024 and on by quarters
        // to 1, where the record is given up. Five single reads follow, then the size grows
        // fourfold each time: 1505 + 4 = 1509, 1509 + 16 = 1525, and so on to 2869. The last read
        // asks for 4096 and finds the remaining 131.
        const QList<QPair<qint64, int>> expected = {{0, 4096},   {1499, 1024}, {1499, 256}, {1499, 64}, {1499, 16},
                                                    {1499, 4},   {1499, 1},    {1500, 1},   {1501, 1},  {1502, 1},
                                                    {1503, 1},   {1504, 1},    {1505, 4},   {1509, 16}, {1525, 64},
                                                    {1589, 256}, {1845, 1024}, {2869, 4096}};
        QCOMPARE(reads, expected);
        // The failed larger batches must leave no trace here; only the read of a single record may
        // report a skip.
        QCOMPARE(log.Starting(QStringLiteral("Skipped record ")),
                 QStringList(QStringLiteral("Skipped record 1500: ") + Malformed));
        VerifyInOrder(log.Lines, {QStringLiteral("Records copied: 2999, skipped: 1"),
                                  QStringLiteral("Repair finished with problems: 1 record(s) skipped, "
                                                 "0 object(s) not copied.")});
        QCOMPARE(Difference(dest, source, QStringLiteral("select id, v from main.t"),
                            QStringLiteral("select id, v from src.t where id <> 1500")),
                 0);
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from t")), QStringLiteral("2999"));
        QCOMPARE(Value(dest, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }

    // Losing a leaf page differs from losing one record's overflow: the records on it and behind
    // it are not recovered, so the table ends there and counts as not copied, while the tables
    // around it must come through whole.
    void EndsATableAtAZeroedLeafPageAndCountsItNotCopied()
    {
        const TRebuildFiles files(
            QStringLiteral("create table first(i, v); create table big(v); create table last(i, v);") +
            NumberRows(QStringLiteral("first"), 200, QStringLiteral("i, 'first ' || i")) +
            NumberRows(QStringLiteral("big"), 6000, QStringLiteral("printf('big row %08d', i)")) +
            NumberRows(QStringLiteral("last"), 200, QStringLiteral("i, 'last ' || i")));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        // Taken while the file is still sound. A leaf from the middle leaves records both before
        // and behind the damage.
        const QList<int> leaves = ObjectPagesOfType(source, QStringLiteral("big"), QStringLiteral("leaf"));
        QVERIFY(leaves.size() > 10);
        const int damaged = leaves.at(leaves.size() / 2);
        // In dbstat the path of a page sorts in tree order, so the cells of the leaves with a
        // smaller path are the records ahead of the damaged leaf. If these came to 3000, the log
        // would have to show record 3001 as skipped and 3000 as copied.
        const int before = Value(source, QStringLiteral("select sum(ncell) from dbstat where name = 'big' and "
                                                        "pagetype = 'leaf' and path < (select path from dbstat "
                                                        "where name = 'big' and pageno = %1)")
                                             .arg(damaged))
                               .toInt();
        QVERIFY(before > 0);
        QCOMPARE(ZeroPage(source, damaged), QString());

        TSQLiteRepair repair;
        TRunLog log;
        Repair(repair, log, source, dest);

        // The rest of the table adds only one to the skipped records, whatever number it held,
        // because reading stops at the first record it cannot get. What tells the user that more
        // is gone is the line saying that big could not be copied.
        VerifyInOrder(log.Lines,
                      {QStringLiteral("Copying table big"),
                       QStringLiteral("Skipped record %1: ").arg(before + 1) + Malformed,
                       QStringLiteral("Records copied: %1, skipped: 1").arg(before),
                       QStringLiteral("Could not copy big: ") + Malformed, QStringLiteral("Copying table last"),
                       QStringLiteral("Repair finished with problems: 1 record(s) skipped, 1 object(s) not copied.")});
        QCOMPARE(log.Starting(QStringLiteral("Skipped record ")).size(), 1);
        QCOMPARE(Difference(dest, source, QStringLiteral("select v from main.big"),
                            // The limit stops the scan before it reaches the damaged page.
                            QStringLiteral("select v from (select v from src.big limit %1)").arg(before)),
                 0);
        QCOMPARE(TableDifference(dest, source, QStringLiteral("first")), 0);
        QCOMPARE(TableDifference(dest, source, QStringLiteral("last")), 0);
        // The table counts as failed although its first records are in the destination, so the two
        // counters are not alternatives.
        QCOMPARE(repair.SkippedRecords(), 1);
        QCOMPARE(repair.FailedObjects(), 1);
    }

    // Cuts off the second half of the pages. The rows of early are written first and lie at the
    // front, so they must all survive, while late loses part of its own.
    void ReadsAFileCutShort()
    {
        const TRebuildFiles files(
            QStringLiteral("create table early(i, v); create table late(i, v);") +
            NumberRows(QStringLiteral("early"), 300, QStringLiteral("i, 'early ' || i")) +
            NumberRows(QStringLiteral("late"), 8000, QStringLiteral("i, printf('late %020d', i)")));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        // The page count has to be read before the cut, as the shortened file no longer matches
        // its header.
        const int pages = Value(source, QStringLiteral("pragma page_count")).toInt();
        QCOMPARE(TruncateToPages(source, pages / 2), QString());

        TSQLiteRepair repair;
        TRunLog log;
        Repair(repair, log, source, dest);

        QVERIFY2(log.Lines.last().startsWith(QStringLiteral("Repair finished with problems: ")),
                 qPrintable(log.Lines.last()));
        // Both tables must be there even though one is incomplete, because their definitions lie
        // in the part that was kept.
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from sqlite_master")), QStringLiteral("2"));
        // The cut file no longer attaches; the rows are checked against what was written.
        QCOMPARE(Value(dest, QStringLiteral("select count(distinct i) from early where v = 'early ' || i")),
                 QStringLiteral("300"));
        const int late = Value(dest, QStringLiteral("select count(*) from late")).toInt();
        // How many rows survive depends on how the pages are laid out, so only a range is asked
        // for: clearly some, but not all 8000.
        QVERIFY2(late > 1000 && late < 8000, qPrintable(log.Lines.join(u'\n')));
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from late where v <> printf('late %020d', i)")),
                 QStringLiteral("0"));
    }

    // Opening a SQLite file can create it when it is missing. The repair must fail instead and
    // leave neither an empty source nor a destination behind, and the empty log shows that it
    // stopped before announcing the new database.
    void RaisesForAMissingSourceAndCreatesNothing()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("missing.db"));
        const QString dest = dir.filePath(QStringLiteral("y.db"));
        TSQLiteRepair repair;
        TRunLog log;
        const QString message = RaisedMessage([&] { Repair(repair, log, source, dest); });
        QCOMPARE(message, QStringLiteral("unable to open database file"));
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(!QFileInfo::exists(dest));
        QVERIFY(log.Lines.isEmpty());
    }

    // When the list of tables itself cannot be read there is nothing to rebuild from, so the run
    // ends with a raised error and not with a count of skipped records. In place, this must happen
    // before any file is renamed.
    void RaisesForAnUnreadableSchemaAndMovesNothing()
    {
        // One transaction around the 300 statements saves a commit for each table.
        QString sql = QStringLiteral("begin;");
        for (int i = 1; i <= 300; ++i)
            sql += QStringLiteral("create table table_with_a_long_name_%1(a, b, c);").arg(i);
        const TRebuildFiles files(sql + QStringLiteral("commit;"));
        const QList<int> leaves =
            ObjectPagesOfType(files.Source, QStringLiteral("sqlite_schema"), QStringLiteral("leaf"));
        // With several leaves the root of the schema table, page 1, is an interior page. The leaf
        // zeroed below is then another page, and the file header stays intact, so the file still
        // opens and fails only when its schema is read.
        QVERIFY(leaves.size() > 2);
        QCOMPARE(ZeroPage(files.Source, leaves.at(1)), QString());
        // Taken after the damage, so that the comparison at the end shows whether the repair
        // itself wrote to the source.
        const QByteArray damaged = FileBytes(files.Source);

        TSQLiteRepair repair;
        TRunLog log;
        const QString message = RaisedMessage([&] { Repair(repair, log, files.Source, QString(), true); });
        QCOMPARE(message, Malformed);
        // The destination was made and its transaction committed before the schema failed to read.
        QCOMPARE(log.Lines,
                 QStringList({QStringLiteral("Creating database ") + files.Source + QStringLiteral(".repaired"),
                              QStringLiteral("Opening transaction"), QStringLiteral("Closing transaction")}));
        QCOMPARE(FileBytes(files.Source), damaged);
        QVERIFY(!QFileInfo::exists(files.Source + QStringLiteral(".bak")));
    }

    // Here the source reads well and the destination objects. The refused record is skipped under
    // its position and the one after it must still arrive.
    void SkipsARowTheDestinationRefuses()
    {
        // Switching the check off for this connection lets -5 into the source as record 11,
        // followed by the value 11 as record 12. The setting is not stored in the file, so the
        // check holds in the destination: 12 records read, 11 copied, 1 skipped.
        const TRebuildFiles files(QStringLiteral("create table c(v integer check (v > 0));") +
                                  NumberRows(QStringLiteral("c"), 10, QStringLiteral("i")) +
                                  QStringLiteral("pragma ignore_check_constraints = 1; insert into c values (-5);"
                                                 "insert into c values (11);"));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        TSQLiteRepair repair;
        TRunLog log;
        Repair(repair, log, source, dest);
        QCOMPARE(log.Starting(QStringLiteral("Skipped record ")),
                 QStringList(QStringLiteral("Skipped record 11: CHECK constraint failed: v > 0")));
        VerifyInOrder(log.Lines, {QStringLiteral("Records copied: 11, skipped: 1"),
                                  QStringLiteral("Repair finished with problems: 1 record(s) skipped, "
                                                 "0 object(s) not copied.")});
        QCOMPARE(Difference(dest, source, QStringLiteral("select v from main.c"),
                            QStringLiteral("select v from src.c where v > 0")),
                 0);
    }

    // Follows the complete swap: the original gives up its name, the rebuilt file takes it, and
    // the original is deleted last, so that until then there is a file to go back to.
    void ReplacesAHealthyFileInPlace()
    {
        const TRebuildFiles files(HealthySQL);
        const QString &source = files.Source;
        const QString copy = files.Dir.filePath(QStringLiteral("copy.db"));
        // The source is replaced by the repair, so the comparison needs a copy made beforehand.
        QVERIFY(QFile::copy(source, copy));
        // Occupies the name the repair would choose first. It has to move on to .repaired_1 and
        // leave this file as it is.
        QFile taken(source + QStringLiteral(".repaired"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("someone else's");
        taken.close();

        TSQLiteRepair repair;
        TRunLog log;
        QStringList events;
        // The last log line at the time of the call tells when the event fired. A failed QCOMPARE
        // leaves only the lambda, but the entry is then missing and the comparison of events below
        // fails too.
        repair.BeforeRepair = [&](TSQLiteRepair *sender) {
            QCOMPARE(sender, &repair);
            events.append(QStringLiteral("before after ") + log.Lines.last());
        };
        repair.AfterRepair = [&](TSQLiteRepair *sender) {
            QCOMPARE(sender, &repair);
            events.append(QStringLiteral("after after ") + log.Lines.last());
        };
        Repair(repair, log, source, QString(), true);

        const QString temporary = source + QStringLiteral(".repaired_1");
        VerifyInOrder(log.Lines,
                      {QStringLiteral("Creating database ") + temporary, QStringLiteral("Closing source database"),
                       QStringLiteral("Renaming source database \"x.db\" to \"x.db.bak\""),
                       QStringLiteral("Renaming temporary database \"x.db.repaired_1\" to \"x.db\""),
                       QStringLiteral("Deleting old database \"x.db.bak\""), QStringLiteral("Repair successful!")});
        QCOMPARE(log.Lines.last(), QStringLiteral("Repair successful!"));
        // BeforeRepair comes once the source is closed and before the first rename, so a handler
        // can still act on the file under its old name. AfterRepair comes when the swap is over,
        // ahead of the closing result line.
        QCOMPARE(events, QStringList({QStringLiteral("before after Closing source database"),
                                      QStringLiteral("after after Deleting old database \"x.db.bak\"")}));
        QVERIFY(!QFileInfo::exists(temporary));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral(".bak")));
        QCOMPARE(FileBytes(source + QStringLiteral(".repaired")), QByteArray("someone else's"));
        QCOMPARE(TableDifference(source, copy, QStringLiteral("plain")), 0);
        QCOMPARE(Value(source, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }

    // Once a record has been skipped, the original may hold data that the new file lacks. The swap
    // still takes place, but the original stays as x.db.bak, byte for byte, and is not deleted.
    void KeepsTheOriginalInPlaceWhenRowsAreMissing()
    {
        const TRebuildFiles files(QStringLiteral("create table c(v integer check (v > 0)); insert into c values (1);"
                                                 "pragma ignore_check_constraints = 1; insert into c values (-5);"));
        const QString &source = files.Source;
        const QByteArray original = FileBytes(source);
        TSQLiteRepair repair;
        TRunLog log;
        int afterCount = 0;
        repair.AfterRepair = [&](TSQLiteRepair *) { ++afterCount; };
        Repair(repair, log, source, QString(), true);

        VerifyInOrder(log.Lines, {QStringLiteral("Renaming temporary database \"x.db.repaired\" to \"x.db\""),
                                  QStringLiteral("The original database has been kept as \"x.db.bak\""),
                                  QStringLiteral("Repair finished with problems: 1 record(s) skipped, "
                                                 "0 object(s) not copied.")});
        QVERIFY(log.Starting(QStringLiteral("Deleting old database")).isEmpty());
        QCOMPARE(FileBytes(source + QStringLiteral(".bak")), original);
        QCOMPARE(Value(source, QStringLiteral("select group_concat(v) from c")), QStringLiteral("1"));
        // AfterRepair fires for a swap with losses too, not only for a successful one.
        QCOMPARE(afterCount, 1);
    }

    // Stops the run in the middle of a table. What was copied so far is committed and kept in the
    // temporary file, and neither the swap nor its events may take place.
    void LeavesTheSourceAloneWhenStoppedInPlace()
    {
        const TRebuildFiles files(QStringLiteral("create table t(v);") +
                                  NumberRows(QStringLiteral("t"), 5000, QStringLiteral("i")));
        const QString &source = files.Source;
        const QByteArray original = FileBytes(source);
        TSQLiteRepair repair;
        TRunLog log;
        int copiedLines = 0;
        // The count goes up only for lines that pass the first test, as && skips the increment
        // otherwise. The third such line is the one for 3000 records, so the run stops there and
        // not at 4000.
        log.StopWhen = [&copiedLines](const QString &text) {
            return text.startsWith(QStringLiteral("\bCopied ")) && ++copiedLines == 3;
        };
        int events = 0;
        repair.BeforeRepair = [&](TSQLiteRepair *) { ++events; };
        repair.AfterRepair = [&](TSQLiteRepair *) { ++events; };
        Repair(repair, log, source, QString(), true);

        const QString temporary = source + QStringLiteral(".repaired");
        QCOMPARE(log.Lines.mid(log.Lines.size() - 2),
                 QStringList({QStringLiteral("Repair aborted!"),
                              QStringLiteral("The repaired database has been saved to ") + temporary}));
        VerifyInOrder(log.Lines,
                      {QStringLiteral("\bCopied 3000 records."), QStringLiteral("Records copied: 3000, skipped: 0"),
                       QStringLiteral("Closing transaction")});
        QVERIFY(log.Starting(QStringLiteral("\bCopied 4000")).isEmpty());
        QCOMPARE(FileBytes(source), original);
        QCOMPARE(events, 0);
        // The stop does not roll back: the 3000 records reported before it can be read from the
        // saved file.
        QCOMPARE(Value(temporary, QStringLiteral("select count(*) from t")), QStringLiteral("3000"));
        QVERIFY(repair.Aborted());
    }

    // SQLite finds these files by the database's name plus the ending, so one left behind after a
    // swap would be taken to belong to the new database.
    void RefusesTheSwapBesideAJournal_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("write-ahead log") << QStringLiteral("-wal");
        QTest::newRow("rollback journal") << QStringLiteral("-journal");
    }

    void RefusesTheSwapBesideAJournal()
    {
        QFETCH(QString, journal);
        const TRebuildFiles files(QStringLiteral("create table t(v); insert into t values (1);"));
        const QString &source = files.Source;
        const QByteArray original = FileBytes(source);
        // An empty file is enough, which means that its presence decides and not its content.
        CreateEmptyFile(source + journal);

        TSQLiteRepair repair;
        TRunLog log;
        int afterCount = 0;
        repair.AfterRepair = [&](TSQLiteRepair *) { ++afterCount; };
        Repair(repair, log, source, QString(), true);

        const QString temporary = source + QStringLiteral(".repaired");
        // The refusal comes after the rebuild, so the finished copy is kept under its temporary
        // name for the user to put in place.
        QCOMPARE(log.Lines.mid(log.Lines.size() - 4), SwapRefusedLines(temporary, QStringLiteral("repaired")));
        QCOMPARE(FileBytes(source), original);
        QCOMPARE(Value(temporary, QStringLiteral("select count(*) from t")), QStringLiteral("1"));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral(".bak")));
        // In contrast to a stopped run, a refused swap still ends with AfterRepair.
        QCOMPARE(afterCount, 1);
    }

    // The counter outlives the rows it numbered: IDs 1 to 10 were given out and 8 to 10 deleted.
    // The next insert must get 11; a counter rebuilt from the remaining rows would give 8 and so
    // use a deleted ID again.
    void CarriesTheAutoincrementCounterOver()
    {
        const TRebuildFiles files(QStringLiteral("create table a(id integer primary key autoincrement, v);") +
                                  NumberRows(QStringLiteral("a"), 10, QStringLiteral("null, i")) +
                                  QStringLiteral("delete from a where id > 7;"));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        TSQLiteRepair repair;
        TRunLog log;
        Repair(repair, log, source, dest);
        auto db = OpenDatabase(dest);
        db->Execute(QStringLiteral("insert into a(v) values ('new')"));
        QCOMPARE(db->GetStringValue(QStringLiteral("select max(id) from a")), QStringLiteral("11"));
    }

    // These two values live in the file header and not in a table, so copying schema and rows does
    // not bring them along. Both are 0 in a new database, which is why the source sets them to
    // something else.
    void CarriesTheHeaderValuesOver()
    {
        const TRebuildFiles files(
            QStringLiteral("create table t(v); pragma user_version = 7; pragma application_id = 4660;"));
        const QString &source = files.Source;
        const QString &dest = files.Dest;
        TSQLiteRepair repair;
        TRunLog log;
        Repair(repair, log, source, dest);
        QCOMPARE(Value(dest, QStringLiteral("pragma user_version")), QStringLiteral("7"));
        QCOMPARE(Value(dest, QStringLiteral("pragma application_id")), QStringLiteral("4660"));
    }

    // The row counts lie around the thousand step. 999 records give no intermediate line and a
    // single progress call at the end, 2500 give a last call for the remainder, and 3000 must not
    // report the last thousand twice.
    void ReportsCopiedRowsEveryThousand_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("copiedLines");
        QTest::addColumn<QList<qint64>>("progress");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("999") << 999 << QStringList() << QList<qint64>{999}
                             << QStringList{QStringLiteral("Copying table t"),
                                            QStringLiteral("Records copied: 999, skipped: 0")};
        QTest::newRow("2500") << 2500
                              << QStringList{QStringLiteral("\bCopied 1000 records."),
                                             QStringLiteral("\bCopied 2000 records.")}
                              << QList<qint64>{1000, 2000, 2500}
                              << QStringList{QStringLiteral("Copying table t"), QStringLiteral("Copied 2000 records."),
                                             QStringLiteral("Records copied: 2500, skipped: 0")};
        QTest::newRow("3000") << 3000
                              << QStringList{QStringLiteral("\bCopied 1000 records."),
                                             QStringLiteral("\bCopied 2000 records."),
                                             QStringLiteral("\bCopied 3000 records.")}
                              << QList<qint64>{1000, 2000, 3000}
                              << QStringList{QStringLiteral("Copying table t"), QStringLiteral("Copied 3000 records."),
                                             QStringLiteral("Records copied: 3000, skipped: 0")};
    }

    void ReportsCopiedRowsEveryThousand()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, copiedLines);
        QFETCH(QList<qint64>, progress);
        QFETCH(QStringList, shown);
        const TRebuildFiles files(QStringLiteral("create table t(v);") +
                                  NumberRows(QStringLiteral("t"), rows, QStringLiteral("i")));
        const QString &source = files.Source;
        TSQLiteRepair repair;
        QList<qint64> positions;
        // Progress and log are recorded apart because the final position has no log line starting
        // with \bCopied when it falls between two thousands.
        repair.OnProgress = [&positions](qint64 position) { positions.append(position); };
        TRunLog log;
        Repair(repair, log, source, files.Dest);
        QCOMPARE(log.Starting(QStringLiteral("\bCopied ")), copiedLines);
        QCOMPARE(positions, progress);
        // Shown holds the log as the user sees it, where a line starting with \b takes the place
        // of the one before. Of the lines for 1000 and 2000 only the later remains, so the slice
        // from the table's heading on can be compared exactly.
        const qsizetype at = log.Shown.indexOf(QStringLiteral("Copying table t"));
        QVERIFY(at >= 0);
        QCOMPARE(log.Shown.mid(at, shown.size()), shown);
    }

    void CountsRecordsOnlyForATotalHandler_data()
    {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<bool>("stopWhileCounting");
        QTest::newRow("no handler") << false << false;
        QTest::newRow("counted") << true << false;
        QTest::newRow("stopped while counting") << true << true;
    }

    // Counting reads the tables an extra time, so it is done only when somebody asks for the
    // total, and before the first table is copied.
    void CountsRecordsOnlyForATotalHandler()
    {
        QFETCH(bool, withHandler);
        QFETCH(bool, stopWhileCounting);
        const TRebuildFiles files(
            QStringLiteral("create table a(v); create table b(v); create virtual table f using fts5(x);") +
            NumberRows(QStringLiteral("a"), 10, QStringLiteral("i")) +
            NumberRows(QStringLiteral("b"), 20, QStringLiteral("i")) + QStringLiteral("insert into f values ('one');"));
        const QString &source = files.Source;
        TSQLiteRepair repair;
        QList<qint64> totals;
        if (withHandler)
            repair.OnTotal = [&totals](qint64 records) { totals.append(records); };
        TRunLog log;
        // Stops at the first count, after table a and its 10 records.
        if (stopWhileCounting)
            log.StopWhen = [](const QString &text) { return text.startsWith(QStringLiteral("\bCounting records: ")); };
        Repair(repair, log, source, files.Dest);

        // Without a handler there must be no sign of counting at all, neither the heading nor a
        // running count.
        if (!withHandler) {
            QVERIFY(log.Starting(QStringLiteral("Counting")).isEmpty());
            QVERIFY(log.Starting(QStringLiteral("\bCounting")).isEmpty());
            QVERIFY(totals.isEmpty());
            return;
        }
        if (stopWhileCounting) {
            QCOMPARE(log.Starting(QStringLiteral("\bCounting records: ")),
                     QStringList(QStringLiteral("\bCounting records: 10")));
            // A partial sum must not be passed off as the total, so the handler is not called
            // after a stop.
            QVERIFY(totals.isEmpty());
            QCOMPARE(log.Lines.last(), QStringLiteral("Repair aborted!"));
            return;
        }
        // The count runs on across the tables: 10, then 10 + 20 = 30, then 31 with the one record
        // of f, whose shadow tables are left out. The line with a single blank gives the first
        // count something to replace, so that the heading above it stays.
        VerifyInOrder(log.Lines, {QStringLiteral("Counting records"), QStringLiteral(" "),
                                  QStringLiteral("\bCounting records: 10"), QStringLiteral("\bCounting records: 30"),
                                  QStringLiteral("\bCounting records: 31"), QStringLiteral("Copying table a")});
        // The handler gets the finished sum once, not each running count.
        QCOMPARE(totals, QList<qint64>{31});
        QVERIFY(log.Shown.contains(QStringLiteral("Counting records: 31")));
        QVERIFY(!log.Shown.contains(QStringLiteral("Counting records: 10")));
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The moc file has to
// be included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TSQLiteRepairTest)
#include "TSQLiteRepairTest.moc"
