/*
 * Runs statements through an ODBC driver against small SQLite databases, each test creating its
 * own source from a script. A connection is created, opened with the source's connection string,
 * and then asked for statements, which execute SQL and are fetched row by row before values are
 * read. The checks cover error texts, long values, catalog queries, transactions and what is left
 * of a statement once its connection is closed. They need unixODBC and a SQLite driver on the
 * machine.
 */
#include "platform/odbc/TOdbcConnection.h"

#include "platform/odbc/EOdbcError.h"
#include "platform/odbc/TOdbcStatement.h"
#include "support/OdbcTestSources.h"
#include "support/RaisedMessage.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TOdbcConnectionTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<TOdbcConnection> Open(const TSQLiteOdbcSource &source)
    {
        auto connection = TOdbcConnection::Create();
        connection->Open(source.ConnectionString());
        return connection;
    }

    // Fetches until no row is left, so the statement's result is used up afterwards.
    static std::vector<std::vector<QVariant>> AllRows(TOdbcStatement &statement)
    {
        std::vector<std::vector<QVariant>> rows;
        while (statement.Fetch())
            rows.push_back(statement.ReadRow());
        return rows;
    }

private Q_SLOTS:
    void FailuresCarryTheDiagnosticRecords()
    {
        TSQLiteOdbcSource source(QStringLiteral("create table t(a);"));
        QVERIFY(source.Error.isEmpty());
        auto connection = Open(source);
        auto statement = connection->CreateStatement();
        try {
            statement->Execute(QStringLiteral("select * from missing"));
            // Reached only if Execute returns normally, which would mean that the error was lost.
            QFAIL("no error");
        } catch (const EOdbcError &error) {
            QCOMPARE(error.SqlState(), QStringLiteral("HY000"));
            QVERIFY2(error.Message().startsWith(QStringLiteral("[HY000] ")), qPrintable(error.Message()));
            QVERIFY2(error.Message().contains(QStringLiteral("no such table: missing")), qPrintable(error.Message()));
        }
        // The statement stays usable after a failure.
        statement->Execute(QStringLiteral("select count(*) from t"));
        QVERIFY(statement->Fetch());
        // The count must arrive as a 64-bit integer holding 0, not as text or as NULL.
        QCOMPARE(statement->Value(0), QVariant(qint64(0)));
    }

    void AConnectionThatCannotOpenRaisesTheDriverManagersText()
    {
        auto connection = TOdbcConnection::Create();
        const QString message =
            RaisedMessage([&] { connection->Open(QStringLiteral("DRIVER={No Such Driver};Database=x")); });
        // Only the beginning is compared, and the whole message is shown if the test fails.
        QVERIFY2(
            message.startsWith(QStringLiteral("[01000] [unixODBC][Driver Manager]Can't open lib 'No Such Driver'")),
            qPrintable(message));
        QVERIFY(!connection->IsOpen());
    }

    void ReadsLongValuesInPieces_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // This makes 89600 characters, which take one, one, two and three bytes in UTF-8 depending
        // on the part, 166400 bytes in all. Pieces counted in bytes and pieces counted in
        // characters therefore end at different places.
        const QString text = QString(100 * 1024 / 4, QChar(u'x')) + QString(100 * 1024 / 4, QChar(u'\u00e4')) +
                             QString(100 * 1024 / 4, QChar(u'\u20ac')) + QString(100 * 1024 / 8, QChar(u'z'));
        QByteArray bytes(100 * 1024, Qt::Uninitialized);
        // 7 has no factor in common with 256, so the pattern runs through all byte values, zero
        // included, before it repeats: 0, 7, 14 and so on.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 256);
        QTest::newRow("100 KB of text beyond ASCII") << QStringLiteral("select '%1'").arg(text) << QVariant(text);
        QTest::newRow("100 KB of bytes") << QStringLiteral("select x'%1'").arg(QString::fromLatin1(bytes.toHex()))
                                         << QVariant(bytes);
        // QString("") is empty but not null. With the next row it checks that empty text comes
        // back as a valid string and NULL as an invalid variant.
        QTest::newRow("empty text") << QStringLiteral("select ''") << QVariant(QString(""));
        QTest::newRow("NULL") << QStringLiteral("select null") << QVariant();
    }
    void ReadsLongValuesInPieces()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        TSQLiteOdbcSource source(QStringLiteral("select 1;"));
        auto connection = Open(source);
        auto statement = connection->CreateStatement();
        statement->Execute(sql);
        QVERIFY(statement->Fetch());
        const QVariant value = statement->Value(0);
        QCOMPARE(value.isValid(), expected.isValid());
        // The type is compared by itself, so bytes that came back as text are reported as such.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    void CatalogNamesAreTakenLiterally()
    {
        // "_" is a pattern character: a_b must not match axb.
        TSQLiteOdbcSource source(QStringLiteral("create table a_b(q); create table axb(r);"));
        auto connection = Open(source);
        auto statement = connection->CreateStatement();
        statement->Columns(QString(), QStringLiteral("a_b"));
        const auto rows = AllRows(*statement);
        // Read as a pattern, the name would match both tables and give two rows, q and r.
        QCOMPARE(int(rows.size()), 1);
        // In the ODBC result for columns the fourth field is the column's name, after catalog,
        // schema and table.
        QCOMPARE(rows[0][3].toString(), QStringLiteral("q"));
    }

    void DisconnectingFreesTheStatementsFirst()
    {
        TSQLiteOdbcSource source(QStringLiteral("create table t(a); insert into t values(1), (2);"));
        auto connection = Open(source);
        auto statement = connection->CreateStatement();
        statement->Execute(QStringLiteral("select a from t"));
        // One of two rows is fetched, so the statement still has an open result when the
        // connection goes.
        QVERIFY(statement->Fetch());
        connection->Disconnect();
        QVERIFY(!connection->IsOpen());
        // The statement object is still there, and using it must raise an error rather than reach
        // a freed handle.
        QCOMPARE(RaisedMessage([&] { statement->Fetch(); }), QStringLiteral("[08003] The connection is closed"));
        // The connection lives on while the statement holds it; both go without a double free.
        connection.reset();
        statement.reset();
    }

    void RollingBackUndoesWhatAutocommitOffKept()
    {
        TSQLiteOdbcSource source(QStringLiteral("create table t(a); insert into t values(1);"));
        auto connection = Open(source);
        auto statement = connection->CreateStatement();
        connection->SetAutoCommit(false);
        statement->Execute(QStringLiteral("insert into t values(2)"));
        // false rolls back. Only the second row goes, because the first was inserted when the
        // source was set up, before autocommit was turned off.
        connection->EndTransaction(false);
        connection->SetAutoCommit(true);
        statement->Execute(QStringLiteral("select count(*) from t"));
        QVERIFY(statement->Fetch());
        QCOMPARE(statement->Value(0), QVariant(qint64(1)));
    }
};

QTEST_GUILESS_MAIN(TOdbcConnectionTest)
#include "TOdbcConnectionTest.moc"
