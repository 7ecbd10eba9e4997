/*
 * Exports data sets as SQL scripts and checks both the text and what SQLite makes of it. The text
 * tests build a small data set, in a memory database or without any, and compare the script or one
 * line of it. Others make the export fail halfway, at a field value or at the device, and check
 * that only whole statements got out. The last test runs the script in a second database, attaches
 * the source and compares the two tables row by row. Keyword case and identifier quotes are set
 * outside the exporter, so tests that change them must restore them.
 */
#include "transfer/TSQLExporter.h"

#include "ExportTestSupport.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "support/TFailingDevice.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QString ExportSQL(TDataSet &dataSet, const QString &tableName = QStringLiteral("t"))
{
    TSQLExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetTableName(tableName);
    return QString::fromUtf8(exporter.ExportToBytes());
}

/// Sets the keyword case and the quote pair for one test, restoring the defaults afterwards.
auto UseStyle(bool lowerCase, bool doubleQuotes)
{
    TSQLBuilder::SetKeywordCase(lowerCase ? TSQLCase::Lower : TSQLCase::Upper);
    SetIdentifierQuotePair(doubleQuotes ? TQuoteChars::qcDoubleQuotes : TQuoteChars::qcBrackets);
    // The caller must keep the guard in a named variable until the export is done, since a
    // discarded result would restore the defaults at once. It sets fixed defaults, not the values
    // found before, so uses cannot be nested.
    return qScopeGuard([] {
        TSQLBuilder::SetKeywordCase(TSQLCase::Upper);
        SetIdentifierQuotePair(TQuoteChars::qcBrackets);
    });
}

const QString SourceTable = QStringLiteral(
    "create table t(id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty INTEGER, note TEXT, data BLOB);");

/// The rows that differ between main.t and src.t in either direction, types of the values included
/// (1 and 1.0 are equal in SQLite, their types are not).
qint64 DifferingRows(TDLSQLiteDatabase &database)
{
    const QString typed = QStringLiteral("select *, typeof(id), typeof(name), typeof(amount), typeof(qty), "
                                         "typeof(note), typeof(data) from %1.t");
    // EXCEPT treats two NULLs as equal, which a comparison with = would not, so rows with nulls
    // need no special case. It also drops duplicates, so a row inserted twice does not show here
    // and the row count has to be checked separately. The caller must have attached the second
    // database as src.
    const QString sql = QStringLiteral("select count(*) from (select * from (%1 except %2) union all "
                                       "select * from (%2 except %1))")
                            .arg(typed.arg(QStringLiteral("main")), typed.arg(QStringLiteral("src")));
    auto check = OpenSQLDataSet(database, sql);
    return check->Fields().front()->AsVariant().toLongLong();
}

} // namespace

class TSQLExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void WritesTheScriptInTheConfiguredStyle_data()
    {
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("doubleQuotes");
        QTest::addColumn<QString>("script");
        // The four scripts differ only in keyword case and identifier quotes. Declared types and
        // the word null keep their case, the primary key is not carried over, and the double
        // quotes inside the value stay as they are while its apostrophe is doubled.
        QTest::newRow("upper case, brackets")
            << false << false
            << "DROP TABLE IF EXISTS [t];\r\n"
               "CREATE TABLE [t]([id] INTEGER, [name] TEXT, [amount] REAL);\r\n\r\n"
               "INSERT INTO [t]([id], [name], [amount])\r\nVALUES(1, 'O''Brien \"Bob\"', 2.5);\r\n\r\n"
               "INSERT INTO [t]([id], [name], [amount])\r\nVALUES(2, null, null);\r\n\r\n";
        QTest::newRow("lower case, brackets")
            << true << false
            << "drop table if exists [t];\r\n"
               "create table [t]([id] INTEGER, [name] TEXT, [amount] REAL);\r\n\r\n"
               "insert into [t]([id], [name], [amount])\r\nvalues(1, 'O''Brien \"Bob\"', 2.5);\r\n\r\n"
               "insert into [t]([id], [name], [amount])\r\nvalues(2, null, null);\r\n\r\n";
        QTest::newRow("upper case, double quotes")
            << false << true
            << "DROP TABLE IF EXISTS \"t\";\r\n"
               "CREATE TABLE \"t\"(\"id\" INTEGER, \"name\" TEXT, \"amount\" REAL);\r\n\r\n"
               "INSERT INTO \"t\"(\"id\", \"name\", \"amount\")\r\nVALUES(1, 'O''Brien \"Bob\"', 2.5);\r\n\r\n"
               "INSERT INTO \"t\"(\"id\", \"name\", \"amount\")\r\nVALUES(2, null, null);\r\n\r\n";
        QTest::newRow("lower case, double quotes")
            << true << true
            << "drop table if exists \"t\";\r\n"
               "create table \"t\"(\"id\" INTEGER, \"name\" TEXT, \"amount\" REAL);\r\n\r\n"
               "insert into \"t\"(\"id\", \"name\", \"amount\")\r\nvalues(1, 'O''Brien \"Bob\"', 2.5);\r\n\r\n"
               "insert into \"t\"(\"id\", \"name\", \"amount\")\r\nvalues(2, null, null);\r\n\r\n";
    }
    void WritesTheScriptInTheConfiguredStyle()
    {
        QFETCH(bool, lowerCase);
        QFETCH(bool, doubleQuotes);
        QFETCH(QString, script);
        // Held until the function returns, which includes the early return of a failing QCOMPARE,
        // so the style does not leak into the next test.
        const auto style = UseStyle(lowerCase, doubleQuotes);
        auto db =
            OpenMemoryDatabase(QStringLiteral("create table t(id INTEGER PRIMARY KEY, name TEXT, amount REAL);"
                                              "insert into t values(1, 'O''Brien \"Bob\"', 2.5), (2, null, null);"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select * from t order by id"));
        QCOMPARE(ExportSQL(*dataSet), script);
    }

    void WritesOnlyDropAndCreateForAnEmptyDataSet()
    {
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(id INTEGER, name TEXT);"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select * from t"));
        // With no rows the script ends after the blank line that follows CREATE TABLE. The name
        // contains a space, so it depends on the identifier quotes.
        QCOMPARE(ExportSQL(*dataSet, QStringLiteral("my table")),
                 QStringLiteral("DROP TABLE IF EXISTS [my table];\r\nCREATE TABLE [my table]([id] INTEGER, "
                                "[name] TEXT);\r\n\r\n"));
    }

    void ListsAColumnWithoutATypeByItsName()
    {
        auto db = OpenMemoryDatabase(QStringLiteral("create table u(a, b TEXT, c numeric(10, 2));"
                                                    "insert into u values(1, 'x', 2.5);"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select * from u"));
        // The type is taken over as declared, including the sizes in numeric(10, 2). A column
        // declared without a type gets none, not a default such as TEXT.
        QVERIFY(ExportSQL(*dataSet, QStringLiteral("u"))
                    .startsWith(QStringLiteral("DROP TABLE IF EXISTS [u];\r\n"
                                               "CREATE TABLE [u]([a], [b] TEXT, [c] numeric(10, 2));\r\n\r\n")));
    }

    void GivesAnInMemoryDataSetTheDefaultDeclaredTypes()
    {
        using FT = TFieldType;
        auto dataSet = MakeDataSet({{QStringLiteral("S"), FT::ftWideString, 10},
                                    {QStringLiteral("I"), FT::ftLargeint},
                                    {QStringLiteral("B"), FT::ftBoolean},
                                    {QStringLiteral("F"), FT::ftFloat},
                                    {QStringLiteral("C"), FT::ftCurrency},
                                    {QStringLiteral("D"), FT::ftDate},
                                    {QStringLiteral("TM"), FT::ftTime},
                                    {QStringLiteral("DT"), FT::ftDateTime},
                                    {QStringLiteral("BL"), FT::ftBlob},
                                    {QStringLiteral("G"), FT::ftGraphic},
                                    {QStringLiteral("GU"), FT::ftGuid},
                                    {QStringLiteral("M"), FT::ftWideMemo}},
                                   {});
        // Section 0 is the DROP line, section 1 the CREATE line. No table declares these columns,
        // so each type follows from the field type; the size 10 of S does not appear.
        QCOMPARE(ExportSQL(*dataSet).section(QStringLiteral("\r\n"), 1, 1),
                 QStringLiteral("CREATE TABLE [t]([S] TEXT, [I] INTEGER, [B] BOOLEAN, [F] FLOAT, [C] CURRENCY, "
                                "[D] DATE, [TM] TIME, [DT] DATETIME, [BL] BLOB, [G] GRAPHIC, [GU] GUID, [M] TEXT);"));
    }

    void WritesLiteralsByType_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        // An empty but non-null byte array must stay apart from a null variant: the first is a
        // blob of length zero, the second is SQL null.
        QTest::newRow("zero-byte blob") << TFieldType::ftBlob << QVariant(QByteArray("")) << "x''";
        QTest::newRow("NULL blob") << TFieldType::ftBlob << QVariant() << "null";
        QTest::newRow("blob, upper-case hex") << TFieldType::ftBlob << QVariant(QByteArray("\x0A\xBC")) << "x'0ABC'";
        QTest::newRow("apostrophes doubled") << TFieldType::ftWideString << QVariant(u"it's 'x'"_qs) << "'it''s ''x'''";
        QTest::newRow("Boolean") << TFieldType::ftBoolean << QVariant(true) << "1";
        QTest::newRow("Date") << TFieldType::ftDate << QVariant(QDate(2024, 2, 29)) << "'2024-02-29'";
    }
    void WritesLiteralsByType()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        auto dataSet = MakeDataSet({{QStringLiteral("V"), type, 20}}, {{value}});
        // The line is counted from 0: DROP, CREATE, a blank line, INSERT INTO, then VALUES.
        QCOMPARE(ExportSQL(*dataSet).section(QStringLiteral("\r\n"), 4, 4),
                 QStringLiteral("VALUES(") + literal + QStringLiteral(");"));
    }

    void StopsAtAFieldWithoutLiteralAfterTheEarlierStatements()
    {
        // Row 1 passes because null can be written whatever the field type. Row 2 holds a real
        // value in V and raises the error, so row 3 is not reached and the file ends after the
        // statement for row 1.
        auto dataSet = MakeDataSet<TTestMemDataSet>(
            {{QStringLiteral("A"), TFieldType::ftInteger}, {QStringLiteral("V"), TFieldType::ftVariant}},
            {{1, QVariant()}, {2, QVariant(u"v"_qs)}, {3, QVariant()}});
        QCOMPARE(dataSet->FieldByName(QStringLiteral("V"))->DataType(), TFieldType::ftVariant);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("t.sql"));
        QString message;
        try {
            ExportDataSetToSQL(dataSet.get(), fileName, QStringLiteral("t"));
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Cannot export field V: no SQL representation for field type ftVariant"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("DROP TABLE IF EXISTS [t];\r\nCREATE TABLE [t]([A] INTEGER, [V] TEXT);\r\n\r\n"
                                "INSERT INTO [t]([A], [V])\r\nVALUES(1, null);\r\n\r\n"));
    }

    // The statements are written in pieces: a failing device stops the export with its error,
    // and what reached it is the script's start, cut after a whole statement.
    void AFailingStreamStopsTheExportAfterWholeStatements_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("limit");
        // DROP and CREATE take 75 bytes and each of the three inserts 55, 240 in all. A limit of
        // 10 therefore falls inside the header and 100 inside the first insert. In the last row,
        // 20000 inserts of at least 55 bytes make over 1,100,000 bytes, well past 600000.
        QTest::newRow("fails at the header") << 3 << qint64(10);
        QTest::newRow("fails at the last piece") << 3 << qint64(100);
        QTest::newRow("fails after pieces of many rows") << 20000 << qint64(600000);
    }
    void AFailingStreamStopsTheExportAfterWholeStatements()
    {
        QFETCH(int, rows);
        QFETCH(qint64, limit);
        auto db = OpenMemoryDatabase(
            QStringLiteral("create table t(id INTEGER, name TEXT);"
                           "insert into t with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                           " select i, 'name ' || i from n;")
                .arg(rows));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select * from t order by id"));
        // A complete export gives the reference. The export to the failing device uses the same
        // data set again, so it has to begin at the first row once more.
        const QByteArray whole = [&] {
            TSQLExporter exporter;
            exporter.SetDataSet(dataSet.get());
            exporter.SetTableName(QStringLiteral("t"));
            return exporter.ExportToBytes();
        }();
        // If the whole script fitted into the limit, the device would have no reason to fail.
        QVERIFY(whole.size() > limit);
        TFailingDevice device(limit);
        TSQLExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.SetTableName(QStringLiteral("t"));
        QString message;
        try {
            exporter.Export(device);
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Cannot write to the export stream. disk full"));
        QVERIFY(whole.startsWith(device.Written));
        // The CREATE statement and each insert end with a blank line, but DROP ends with a single
        // line break, so a cut between DROP and CREATE would be caught too.
        QVERIFY(device.Written.isEmpty() || device.Written.endsWith("\r\n\r\n"));
    }

    void RecreatesTheTableInAFreshDatabase_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("doubleQuotes");
        QTest::newRow("SQL dataset, brackets") << false << false << false;
        QTest::newRow("SQL dataset, double quotes, lower case") << false << true << true;
        QTest::newRow("keyset table") << true << false << false;
    }
    void RecreatesTheTableInAFreshDatabase()
    {
        QFETCH(bool, table);
        QFETCH(bool, lowerCase);
        QFETCH(bool, doubleQuotes);
        const auto style = UseStyle(lowerCase, doubleQuotes);
        // These values are easily lost on the way: 0.1 + 0.2 is 0.30000000000000004 and needs 17
        // significant digits, x'' and '' must not become null, and -9223372036854775808 is the
        // lowest 64-bit integer. Row 5 puts text into an INTEGER column and a blob into a TEXT
        // column, which SQLite permits, so the literal has to follow the value and not the
        // declared type.
        TTestDatabaseFile source(
            SourceTable +
            QStringLiteral("insert into t values(1, 'O''Brien \"q\" ]', 0.1 + 0.2, 3, 'line\r\nbreak', x'00FF10');"
                           "insert into t values(2, null, 1e300, -9223372036854775808, null, x'');"
                           "insert into t values(3, 'caf\u00e9 \U0001F600', -2.5e-8, 0, 'n', null);"
                           "insert into t values(4, '', 123456789.12345678, 12, '12x', randomblob(300));"
                           "insert into t values(5, 'number text', 4.0, '12x', x'0102', zeroblob(0));"));
        std::unique_ptr<TDLSQLDataSet> dataSet;
        // Both branches end in the same base pointer, so the export and the checks below are
        // shared. The table needs its database and name before Open.
        if (table) {
            auto keyset = std::make_unique<TDLTable>();
            keyset->SetDatabase(source.Database.get());
            keyset->SetTableName(QStringLiteral("t"));
            keyset->Open();
            dataSet = std::move(keyset);
        } else {
            dataSet = OpenSQLDataSet(*source.Database, QStringLiteral("select * from t"));
        }
        QTemporaryDir folder;
        const QString scriptFile = folder.filePath(QStringLiteral("t.sql"));
        ExportDataSetToSQL(dataSet.get(), scriptFile, QStringLiteral("t"));
        QFile file(scriptFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray script = file.readAll();
        QVERIFY(!script.startsWith("\xEF\xBB\xBF"));
        // Equal counts mean that no line feed stands without a carriage return. The break inside
        // the text of row 1 is itself CR LF, so it does not upset the count.
        QCOMPARE(script.count("\r\n"), script.count("\n"));

        // The fresh database already holds a t with another column and one row, so CREATE succeeds
        // only if the script's DROP has run before it.
        auto fresh = OpenDatabase(folder.filePath(QStringLiteral("fresh.db")),
                                  QStringLiteral("create table t(x); insert into t values(1);"));
        fresh->Execute(QString::fromUtf8(script));
        fresh->Execute(QStringLiteral("attach '%1' as src").arg(source.FileName));
        QCOMPARE(DifferingRows(*fresh), 0);
        // The comparison above would accept a row inserted twice; the count would not.
        auto count = OpenSQLDataSet(*fresh, QStringLiteral("select count(*) from main.t"));
        QCOMPARE(count->Fields().front()->AsVariant().toLongLong(), 5);
    }
};

QTEST_GUILESS_MAIN(TSQLExporterTest)
#include "TSQLExporterTest.moc"
