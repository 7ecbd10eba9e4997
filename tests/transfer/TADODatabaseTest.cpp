/*
 * Exercises TADODatabase against two live ODBC sources, a PostgreSQL server and a SQLite file: how
 * it quotes table names, reads typed columns, runs transactions, connects, and passes rows on to
 * an insert into SQLite. The sources are started and filled once in initTestCase and then shared,
 * so a test that writes to them has to put the rows back. Tests open their own connections through
 * the small helpers, so a quote pair or transaction state left by one does not reach the next. A
 * test with a _data partner runs once for each row the partner adds.
 */
#include "transfer/TADODatabase.h"

#include "platform/odbc/EOdbcError.h"
#include "sql/SQLQuoting.h"
#include "sqlite/QeltRowInsert.h"
#include "sqlite/TRepeatedStatement.h"
#include "support/OdbcTestSources.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"
#include "transfer/TADOConnection.h"
#include "transfer/TAdoRecordset.h"
#include "transfer/TQeltAdoDataSet.h"

#include <QUuid>
#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Qt calls the private slots by name: initTestCase first, then the tests in order of declaration,
// then cleanupTestCase. Functions outside the slots section are plain helpers and are not run as
// tests.
class TADODatabaseTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TOdbcInstIni> FIni;
    std::unique_ptr<TPostgresServer> FServer;
    std::unique_ptr<TSQLiteOdbcSource> FLite;

    // The connection string has to be set before SetConnected(true), which opens the connection
    // with it. If opening fails the exception leaves this function and the half-built database is
    // freed by its unique_ptr, so a returned database is connected.
    static std::unique_ptr<TADODatabase> Connect(const QString &connectionString)
    {
        auto database = std::make_unique<TADODatabase>();
        database->Connection()->SetConnectionString(connectionString);
        database->SetConnected(true);
        return database;
    }
    // The extra text is passed on for the connection string, so callers write it as further
    // settings with a leading semicolon, for example ";BoolsAsChar=0".
    std::unique_ptr<TADODatabase> Postgres(const QString &extra = QString())
    {
        return Connect(FServer->ConnectionString(extra));
    }
    std::unique_ptr<TADODatabase> Lite() { return Connect(FLite->ConnectionString()); }

    // Reads from the current row to the end and leaves the data set at Eof, so a second call on
    // the same data set gives an empty list. The name must exist, because FieldByName returns null
    // for an unknown one and the field is used unchecked.
    static QStringList Column(IQeltDataSet &dataSet, const QString &name)
    {
        QStringList values;
        // One field object serves the whole loop: it reads whatever row is current, so it need not
        // be looked up again after Next().
        const std::shared_ptr<IQeltField> field = dataSet.FieldByName(name);
        for (; !dataSet.Eof(); dataSet.Next())
            values.append(field->GetAsVariant().toString());
        return values;
    }

    // Counts over a second connection, which sees only committed rows. That is what lets the
    // transaction test tell a rollback or commit from a change visible just to its own connection.
    // GetRecordCount gives 0 for a table it cannot read, so "0" here may also mean a failed query.
    QString PostgresCount(const QString &table)
    {
        auto database = Postgres();
        return QString::number(database->GetRecordCount(table));
    }

