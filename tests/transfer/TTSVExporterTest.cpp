/*
 * Checks the tab-separated writer: the bytes it produces and the messages it leaves in an error
 * log. A shared helper builds a fresh exporter for each export, sets the data set, encoding and
 * optional parts, and returns bytes that the tests compare in full. Values a line cannot hold turn
 * into markers, and each kind of marker adds one message to the log, however many cells it
 * replaces.
 */
#include "transfer/TTSVExporter.h"

#include "ExportTestSupport.h"
#include "platform/dataaccess/TField.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QByteArray ExportTSV(TDataSet &dataSet, QStringList *log = nullptr, bool preamble = false,
                     const std::shared_ptr<IJsonbTexts> &jsonb = nullptr)
{
    TTSVExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetEncoding(TEncoding::UTF8());
    exporter.SetWriteEncodingPreamble(preamble);
    exporter.SetErrorLog(log);
    exporter.SetJsonbTexts(jsonb);
    // Settings of the CSV writer change nothing here.
    exporter.SetDelimiter(u',');
    exporter.SetIncludeBlobs(true);
    return exporter.ExportToBytes();
}

const QString InvalidMessage =
    QStringLiteral("Columns containing TAB, CR or LF characters have been saved as [INVALID_DATA]");
const QString BlobMessage = QStringLiteral("Columns containing BLOB data have been saved as [BLOB_DATA]");

} // namespace

class TTSVExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The second row holds an empty text and three NULLs and comes out as three tabs, since both
    // are written as nothing. The sum 0.1 + 0.2 needs 17 significant digits to read back as the
    // same double.
    void WritesRowsWithoutQuotes()
    {
        auto dataSet = MakeDataSet(
            {{QStringLiteral("T"), TFieldType::ftWideString, 20},
             {QStringLiteral("I"), TFieldType::ftLargeint},
             {QStringLiteral("F"), TFieldType::ftFloat},
             {QStringLiteral("B"), TFieldType::ftBoolean}},
            {{u"a,\"b\""_qs, qint64(5), 0.1 + 0.2, false}, {QString(u""_qs), QVariant(), QVariant(), QVariant()}});
        QStringList log;
        QCOMPARE(ExportTSV(*dataSet, &log),
                 QByteArray("T\tI\tF\tB\r\na,\"b\"\t5\t0.30000000000000004\tFalse\r\n\t\t\t\r\n"));
        QVERIFY(log.isEmpty());
    }

    void ReplacesAndReportsWhatALineCannotHold_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("a memo with a line break, twice: one message")
            << QList<QVariantList>{{u"line1\r\nline2"_qs, QVariant()}, {u"a\tb"_qs, QVariant()}}
            << QByteArray("M\tB\r\n[INVALID_DATA]\t\r\n[INVALID_DATA]\t\r\n") << QStringList{InvalidMessage};
        QTest::newRow("a blob") << QList<QVariantList>{{u"x"_qs, QByteArray("\x01\x02")}}
                                << QByteArray("M\tB\r\nx\t[BLOB_DATA]\r\n") << QStringList{BlobMessage};
        // The blob is met in the first row and the line break in the second, yet the log starts
        // with the message on invalid data: the order of messages does not follow the rows.
        QTest::newRow("both, invalid data first")
            << QList<QVariantList>{{u"x"_qs, QByteArray("\x01")}, {u"a\nb"_qs, QVariant()}}
            << QByteArray("M\tB\r\nx\t[BLOB_DATA]\r\n[INVALID_DATA]\t\r\n") << QStringList{InvalidMessage, BlobMessage};
    }
    void ReplacesAndReportsWhatALineCannotHold()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QByteArray, tsv);
        QFETCH(QStringList, log);
        auto dataSet = MakeDataSet(
            {{QStringLiteral("M"), TFieldType::ftWideMemo}, {QStringLiteral("B"), TFieldType::ftBlob}}, rows);
        QStringList errors;
        QCOMPARE(ExportTSV(*dataSet, &errors), tsv);
        QCOMPARE(errors, log);
        // A second run starts with clear flags and reports again.
        errors.clear();
        ExportTSV(*dataSet, &errors);
        QCOMPARE(errors, log);
        // Without a log nothing is reported, and the text is the same.
        QCOMPARE(ExportTSV(*dataSet), tsv);
    }

    void WritesAPreambleBeforeTheHeader()
    {
        auto dataSet = MakeNumberedDataSet(1);
        QCOMPARE(ExportTSV(*dataSet, nullptr, true), QByteArray("\xEF\xBB\xBFID\tNAME\r\n1\tname1\r\n"));
    }

    void WritesJSONTextForJSONBAndMarksOtherBinaryValues()
    {
        auto jsonb = std::make_shared<TFakeJsonbTexts>();
        // The bytes 0C 01 are declared to stand for [1,2] and are written as that text. The byte
        // 05 is not declared, so it gets the blob marker and causes the single message; NULL gives
        // an empty line.
        jsonb->Declare(QByteArray("\x0C\x01"), QStringLiteral("[1,2]"));
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}},
                                   {{QByteArray("\x0C\x01")}, {QByteArray("\x05")}, {QVariant()}});
        QStringList log;
        QCOMPARE(ExportTSV(*dataSet, &log, false, jsonb), QByteArray("B\r\n[1,2]\r\n[BLOB_DATA]\r\n\r\n"));
        QCOMPARE(log, QStringList{BlobMessage});
    }

    void WritesWhatASQLDataSetStoresAgainstTheColumnType()
    {
        // SQLite lets a value keep its own type in a column of another: the blob stays a blob in
        // the integer column, and 'text' cannot become a number in the real one. The writer goes
        // by the stored value.
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(n integer primary key, i integer, r real);"
                                                    "insert into t values(1, x'01', 'text');"
                                                    "insert into t values(2, 3, 2.5);"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select i, r from t order by n"));
        QStringList log;
        QCOMPARE(ExportTSV(*dataSet, &log), QByteArray("i\tr\r\n[BLOB_DATA]\ttext\r\n3\t2.5\r\n"));
        QCOMPARE(log, QStringList{BlobMessage});
    }
};

QTEST_GUILESS_MAIN(TTSVExporterTest)
#include "TTSVExporterTest.moc"
