// Full values read in pieces through blob I/O: the same bytes as one select, progress and stop,
// the rows that take the select, and engine errors of a row gone meanwhile.
#include "datasets/TSQLiteBlobReader.h"

#include "SQLDataSetTestSupport.h"
#include "datasets/TSQLiteResultLoader.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/ESQLiteException.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Reads large column values through a dataset and through the reader itself, and checks bytes,
// progress and errors. A dataset first loads such a value short, and RequestFullData then
// completes it. Two witnesses tell which way was taken: a piecewise read reports progress and
// prepares no select of the column alone, while the fallback prepares that select and reports no
// progress. Test data is mostly random or has marked ends, so that a lost or misplaced piece shows
// in the comparison.
constexpr int ThreeMiB = 3 << 20;

/// Every call's figures, and a stop after a given call.
struct TProgressLog
{
    // The returned function holds a pointer to this log, so the log must stay in place and outlive
    // the read it is passed to.
    TFullDataProgress Callback()
    {
        return [this](qint64 done, qint64 total, bool &continueReading) {
            Done.append(done);
            Total = total;
            // With StopAfter at 1 the first call already makes the size 1 and ends the read. At 0
            // the flag is left untouched and the read runs to its end.
            if (StopAfter > 0 && Done.size() >= StopAfter)
                continueReading = false;
        };
    }

    // Running totals, not piece sizes: the last entry of a complete read equals the size of the
    // value.
    QList<qint64> Done;
    qint64 Total = 0;
    int StopAfter = 0;
};

/// The value of column in the only row of table as one select reads it (nothing deferred).
QVariant OneStepValue(TDLSQLiteDatabase &db, const QString &sql, const QString &column)
{
    const int previous = MaxBlobSize();
    // The limit is shared by datasets opened afterwards. It is raised so that this one loads the
    // value whole, which gives an expected result that owes nothing to the piecewise read.
    SetMaxBlobSize(std::numeric_limits<int>::max());
    auto ds = OpenDataSet(db, sql);
    // Put back right after the rows are loaded. Otherwise the dataset under test would load its
    // value whole too and there would be nothing left to request.
    SetMaxBlobSize(previous);
    TField *field = ds->FieldByName(column);
    // Bytes for a blob and a string for a text, the same choice as in FieldValue, so that the two
    // variants compare like with like.
    return field->IsBlob() && field->DataType() == TFieldType::ftBlob ? QVariant(field->AsBytes())
                                                                      : QVariant(field->AsString());
}

QVariant FieldValue(TField *field)
{
    return field->DataType() == TFieldType::ftBlob ? QVariant(field->AsBytes()) : QVariant(field->AsString());
}

/// The statements db prepares while it lives.
struct TStatementLog
{
    explicit TStatementLog(TDLSQLiteDatabase &db) : FDb(db)
    {
        // The hook points to this object and takes the place of any handler set before. Statements
        // prepared before the log was made are not in it, so tests create it just before the
        // request they watch.
        db.BeforePrepare = [this](TDLSQLiteDatabase *, const QString &sql) { Statements.append(sql); };
    }
    // Without this the database would call into a destroyed log at its next prepare.
    ~TStatementLog() { FDb.BeforePrepare = nullptr; }
    // A copy would not be the object the hook writes to, and its destructor would still remove the
    // hook from the original.
    TStatementLog(const TStatementLog &) = delete;
    TStatementLog &operator=(const TStatementLog &) = delete;

    // Matches only a statement that starts by selecting this single bracketed column, which is the
    // form of the fallback select. A select of several columns or one that looks up a row id does
    // not count.
    bool SelectedColumn(const QString &column) const
    {
        for (const QString &sql : Statements) {
            if (sql.startsWith(QStringLiteral("select [%1] from").arg(column)))
                return true;
        }
        return false;
    }

    QStringList Statements;

private:
    // The destructor writes to the database, so the database has to outlive the log.
    TDLSQLiteDatabase &FDb;
};

} // namespace

class TSQLiteBlobReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void BothLibrariesOfferBlobIO_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("sqlite") << "libsqlite3.so.0";
        QTest::newRow("sqlcipher") << "libsqlcipher.so.0";
    }
    void BothLibrariesOfferBlobIO()
    {
        QFETCH(QString, library);
        // The connection is opened through the named library, so each row asks about a different
        // engine.
        auto db = OpenMemoryDatabase(QString(), Driver(library));
        QVERIFY(TSQLiteBlobReader::Available(*db));
    }

    void PiecesEqualTheOneStepRead_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("storedBytes");
        QTest::newRow("blob") << "UTF-8"
                              << "data" << qint64(ThreeMiB);
        // The two bytes of é, then 3145728 hex digits of one byte each, then the three bytes of €:
        // 3145733 bytes.
        QTest::newRow("utf-8 text") << "UTF-8"
                                    << "body" << qint64(ThreeMiB + 2 + 3);
        // In UTF-16 each of the 3145730 characters takes two bytes, which gives 6291460. The total
        // reported is the size as stored, so it depends on the encoding of the database.
        QTest::newRow("utf-16le text") << "UTF-16le"
                                       << "body" << qint64(2 * (ThreeMiB + 2));
        QTest::newRow("utf-16be text") << "UTF-16be"
                                       << "body" << qint64(2 * (ThreeMiB + 2));
    }
    void PiecesEqualTheOneStepRead()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, column);
        QFETCH(qint64, storedBytes);
        // The text starts and ends with characters of two and three UTF-8 bytes, so that the
        // pieces cut through characters.
        TTestDatabaseFile file(QStringLiteral("pragma encoding = '%1';"
                                              "create table t(id integer primary key, body text, data blob);"
                                              "insert into t values (1, 'é' || hex(randomblob(%2)) || '€', "
                                              "randomblob(%3));")
                                   .arg(encoding)
                                   .arg(ThreeMiB / 2)
                                   .arg(ThreeMiB));
        // Read before the statement log exists, so that this select of the expected value cannot
        // be mistaken for one made by the request.
        const QVariant expected = OneStepValue(*file.Database, QStringLiteral("select id, body, data from t"), column);
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select id, body, data from t"));
        TField *field = ds->FieldByName(column);
        // Shows that the value really was loaded short. With a whole value the request would have
        // nothing to read and the checks on progress would say nothing about pieces.
        QVERIFY(!ds->HasFullData(field));
        TProgressLog progress;
        TStatementLog log(*file.Database);
        QVERIFY(ds->RequestFullData(field, progress.Callback()));
        QVERIFY(!log.SelectedColumn(column));
        QCOMPARE(progress.Total, storedBytes);
        // The division rounds up because a short last piece is reported as well: one byte more
        // than a piece gives two calls.
        QCOMPARE(progress.Done.size(),
                 int((storedBytes + TSQLiteBlobReader::PieceSize - 1) / TSQLiteBlobReader::PieceSize));
        QCOMPARE(progress.Done.first(), qint64(TSQLiteBlobReader::PieceSize));
        // The last call reports the full size and not the size rounded up to whole pieces.
        QCOMPARE(progress.Done.last(), storedBytes);
        QVERIFY(ds->HasFullData(field));
        QCOMPARE(FieldValue(field), expected);
        // The random hex digits lie between two known characters, so a wrong decoding at either
        // end shows here even if both ways of reading shared it.
        if (column == QLatin1String("body")) {
            QVERIFY(field->AsString().startsWith(QStringLiteral("é")));
            QVERIFY(field->AsString().endsWith(QStringLiteral("€")));
        }
    }

    // Values of more than one piece are read while a pool thread faults the new buffer's pages
    // in ahead of the reads; the bytes must be the engine's whatever the two threads' order.
    void EveryPieceSizeReadsTheEnginesBytes_data()
    {
        QTest::addColumn<int>("bytes");
        // The boundary at which a value still fits into a single read, followed by the smallest
        // value that needs a second one.
        QTest::newRow("one piece") << TSQLiteBlobReader::PieceSize;
        QTest::newRow("one piece and a byte") << TSQLiteBlobReader::PieceSize + 1;
        QTest::newRow("three pieces and a few bytes") << ThreeMiB + 5;
        // 25165824 + 4097 bytes: with pages of 4096 bytes the last page holds a single byte, so a
        // mistake in the rounding at the end of the buffer would show.
        QTest::newRow("24 MiB and a page and a byte") << (24 << 20) + 4097;
    }
    void EveryPieceSizeReadsTheEnginesBytes()
    {
        QFETCH(int, bytes);
        TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, data blob);"
                                              "insert into t values (1, randomblob(%1));")
                                   .arg(bytes));
        const QByteArray expected =
            OneStepValue(*file.Database, QStringLiteral("select id, data from t"), QStringLiteral("data"))
                .toByteArray();
        QCOMPARE(expected.size(), bytes);
        // The order of the two threads differs from run to run, so the read is repeated, each time
        // with a new reader.
        for (int run = 0; run < 3; ++run) {
            TSQLiteBlobReader reader(file.Database.get());
            // The empty first argument leaves the database name open, and the last one is the row
            // id that the insert above gave.
            QVERIFY(reader.Open(QString(), QStringLiteral("t"), QStringLiteral("data"), 1));
            TProgressLog progress;
            const std::optional<QByteArray> read = reader.ReadAll(progress.Callback());
            // An empty optional would mean a stopped read, which this callback does not ask for.
            QVERIFY(read.has_value());
            QCOMPARE(progress.Done.last(), qint64(bytes));
            QVERIFY2(*read == expected, qPrintable(QStringLiteral("run %1").arg(run)));
        }
    }

    void AStopOrAChangeDuringALargeReadEndsIt_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("stop after the first piece") << false;
        QTest::newRow("the row changed after the first piece") << true;
    }
    void AStopOrAChangeDuringALargeReadEndsIt()
    {
        QFETCH(bool, change);
        // Several pieces long, so that there is still much to read when the first progress call
        // comes.
        constexpr int Bytes = 24 << 20;
        TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, data blob);"
                                              "insert into t values (1, randomblob(%1));")
                                   .arg(Bytes));
        {
            // The inner scope destroys this reader before the second one is opened on the same
            // connection and row.
            TSQLiteBlobReader reader(file.Database.get());
            QVERIFY(reader.Open(QString(), QStringLiteral("t"), QStringLiteral("data"), 1));
            int calls = 0;
            const auto progress = [&](qint64, qint64, bool &continueReading) {
                ++calls;
                // SQLite expires an open blob handle when its row is modified, even through the
                // same connection, so the next piece fails. The new value has the same size, so
                // the size cannot be what gives the change away.
                if (change)
                    file.Database->Execute(QStringLiteral("update t set data = zeroblob(%1)").arg(Bytes));
                else
                    continueReading = false;
            };
            if (change) {
                // A change is an error and throws, while a stop by the caller is an ordinary
                // outcome and gives an empty optional.
                QVERIFY_THROWS_EXCEPTION(ESQLiteException, reader.ReadAll(progress));
            } else {
                QVERIFY(!reader.ReadAll(progress).has_value());
            }
            // Neither case may report a second piece: the stop takes effect at once, and the
            // expired handle fails before there is progress to report.
            QCOMPARE(calls, 1);
        }
        // The connection reads the value as it now stands.
        TSQLiteBlobReader reader(file.Database.get());
        QVERIFY(reader.Open(QString(), QStringLiteral("t"), QStringLiteral("data"), 1));
        // An empty callback is allowed and the read then runs without progress or a way to stop.
        const std::optional<QByteArray> read = reader.ReadAll({});
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), Bytes);
        // After the change the value is all zero bytes, and after the stop it is still the random
        // one. So the comparison has to be true exactly when change is.
        QCOMPARE(*read == QByteArray(Bytes, '\0'), change);
    }

    void KeyOtherThanTheRowIDFindsTheRowIDFirst()
    {
        // INT (not INTEGER) PRIMARY KEY is no row-id alias; without the hidden row-id column the
        // row id comes from a keyed select.
        TTestDatabaseFile file(QStringLiteral("create table t(code int primary key, data blob);"
                                              "insert into t values (7, randomblob(%1));")
                                   .arg(ThreeMiB));
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select code, data from t"), false);
        TField *field = ds->FieldByName(QStringLiteral("data"));
        QVERIFY(!ds->HasFullData(field));
        TProgressLog progress;
        TStatementLog log(*file.Database);
        QVERIFY(ds->RequestFullData(field, progress.Callback()));
        QVERIFY(!log.SelectedColumn(QStringLiteral("data")));
        // The row id has to be found by the key, so a select with a where clause is expected, yet
        // none that fetches the data column itself.
        QVERIFY(log.Statements.join(u'|').contains(QStringLiteral("where")));
        QCOMPARE(progress.Done.size(), 3);
        QCOMPARE(field->AsBytes().size(), ThreeMiB);
    }

    void StopAfterTheFirstPieceLeavesTheValueShort()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, data blob);"
                                              "insert into t values (1, randomblob(%1));")
                                   .arg(ThreeMiB));
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select id, data from t"));
        TField *field = ds->FieldByName(QStringLiteral("data"));
        TProgressLog progress;
        progress.StopAfter = 1;
        // A stopped request answers false and does not throw.
        QVERIFY(!ds->RequestFullData(field, progress.Callback()));
        QCOMPARE(progress.Done.size(), 1);
        // The piece already read does not count as the value: the field still says that it is
        // short, so a later request knows it must read.
        QVERIFY(!ds->HasFullData(field));
        // A later request without a stop reads it.
        QVERIFY(ds->RequestFullData(field));
        QCOMPARE(field->AsBytes().size(), ThreeMiB);
    }

    void RowsWithoutBlobIOTakeTheSelect_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariant>("expected");
        // Each zero byte becomes two hex digits, so 1572864 bytes give 3145728 characters of '0'.
        // That is long enough to be deferred and easy to state as an expected value.
        const QString big = QStringLiteral("substr(hex(zeroblob(%1)), 1, %2)").arg(ThreeMiB / 2).arg(ThreeMiB);
        // SQLite cannot open a blob handle on a table without row ids, whatever the size of the
        // value.
        QTest::newRow("without rowid") << QStringLiteral("create table t(id int primary key, body text) without rowid;"
                                                         "insert into t values (1, %1);")
                                              .arg(big)
                                       << "select id, body from t" << QString() << QVariant(QString(ThreeMiB, u'0'));
        // The row is loaded with a large blob and so deferred, then another connection stores an
        // integer in its place. Blob I/O opens only texts and blobs, so the request has to select
        // the value and finds 42.
        QTest::newRow("integer in a blob column")
            << QStringLiteral("create table t(id integer primary key, body blob); insert into t values (1, "
                              "randomblob(%1));")
                   .arg(ThreeMiB)
            << "select id, body from t"
            << "update t set body = 42" << QVariant(QStringLiteral("42"));
        // 200000 characters are enough to be deferred but fewer than one piece, so here the size
        // and not the table decides for the select.
        QTest::newRow("below one piece") << QStringLiteral(
                                                "create table t(id integer primary key, body text);"
                                                "insert into t values (1, substr(hex(zeroblob(100000)), 1, 200000));")
                                         << "select id, body from t" << QString() << QVariant(QString(200000, u'0'));
    }
    void RowsWithoutBlobIOTakeTheSelect()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, change);
        QFETCH(QVariant, expected);
        TTestDatabaseFile file(setup);
        auto ds = OpenDataSet(*file.Database, sql);
        TField *field = ds->FieldByName(QStringLiteral("body"));
        QVERIFY(!ds->HasFullData(field));
        if (!change.isEmpty()) {
            // A connection of its own makes the change, so the dataset is not told and still holds
            // the row as it was loaded. It closes at the end of the block, before the request
            // reads.
            TTestSQLiteConnection other(file.FileName);
            QCOMPARE(other.Exec(change), QString());
        }
        TProgressLog progress;
        TStatementLog log(*file.Database);
        QVERIFY(ds->RequestFullData(field, progress.Callback()));
        // The reverse of the piecewise cases: the column is selected by itself and no progress is
        // reported.
        QVERIFY(log.SelectedColumn(QStringLiteral("body")));
        QVERIFY(progress.Done.isEmpty());
        QString stored;
        // Reading the stored text lets the integer and the long texts be compared in the same way
        // as strings.
        QVERIFY(ds->TryGetFieldAsStoredText(field, stored));
        QCOMPARE(stored, expected.toString());
    }

    void ATextKeyIsNeverDeferred()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(name text primary key, data blob);"
                                              "insert into t values ('a', randomblob(%1));")
                                   .arg(ThreeMiB));
        // The last argument leaves out the hidden row id, so the text column is the only key of
        // the row.
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select name, data from t"), false);
        // No request is made here: the value is large enough to be deferred elsewhere, but must be
        // complete straight after opening.
        QVERIFY(ds->HasFullData(ds->FieldByName(QStringLiteral("data"))));
        QCOMPARE(ds->FieldByName(QStringLiteral("data"))->AsBytes().size(), ThreeMiB);
    }

    void AViewRowHoldsItsWholeValueSinceItsKeyIsEveryColumn()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, body text);"
                                              "insert into t values (1, substr(hex(zeroblob(%1)), 1, %2));"
                                              "create view v as select id, body from t;")
                                   .arg(ThreeMiB / 2)
                                   .arg(ThreeMiB));
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select id, body from v"));
        TField *field = ds->FieldByName(QStringLiteral("body"));
        TProgressLog progress;
        QVERIFY(ds->HasFullData(field));
        // Asking for a value that is already whole succeeds at once, without a call to the
        // progress function.
        QVERIFY(ds->RequestFullData(field, progress.Callback()));
        QVERIFY(progress.Done.isEmpty());
        QCOMPARE(field->AsString().size(), ThreeMiB);
    }

    void ARowDeletedMeanwhileGivesTheEnginesError()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(id integer primary key, data blob);"
                                              "insert into t values (1, randomblob(%1));")
                                   .arg(ThreeMiB));
        auto ds = OpenDataSet(*file.Database, QStringLiteral("select id, data from t"));
        TField *field = ds->FieldByName(QStringLiteral("data"));
        {
            // The row goes through another connection after the dataset has loaded it, so the
            // request works with a row id that no longer exists.
            TTestSQLiteConnection other(file.FileName);
            QCOMPARE(other.Exec(QStringLiteral("delete from t")), QString());
        }
        TProgressLog progress;
        try {
            ds->RequestFullData(field, progress.Callback());
            // Reached only when the request returns normally. QFAIL leaves the test function, so
            // the checks below do not run then.
            QFAIL("no error");
        } catch (const ESQLiteException &error) {
            // This is the engine's own wording for a blob opened on a missing row, with the id
            // included. It shows that the error reached the caller and was not turned into an
            // empty value by a fallback select.
            QVERIFY2(error.Message().contains(QStringLiteral("no such rowid: 1")), qPrintable(error.Message()));
        }
        // The error comes at opening, before a first piece, and the field must still count as
        // short afterwards.
        QVERIFY(progress.Done.isEmpty());
        QVERIFY(!ds->HasFullData(field));
    }
};

QTEST_GUILESS_MAIN(TSQLiteBlobReaderTest)
#include "TSQLiteBlobReaderTest.moc"