private Q_SLOTS:
    // If a check fails here Qt skips the tests but still calls cleanupTestCase, so a missing
    // server shows up as one failure and not as one per test.
    void initTestCase()
    {
        FIni = std::make_unique<TOdbcInstIni>();
        FServer = std::make_unique<TPostgresServer>();
        QVERIFY2(FServer->IsRunning(), qPrintable(FServer->Error));
        // Exec returns the error text, which is empty on success. The rows are chosen for their
        // edges: kinds gets one full row and one of nulls, big gets values of 102400 bytes and
        // 102400 characters, and one table's name holds a complete SQL statement after a double
        // quote. Other tests rely on the counts: three customers, one ledger row.
        QCOMPARE(
            FServer->Exec(QStringLiteral(
                "create table customers(id int primary key, name varchar(40) not null);"
                "insert into customers values (1, 'Anna'), (2, 'Bert'), (3, 'Cleo');"
                "create schema sales; create table sales.customers(id int); insert into sales.customers values(9);"
                "create table \"Mixed Case\"(v int); insert into \"Mixed Case\" values(5);"
                "create table \"t\"\"; delete from customers; --\"(v int); insert into \"t\"\"; delete from customers; "
                "--\" values(7);"
                "create table kinds(i2 int2, i4 int4, i8 int8, f4 float4, f8 float8, b bool, d date, t time,"
                " ts timestamp, u uuid, n numeric(19,4), n2 numeric(20,2), n3 numeric(12,5), by bytea, tx text,"
                " vc varchar(40));"
                "insert into kinds values (-12, 123456, 9007199254740993, 1.5, 2.25, true, '2024-02-29', '13:45:30',"
                " '2024-02-29 13:45:30.125', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 123456789012345.6789,"
                " 123456789012345678.91, 1234567.12345, '\\x000102ff', 'text', 'Grüße, 東京 €');"
                "insert into kinds default values;"
                "create table big(by bytea, tx text);"
                "insert into big values (decode(repeat('00ff', 51200), 'hex'), repeat('äx', 51200));"
                "create table ledger(v int); insert into ledger values (1);")),
            QString());
        // The two odd tables are named a"b and q"]`z once the doubled quotes are undone. The
        // second holds the closing character of all three quote pairs, so no pair can quote it
        // without doubling something.
        FLite = std::make_unique<TSQLiteOdbcSource>(QStringLiteral(
            "create table \"a\"\"b\"(v); insert into \"a\"\"b\" values (1), (2);"
            "create table \"q\"\"]`z\"(v); insert into \"q\"\"]`z\" values (3);"
            "create table numbers(id integer primary key, word text); insert into numbers values (1, 'one'), "
            "(2, 'two'), (3, 'three');"
            "create table empty(v);"));
        QVERIFY2(FLite->Error.isEmpty(), qPrintable(FLite->Error));
    }
    // Releases in the reverse order of creation. Each reset() also works on an empty pointer, so
    // this is fine when initTestCase stopped halfway.
    void cleanupTestCase()
    {
        FLite.reset();
        FServer.reset();
        FIni.reset();
    }

    // The name column is what a caller passes in, quoted in any style or not at all; the quoted
    // column is the same name rewritten with the pair in quoteChars, whose first character opens
    // and second closes.
    void QuotesNames_data()
    {
        QTest::addColumn<QString>("quoteChars");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("double quotes") << "\"\""
                                       << "orders"
                                       << "\"orders\"";
        QTest::newRow("brackets") << "[]"
                                  << "orders"
                                  << "[orders]";
        QTest::newRow("backquotes") << "``"
                                    << "orders"
                                    << "`orders`";
        QTest::newRow("schema and name") << "\"\""
                                         << "sales.orders"
                                         << "\"sales\".\"orders\"";
        QTest::newRow("quoted parts are dequoted first") << "[]"
                                                         << "\"sales\".\"my orders\""
                                                         << "[sales].[my orders]";
        // The empty schema is dropped along with its dot. Kept, it would give "\"\".\"orders\"",
        // which names an empty schema.
        QTest::newRow("an empty quoted schema counts as none") << "\"\""
                                                               << "\"\".orders"
                                                               << "\"orders\"";
        // The brackets are removed first, leaving a"b, and then the inner quote is doubled because
        // it is the closing character of the target pair.
        QTest::newRow("a closing quote in the name is doubled") << "\"\""
                                                                << "[a\"b]"
                                                                << "\"a\"\"b\"";
        QTest::newRow("a closing bracket is doubled") << "[]"
                                                      << "\"a]b\""
                                                      << "[a]]b]";
        QTest::newRow("a backquote is doubled") << "``"
                                                << "\"a`b\""
                                                << "`a``b`";
        // The doubled quote is first undone to a"b. Within brackets a double quote ends nothing,
        // so it is written once; doubling it would name another table.
        QTest::newRow("other quote characters stay") << "[]"
                                                     << "\"a\"\"b\""
                                                     << "[a\"b]";
    }
    // Quoting works on text alone, so the database is not connected here. The first comparison
    // fixes double quotes as the starting pair, which the tests that expect success at the first
    // try depend on.
    void QuotesNames()
    {
        QFETCH(QString, quoteChars);
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        TADODatabase database;
        QCOMPARE(database.QuoteChars(), QStringLiteral("\"\""));
        database.SetQuoteChars(quoteChars);
        QCOMPARE(database.QuoteObjectName(name), quoted);
    }

    // The three pairs form a ring: double quotes, brackets, backquotes and back to double quotes.
    // An unknown pair such as two apostrophes enters the ring at double quotes, so a search can
    // start from any setting.
    void TurnsToTheNextQuotePair_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("double quotes") << "\"\""
                                       << "[]";
        QTest::newRow("brackets") << "[]"
                                  << "``";
        QTest::newRow("backquotes") << "``"
                                    << "\"\"";
        QTest::newRow("anything else") << "''"
                                       << "\"\"";
    }
    void TurnsToTheNextQuotePair()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(TADODatabase::NextQuoteChars(from), to);
    }

    // The first table is given in brackets although the database starts with double quotes, so the
    // name must be taken apart and quoted anew, not passed through as it stands.
    void NamesHoldingQuoteCharactersReadAtTheFirstTry_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("a\"b") << "[a\"b]" << QStringList{"1", "2"};
        QTest::newRow("q\"]`z") << "\"q\"\"]`z\"" << QStringList{"3"};
    }
    void NamesHoldingQuoteCharactersReadAtTheFirstTry()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, values);
        auto database = Lite();
        // The data set returned by OpenTableIntf is a temporary that lives until the end of the
        // full expression, so the reference passed to Column() stays valid while it reads.
        QCOMPARE(Column(*database->OpenTableIntf(table), QStringLiteral("v")), values);
        // A failed try moves on to the next pair, so finding the starting pair unchanged shows
        // that the first query worked.
        QCOMPARE(database->QuoteChars(), QStringLiteral("\"\""));
        QCOMPARE(database->GetRecordCount(table), qint64(values.size()));
    }

    // The row names count the failures before PostgreSQL accepts the name. From [ ] the order is
    // brackets, backquotes, double quotes, so two queries fail; from ` ` one does.
    void FallsBackToTheNextQuotePairAndKeepsIt_data()
    {
        QTest::addColumn<QString>("startPair");
        QTest::newRow("two failures: [ ] and ` `") << "[]";
        QTest::newRow("one failure: ` `") << "``";
        QTest::newRow("at once") << "\"\"";
    }
    // Checks that opening a table and counting rows each search for a working pair and leave the
    // one that worked in place for later calls.
    void FallsBackToTheNextQuotePairAndKeepsIt()
    {
        // PostgreSQL takes only double quotes.
        QFETCH(QString, startPair);
        auto database = Postgres();
        database->SetQuoteChars(startPair);
        QCOMPARE(Column(*database->OpenTableIntf(QStringLiteral("\"Mixed Case\"")), QStringLiteral("v")),
                 QStringList{"5"});
        QCOMPARE(database->QuoteChars(), QStringLiteral("\"\""));
        // The pair found above is used again here, now for a name with a schema. The count of 1
        // also shows that the schema is honoured, as the customers table outside it has three
        // rows.
        QCOMPARE(database->GetRecordCount(QStringLiteral("sales.customers")), qint64(1));
        QCOMPARE(database->QuoteChars(), QStringLiteral("\"\""));
        // Puts the failing pair back so that GetRecordCount has to find the right one itself,
        // without help from the earlier OpenTableIntf.
        database->SetQuoteChars(startPair);
        QCOMPARE(database->GetRecordCount(QStringLiteral("customers")), qint64(3));
        QCOMPARE(database->QuoteChars(), QStringLiteral("\"\""));
    }

    // Opening and counting treat failure differently: OpenTableIntf raises once the pairs are used
    // up, while GetRecordCount returns 0. A caller of GetRecordCount therefore cannot tell a
    // missing table from an empty one.
    void ThreeFailuresRaiseTheDriversErrorAndCountZero()
    {
        auto database = Lite();
        try {
            database->OpenTableIntf(QStringLiteral("missing"));
            QFAIL("no error");
        } catch (const EOdbcError &error) {
            // The message must be the driver's own, with the plain table name in it, so that the
            // user learns what is missing and not merely that quoting failed.
            QVERIFY2(error.Message().contains(QStringLiteral("no such table: missing")), qPrintable(error.Message()));
        }
        // Three tries leave the third pair.
        QCOMPARE(database->QuoteChars(), QStringLiteral("``"));
        QCOMPARE(database->GetRecordCount(QStringLiteral("missing")), qint64(0));
        auto postgres = Postgres();
        // ODBC drivers begin their messages with the component names in square brackets, so a
        // leading bracket shows that the driver's text came through without a prefix.
        QVERIFY(RaisedMessage([&] { postgres->OpenTableIntf(QStringLiteral("missing")); }).startsWith('['));
        QCOMPARE(postgres->GetRecordCount(QStringLiteral("missing")), qint64(0));
    }

    void AHostileTableNameReadsItsOwnRowsOnly()
    {
        // The name comes from the source: its quotes must not end the quoting.
        auto database = Postgres();
        const QString name = QStringLiteral("t\"; delete from customers; --");
        // QuoteWithPair doubles the inner quote, giving "t""; delete from customers; --" as one
        // name. OpenTableIntf takes that apart and quotes it again, so the inner quote has to
        // survive both steps for the single row 7 to come back.
        QCOMPARE(Column(*database->OpenTableIntf(QuoteWithPair(name, QStringLiteral("\"\""))), QStringLiteral("v")),
                 QStringList{"7"});
        QCOMPARE(database->GetRecordCount(QuoteWithPair(name, QStringLiteral("\"\""))), qint64(1));
        QCOMPARE(database->QuoteChars(), QStringLiteral("\"\""));
        // Had the quoting ended at the inner quote, the delete would have run and this count,
        // taken over another connection, would be below 3.
        QCOMPARE(PostgresCount(QStringLiteral("customers")), QStringLiteral("3"));
    }

    // Lookup by name ignores case, yet the field reports the name as the source spells it. An
    // unknown name and an index outside 0 to GetFieldCount() - 1 both give null instead of
    // raising, so callers have to test the result.
    void FindsFieldsByNameAndIndex()
    {
        auto database = Lite();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("numbers"));
        QCOMPARE(dataSet->GetFieldCount(), 2);
        QVERIFY(dataSet->FieldByName(QStringLiteral("WORD")) != nullptr);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("WORD"))->GetFieldName(), QStringLiteral("word"));
        QVERIFY(dataSet->FieldByName(QStringLiteral("nothing")) == nullptr);
        QVERIFY(dataSet->GetFields(-1) == nullptr);
        QVERIFY(dataSet->GetFields(2) == nullptr);
        QCOMPARE(dataSet->GetFields(1)->GetFieldName(), QStringLiteral("word"));
        QVERIFY(!dataSet->GetFields(0)->GetRequired());
    }

    // The field is fetched once and then read on different rows, because callers keep field
    // pointers across Next() and First().
    void AFieldFollowsTheCurrentRowAndFirstStartsAgain()
    {
        auto database = Lite();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("numbers"));
        const std::shared_ptr<IQeltField> word = dataSet->FieldByName(QStringLiteral("word"));
        QVERIFY(!dataSet->Bof());
        QVERIFY(!dataSet->Eof());
        QCOMPARE(word->GetAsVariant().toString(), QStringLiteral("one"));
        // Read twice on purpose: the first read must not use up the value for the current row.
        QCOMPARE(word->GetAsVariant().toString(), QStringLiteral("one"));
        dataSet->Next();
        QCOMPARE(word->GetAsVariant().toString(), QStringLiteral("two"));
        // From row two these calls go to row three and then past it, which is where Eof turns
        // true. Bof stays false there because the result does have rows.
        dataSet->Next();
        dataSet->Next();
        QVERIFY(dataSet->Eof());
        QVERIFY(!dataSet->Bof());
        dataSet->First();
        QVERIFY(!dataSet->Eof());
        QCOMPARE(word->GetAsVariant().toString(), QStringLiteral("one"));
        // Calling First() while already on the first row must leave the data set there and the
        // field readable, just as it does after Eof.
        dataSet->First();
        QCOMPARE(word->GetAsVariant().toString(), QStringLiteral("one"));
    }

    // Bof does not mean "on the first row" here, since the test above finds it false there. It is
    // true together with Eof when there are no rows. The column descriptions remain available, but
    // reading a value without a row raises an error.
    void BofOnlyForAnEmptyResult()
    {
        auto database = Lite();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("empty"));
        QVERIFY(dataSet->Bof());
        QVERIFY(dataSet->Eof());
        QCOMPARE(dataSet->GetFieldCount(), 1);
        QVERIFY(!RaisedMessage([&] { dataSet->GetFields(0)->GetAsVariant(); }).isEmpty());
    }

    // The expected QVariant fixes the C++ type as well as the value: integers of all three widths
    // arrive as qint64, timestamps as UTC, and numerics as text.
    void ReadsEveryPostgreSQLType_data()
    {
        using FT = TFieldType;
        QTest::addColumn<QString>("column");
        QTest::addColumn<FT>("fieldType");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int2") << "i2" << FT::ftSmallint << QVariant(qint64(-12));
        QTest::newRow("int4") << "i4" << FT::ftInteger << QVariant(qint64(123456));
        // This is 2^53 + 1, the first whole number a double cannot hold. If the value passed
        // through a double it would come back as 9007199254740992.
        QTest::newRow("int8") << "i8" << FT::ftLargeint << QVariant(qint64(9007199254740993));
        QTest::newRow("float4") << "f4" << FT::ftFloat << QVariant(1.5);
        QTest::newRow("float8") << "f8" << FT::ftFloat << QVariant(2.25);
        QTest::newRow("bool") << "b" << FT::ftBoolean << QVariant(true);
        QTest::newRow("date") << "d" << FT::ftDate << QVariant(QDate(2024, 2, 29));
        QTest::newRow("time") << "t" << FT::ftTime << QVariant(QTime(13, 45, 30));
        QTest::newRow("timestamp") << "ts" << FT::ftDateTime
                                   << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 125), Qt::UTC));
        QTest::newRow("uuid") << "u" << FT::ftGuid
                              << QVariant(QUuid(QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11")));
        // Nineteen significant digits are more than a double keeps, hence text. Among the three
        // numerics, (19,4) is ftBCD, while (20,2) with more digits and (12,5) with more decimals
        // are ftFMTBcd.
        QTest::newRow("numeric(19,4) as its exact text")
            << "n" << FT::ftBCD << QVariant(QStringLiteral("123456789012345.6789"));
        QTest::newRow("numeric(20,2)") << "n2" << FT::ftFMTBcd << QVariant(QStringLiteral("123456789012345678.91"));
        QTest::newRow("numeric(12,5)") << "n3" << FT::ftFMTBcd << QVariant(QStringLiteral("1234567.12345"));
        QTest::newRow("bytea") << "by" << FT::ftBlob << QVariant(QByteArray::fromHex("000102ff"));
        QTest::newRow("text") << "tx" << FT::ftWideMemo << QVariant(QStringLiteral("text"));
        QTest::newRow("varchar beyond ASCII") << "vc" << FT::ftWideString << QVariant(QStringLiteral("Grüße, 東京 €"));
    }
    // The order clause puts the full row first and the row of nulls second, so each column is
    // checked once with a value and once without.
    void ReadsEveryPostgreSQLType()
    {
        QFETCH(QString, column);
        QFETCH(TFieldType, fieldType);
        QFETCH(QVariant, value);
        // With this psqlodbc setting the driver reports bool columns as booleans. Without it the
        // "bool" row would fail, as the next test shows.
        auto database = Postgres(QStringLiteral(";BoolsAsChar=0"));
        const std::shared_ptr<IQeltDataSet> dataSet = database->WrapRecordset(
            database->ExecuteQuery(QStringLiteral("select * from kinds order by i2 nulls last")));
        const std::shared_ptr<IQeltField> field = dataSet->FieldByName(column);
        QVERIFY(field != nullptr);
        QCOMPARE(field->GetDataType(), fieldType);
        const QVariant read = field->GetAsVariant();
        // Compared before the values because QVariant treats numbers of different types as equal
        // when their values match, so a wrong integer type would pass the second comparison.
        QCOMPARE(read.typeId(), value.typeId());
        QCOMPARE(read, value);
        dataSet->Next();
        // A null is an invalid QVariant, not a typed empty or zero value, and this holds for each
        // column type in the table.
        QVERIFY(!field->GetAsVariant().isValid());
        dataSet->Next();
        QVERIFY(dataSet->Eof());
    }

    // Under the driver's default the same column is described as a string of size 5, so code that
    // expects ftBoolean depends on the connection string.
    void BooleansAreTextUnlessTheDriverIsTold()
    {
        auto database = Postgres();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("kinds"));
        const std::shared_ptr<IQeltField> field = dataSet->FieldByName(QStringLiteral("b"));
        QCOMPARE(field->GetDataType(), TFieldType::ftString);
        QCOMPARE(field->GetSize(), 5);
    }

    // Both values are far longer than ordinary column data. The bytes include zeros, which would
    // cut a value treated as a C string, and "äx" is two characters but three bytes in UTF-8, so a
    // length counted in the wrong unit would show.
    void ReadsLongValuesInPieces()
    {
        auto database = Postgres();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("big"));
        QByteArray bytes;
        // Builds 51200 pairs, 102400 bytes, as in the table. The explicit length 2 is needed
        // because the literal starts with a zero byte, where a length found by strlen would be 0.
        for (int i = 0; i < 51200; ++i)
            bytes.append("\x00\xff", 2);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("by"))->GetAsVariant().toByteArray(), bytes);
        QCOMPARE(dataSet->FieldByName(QStringLiteral("tx"))->GetAsVariant().toString(),
                 QStringLiteral("äx").repeated(51200));
    }

    // The column is declared numeric(12,5), while its stored value 1234567.12345 would fit a wider
    // type just as well, so the figures have to come from the column description.
    void NumericPrecisionAndScaleComeFromTheColumn()
    {
        auto database = Postgres();
        const std::shared_ptr<IQeltDataSet> dataSet = database->OpenTableIntf(QStringLiteral("kinds"));
        const std::shared_ptr<IQeltField> field = dataSet->FieldByName(QStringLiteral("n3"));
        QCOMPARE(field->GetPrecision(), 12);
        QCOMPARE(field->GetScale(), 5);
    }

    // Follows the ledger count through both kinds of ending: 1 at the start, 2 inside the
    // transaction, 1 after the rollback, 2 after an insert without a transaction, and 1 after a
    // committed delete. The last step also restores the table to its initial row.
    void ARolledBackTransactionLeavesTheTableUnchanged()
    {
        auto database = Postgres();
        QVERIFY(!database->GetInTransaction());
        // Started on the connection and not on the database object, yet GetInTransaction() must
        // report it: both look at the same state. The returned 1 is the nesting level.
        QCOMPARE(database->Connection()->BeginTrans(), 1);
        QVERIFY(database->GetInTransaction());
        // A second begin is refused, and the refusal must leave the open transaction as it was, so
        // the level is checked again afterwards.
        QVERIFY(!RaisedMessage([&] { database->BeginTransaction(); }).isEmpty());
        QCOMPARE(database->Connection()->TransactionLevel(), 1);
        database->ExecuteQuery(QStringLiteral("insert into ledger values (2)"));
        // The same connection sees its own uncommitted row. The check after Rollback() uses
        // PostgresCount instead, to see what other connections get.
        QCOMPARE(database->GetRecordCount(QStringLiteral("ledger")), qint64(2));
        database->Rollback();
        QCOMPARE(database->Connection()->TransactionLevel(), 0);
        QVERIFY(!database->GetInTransaction());
        QCOMPARE(PostgresCount(QStringLiteral("ledger")), QStringLiteral("1"));
        // Autocommit is back: this one stays.
        database->ExecuteQuery(QStringLiteral("insert into ledger values (3)"));
        QCOMPARE(PostgresCount(QStringLiteral("ledger")), QStringLiteral("2"));
        database->BeginTransaction();
        database->ExecuteQuery(QStringLiteral("delete from ledger where v = 3"));
        database->Commit();
        QCOMPARE(database->Connection()->TransactionLevel(), 0);
        QCOMPARE(PostgresCount(QStringLiteral("ledger")), QStringLiteral("1"));
    }

    // Checks that a failed open leaves nothing half done: the flag stays false, there is no
    // connection object, and queries raise an error. The same object can then be connected with a
    // correct string.
    void ABadConnectionStringLeavesTheDatabaseDisconnected()
    {
        TADODatabase database;
        // The replacement works only while the server's connection string contains
        // "Database=postgres" in exactly this spelling. Otherwise the string would stay valid and
        // the connection would succeed.
        database.Connection()->SetConnectionString(FServer->ConnectionString().replace(
            QStringLiteral("Database=postgres"), QStringLiteral("Database=nosuchdb")));
        const QString message = RaisedMessage([&] { database.SetConnected(true); });
        QVERIFY2(message.contains(QStringLiteral("nosuchdb")), qPrintable(message));
        QVERIFY(!database.Connected());
        QVERIFY(database.Connection()->ConnectionObject() == nullptr);
        QVERIFY(!RaisedMessage([&] { database.ExecuteQuery(QStringLiteral("select 1")); }).isEmpty());
        // Setting the current value does nothing; the database then opens once told the right string.
        database.SetConnected(false);
        database.Connection()->SetConnectionString(FServer->ConnectionString());
        database.SetConnected(true);
        QVERIFY(database.Connected());
        database.SetConnected(true);
        QCOMPARE(database.GetRecordCount(QStringLiteral("customers")), qint64(3));
        database.SetConnected(false);
        QVERIFY(!database.Connected());
    }

    // A string starting with "FILE NAME=" is rewritten to ODBC's FILEDSN keyword, so the driver
    // manager reads the driver and database from the file. The prefix is matched with its case, so
    // "file name=x" passes through unchanged.
    void ADataLinkFileOpensAsAFileDsn()
    {
        QTemporaryDir folder;
        const QString dsn = folder.filePath(QStringLiteral("numbers.dsn"));
        QFile file(dsn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ODBC]\nDRIVER=" + SQLiteOdbcDriverPath().toUtf8() + "\nDatabase=" + FLite->FileName.toUtf8() +
                   "\n");
        // Must come before connecting: QFile buffers its writes, and the driver manager opens the
        // file by path and would otherwise find it incomplete.
        file.close();
        QCOMPARE(TADOConnection::OdbcConnectionString(QStringLiteral("FILE NAME=") + dsn),
                 QStringLiteral("FILEDSN=") + dsn);
        QCOMPARE(TADOConnection::OdbcConnectionString(QStringLiteral("file name=x")), QStringLiteral("file name=x"));
        // Declared after the temporary folder, so the connection is closed before the folder and
        // its file are deleted.
        auto database = Connect(QStringLiteral("FILE NAME=") + dsn);
        QCOMPARE(database->GetRecordCount(QStringLiteral("numbers")), qint64(3));
    }

    // Carries a row of every kind from one source to the other, then checks the storage class
    // SQLite chose as well as the text of the values. The second row checks that nulls arrive as
    // nulls.
    void InsertsAPostgreSQLRowIntoSQLite()
    {
        auto source = Postgres(QStringLiteral(";BoolsAsChar=0"));
        auto dest = OpenMemoryDatabase(QStringLiteral(
            "create table dest(i2 INTEGER, i4 INTEGER, i8 INTEGER, f4 FLOAT, f8 FLOAT, b BOOLEAN, d DATE, t TIME,"
            " ts DATETIME, u GUID, n FLOAT, n2 FLOAT, n3 FLOAT, by BLOB, tx TEXT, vc TEXT)"));
        const std::shared_ptr<IQeltDataSet> dataSet =
            source->WrapRecordset(source->ExecuteQuery(QStringLiteral("select * from kinds order by i2 nulls last")));
        // Declared after dest and so destroyed before it, which releases the statement while its
        // database still exists.
        TRepeatedStatement statement(*dest);
        for (; !dataSet->Eof(); dataSet->Next())
            InsertCurrentRecord(statement, *dataSet, QStringLiteral("dest"), true);
        // With nulls inserted too, both rows name the same columns, so the SQL text is the same
        // and one compilation serves both.
        QCOMPARE(statement.CompileCount(), 1);
        // Checks storage classes because SQLite fits values to the declared type: the numerics are
        // read as text but end up as real in FLOAT columns, while dates stay text and the GUID
        // stays a blob.
        const QString classes = dest->GetStringValue(QStringLiteral(
            "select typeof(i2)||' '||typeof(i4)||' '||typeof(i8)||' '||typeof(f4)||' '||typeof(f8)||' '||typeof(b)||' '"
            "||typeof(d)||' '||typeof(t)||' '||typeof(ts)||' '||typeof(u)||' '||typeof(n)||' '||typeof(n2)||' '"
            "||typeof(n3)||' '||typeof(by)||' '||typeof(tx)||' '||typeof(vc) from dest where rowid = 1"));
        QCOMPARE(classes, QStringLiteral("integer integer integer real real integer text text text blob real real "
                                         "real blob text text"));
        // The GUID bytes are not in reading order: the first three groups are stored with their
        // bytes reversed, so a0eebc99-9c0b-4ef8 becomes 99BCEEA0 0B9C F84E, and the last eight
        // bytes follow unchanged. A time without a fraction is written with ".000".
        QCOMPARE(dest->GetStringValue(QStringLiteral("select i8||' '||b||' '||d||' '||t||' '||ts||' '||hex(u)||' '||n3"
                                                     "||' '||hex(by)||' '||vc from dest where rowid = 1")),
                 QStringLiteral("9007199254740993 1 2024-02-29 13:45:30.000 2024-02-29 13:45:30.125 "
                                "99BCEEA00B9CF84EBB6D6BB9BD380A11 1234567.12345 000102FF Grüße, 東京 €"));
        // coalesce() is null only if all its arguments are, so a count of 1 proves both that the
        // second row exists and that all sixteen columns are null.
        QCOMPARE(dest->GetStringValue(QStringLiteral("select count(*) from dest where rowid = 2 and coalesce(i2, i4, "
                                                     "i8, f4, f8, b, d, t, ts, u, n, n2, n3, by, tx, vc) is null")),
                 QStringLiteral("1"));
    }

    // When nulls are left out, row 2 inserts column a alone and takes 'dflt' for the other. The
    // SQL text changes for row 2 and changes back for row 3, hence three compilations: only the
    // latest statement is reused.
    void RowAfterRowTheTextFollowsTheInsertedColumns_data()
    {
        QTest::addColumn<bool>("insertNulls");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("compiles");
        QTest::newRow("nulls inserted") << true << "1 a|2 |3 c" << 1;
        QTest::newRow("nulls left to the default") << false << "1 a|2 dflt|3 c" << 3;
    }
    // One inserter handles all rows here. The table name is passed unquoted, with a quote inside,
    // and one column name contains a space, so both must be quoted when the SQL is built.
    void RowAfterRowTheTextFollowsTheInsertedColumns()
    {
        QFETCH(bool, insertNulls);
        auto source = Postgres();
        auto dest = OpenMemoryDatabase(QStringLiteral("create table \"de\"\"st\"(a, \"b x\" default 'dflt')"));
        const std::shared_ptr<IQeltDataSet> dataSet = source->WrapRecordset(source->ExecuteQuery(
            QStringLiteral("select * from (values (1, 'a'), (2, null), (3, 'c')) v(a, \"b x\") order by a")));
        TRepeatedStatement statement(*dest);
        TQeltRowInserter inserter(statement);
        for (; !dataSet->Eof(); dataSet->Next())
            inserter.Insert(*dataSet, QStringLiteral("de\"st"), insertNulls);
        QTEST(statement.CompileCount(), "compiles");
        // coalesce() turns a null into an empty string, because joining with null would give null
        // and group_concat would drop the row. That is why the first case expects "2 " with
        // nothing after the space.
        QTEST(dest->GetStringValue(
                  QStringLiteral("select group_concat(a || ' ' || coalesce(\"b x\", ''), '|') from \"de\"\"st\"")),
              "rows");
    }

    // A default rowset has no columns, so there is nothing to put in an insert. The caller gets
    // this fixed message instead of a syntax error from SQLite.
    void ADataSetWithoutFieldsCannotBeInserted()
    {
        auto dest = OpenMemoryDatabase(QStringLiteral("create table dest(a)"));
        TQeltAdoDataSet dataSet(std::make_shared<TAdoRowset>());
        TRepeatedStatement statement(*dest);
        QCOMPARE(RaisedMessage([&] { InsertCurrentRecord(statement, dataSet, QStringLiteral("dest"), true); }),
                 QStringLiteral("Could not insert empty record"));
    }
};

// Defines main() with a QCoreApplication, so the tests need no display. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TADODatabaseTest)
#include "TADODatabaseTest.moc"
