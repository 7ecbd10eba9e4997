/*
 * Exports small data sets to CSV in memory and compares the complete text, header and line ends
 * included. MakeDataSet supplies typed columns with chosen values, while one test reads a real
 * SQLite table whose values do not match their column types. ExportCSV passes the options to a new
 * exporter for each call, so no setting carries over between exports. Doubles are also read back
 * and compared bit by bit.
 */
#include "transfer/TCSVExporter.h"

#include "ExportTestSupport.h"
#include "platform/dataaccess/TField.h"

#include <QLocale>
#include <QTest>

#include <charconv>
#include <clocale>
#include <cstring>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Tests fill this by position as {delimiter, alwaysQuote, includeBlobs}. Swapping the two bool
// fields would still compile and would silently change what those tests export.
struct TCSVOptions
{
    QChar Delimiter = u',';
    bool AlwaysQuote = false;
    bool IncludeBlobs = true;
};

// The exporter writes UTF-8 because the bytes are decoded as UTF-8 on return. Without a jsonb
// argument the exporter gets a null pointer, and a blob is then handled as plain bytes.
QString ExportCSV(TDataSet &dataSet, const TCSVOptions &options = {},
                  const std::shared_ptr<IJsonbTexts> &jsonb = nullptr)
{
    TCSVExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetDelimiter(options.Delimiter);
    exporter.SetEncoding(TEncoding::UTF8());
    exporter.SetAlwaysQuoteTextValues(options.AlwaysQuote);
    exporter.SetIncludeBlobs(options.IncludeBlobs);
    exporter.SetJsonbTexts(jsonb);
    return QString::fromUtf8(exporter.ExportToBytes());
}

/// The bits of the double the text reads back to, in the C locale's notation.
quint64 ReadBackBits(const QString &text)
{
    // std::from_chars ignores the C locale, so the result is the same while the German locale is
    // active.
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The whole text has to be consumed: "0,1" would stop at the comma and fail here. The value
    // returned then has a zero upper half, which makes it a subnormal double that no test row
    // uses.
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size())
        return 0xDEADBEEF;
    quint64 bits = 0;
    // Compares representations rather than values, so a difference in the last bit is noticed.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The tests share no state; the one that changes the process-wide locales puts them back itself.
class TCSVExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void WritesOneValueByItsRules_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<bool>("alwaysQuote");
        QTest::addColumn<bool>("includeBlobs");
        QTest::addColumn<QString>("cell");
        const QChar comma = u',';
        const auto text = TFieldType::ftWideString;
        QTest::newRow("plain text") << text << QVariant(u"abc"_qs) << comma << false << true << "abc";
        QTest::newRow("a comma is quoted") << text << QVariant(u"a,b"_qs) << comma << false << true << "\"a,b\"";
        QTest::newRow("quotes are doubled")
            << text << QVariant(u"say \"hi\""_qs) << comma << false << true << "\"say \"\"hi\"\"\"";
        QTest::newRow("CR LF is quoted") << text << QVariant(u"a\r\nb"_qs) << comma << false << true << "\"a\r\nb\"";
        // Empty text and NULL must stay distinguishable: the first is written as two quotes, the
        // second as nothing at all.
        QTest::newRow("empty text is two quotes")
            << text << QVariant(QString(u""_qs)) << comma << false << true << "\"\"";
        QTest::newRow("NULL text is an empty cell") << text << QVariant() << comma << false << true << "";
        QTest::newRow("memo with a comma")
            << TFieldType::ftWideMemo << QVariant(u"x,y"_qs) << comma << false << true << "\"x,y\"";
        // Quoting depends on the delimiter in use, so a comma is ordinary text once fields are
        // separated by semicolons.
        QTest::newRow("semicolon: a comma needs no quotes")
            << text << QVariant(u"a,b"_qs) << QChar(u';') << false << true << "a,b";
        QTest::newRow("semicolon: a semicolon does")
            << text << QVariant(u"a;b"_qs) << QChar(u';') << false << true << "\"a;b\"";
        QTest::newRow("always quote: text") << text << QVariant(u"abc"_qs) << comma << true << true << "\"abc\"";
        // The option covers text values only, so numbers stay bare. The blob row further down
        // shows the same for x'01AB'.
        QTest::newRow("always quote: no quotes for numbers")
            << TFieldType::ftLargeint << QVariant(qint64(42)) << comma << true << true << "42";
        QTest::newRow("integer") << TFieldType::ftInteger << QVariant(-7) << comma << false << true << "-7";
        QTest::newRow("Boolean, its string form")
            << TFieldType::ftBoolean << QVariant(true) << comma << false << true << "True";
        QTest::newRow("blob with blobs") << TFieldType::ftBlob << QVariant(QByteArray("\x01\xAB")) << comma << false
                                         << true << "x'01AB'";
        QTest::newRow("blob with blobs, quoting always")
            << TFieldType::ftBlob << QVariant(QByteArray("\x01\xAB")) << comma << true << true << "x'01AB'";
        QTest::newRow("blob without blobs")
            << TFieldType::ftBlob << QVariant(QByteArray("\x01\xAB")) << comma << false << false << "(BLOB)";
        // Blobs keep the same distinction as text: zero bytes give x'', NULL gives an empty cell.
        QTest::newRow("empty blob") << TFieldType::ftBlob << QVariant(QByteArray("")) << comma << false << true
                                    << "x''";
        QTest::newRow("NULL blob") << TFieldType::ftBlob << QVariant() << comma << false << true << "";
    }
    void WritesOneValueByItsRules()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QChar, delimiter);
        QFETCH(bool, alwaysQuote);
        QFETCH(bool, includeBlobs);
        QFETCH(QString, cell);
        auto dataSet = MakeDataSet({{QStringLiteral("V"), type, 20}}, {{value}});
        // The header follows the text rule, so it gains quotes together with the values even when
        // the column is a number or a blob.
        const QString header = alwaysQuote ? QStringLiteral("\"V\"") : QStringLiteral("V");
        // The last record ends with CR LF too, so an empty cell still leaves a line of its own.
        QCOMPARE(ExportCSV(*dataSet, {delimiter, alwaysQuote, includeBlobs}), header + "\r\n" + cell + "\r\n");
    }

    // Column names are quoted and escaped like text values, although the columns are integers. In
    // the second export the names get quotes because of the option, even e, while 1, 2 and 3 do
    // not.
    void WritesHeaderNamesByTheTextRule()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("a,b"), TFieldType::ftInteger},
                                    {QStringLiteral("c\"d"), TFieldType::ftInteger},
                                    {QStringLiteral("e"), TFieldType::ftInteger}},
                                   {{1, 2, 3}});
        QCOMPARE(ExportCSV(*dataSet), QStringLiteral("\"a,b\",\"c\"\"d\",e\r\n1,2,3\r\n"));
        QCOMPARE(ExportCSV(*dataSet, {u';', true, true}), QStringLiteral("\"a,b\";\"c\"\"d\";\"e\"\r\n1;2;3\r\n"));
    }

    void WritesDoublesAsTheirShortestExactText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("german");
        // Each value runs under both locales with the same expected text, so a decimal comma or a
        // grouping mark would fail the German rows.
        for (const bool german : {false, true}) {
            const char *where = german ? "de_DE" : "C";
            QTest::addRow("0.1 %s", where) << 0.1 << "0.1" << german;
            // The sum is not the double nearest to 0.3, so it takes 17 significant digits to read
            // back exactly.
            QTest::addRow("0.1 + 0.2 %s", where) << 0.1 + 0.2 << "0.30000000000000004" << german;
            QTest::addRow("1e300 %s", where) << 1e300 << "1e+300" << german;
            QTest::addRow("-2.5e-8 %s", where) << -2.5e-8 << "-2.5e-08" << german;
            QTest::addRow("123456789.12345678 %s", where) << 123456789.12345678 << "123456789.12345678" << german;
            QTest::addRow("integral 3 %s", where) << 3.0 << "3" << german;
        }
    }
    void WritesDoublesAsTheirShortestExactText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(bool, german);
        const QLocale oldDefault;
        // Copied into a byte array at once, because a later setlocale call may overwrite the
        // string it returns.
        const QByteArray oldCLocale = std::setlocale(LC_ALL, nullptr);
        if (german) {
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
        // QCOMPARE returns from the function when it fails, so the restore has to run from a
        // guard; otherwise the German locale would leak into later tests.
        const auto restore = qScopeGuard([&] {
            QLocale::setDefault(oldDefault);
            std::setlocale(LC_ALL, oldCLocale.constData());
        });
        for (const TFieldType type : {TFieldType::ftFloat, TFieldType::ftCurrency}) {
            auto dataSet = MakeDataSet({{QStringLiteral("F"), type}}, {{value}});
            const QString csv = ExportCSV(*dataSet, {u';', false, true});
            QCOMPARE(csv, QStringLiteral("F\r\n") + text + QStringLiteral("\r\n"));
            // This checks the expected text itself. Since the CSV has just been found equal to it,
            // the exported number also reads back to the same double.
            QCOMPARE(ReadBackBits(text), Bits(value));
        }
    }

    // SQLite keeps a value that does not fit its column's type, so integer column i can hold a
    // blob and integer column f can hold text. Blob treatment follows the stored value: i gives
    // x'01AB' or (BLOB). Empty text follows the column: it is an empty cell in f but two quotes in
    // t.
    void WritesWhatASQLDataSetStoresAgainstTheColumnType_data()
    {
        QTest::addColumn<bool>("includeBlobs");
        QTest::addColumn<QString>("csv");
        QTest::newRow("with blobs") << true
                                    << "i,f,t,b,r\r\n"
                                       "x'01AB',,\"\",x'01AB',0.30000000000000004\r\n"
                                       "7,abc,\"a,b\",,0.1\r\n";
        QTest::newRow("without blobs") << false
                                       << "i,f,t,b,r\r\n"
                                          "(BLOB),,\"\",(BLOB),0.30000000000000004\r\n"
                                          "7,abc,\"a,b\",,0.1\r\n";
    }
    void WritesWhatASQLDataSetStoresAgainstTheColumnType()
    {
        QFETCH(bool, includeBlobs);
        QFETCH(QString, csv);
        auto db = OpenMemoryDatabase(
            QStringLiteral("create table t(n integer primary key, i integer, f integer, t text, b blob, r real);"
                           "insert into t values(1, x'01AB', '', '', x'01AB', 0.1 + 0.2);"
                           "insert into t values(2, 7, 'abc', 'a,b', null, 0.1);"));
        // Sorting by n fixes the row order without exporting n.
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select i, f, t, b, r from t order by n"));
        QCOMPARE(ExportCSV(*dataSet, {u',', false, includeBlobs}), csv);
    }

    // Bytes the fake knows are written as their JSON text, which then follows the text rule: [1,2]
    // is quoted for its comma, {} is not. The third value was never declared, so it falls back to
    // (BLOB).
    void WritesTheJSONTextOfJSONBWithoutBlobs()
    {
        auto jsonb = std::make_shared<TFakeJsonbTexts>();
        jsonb->Declare(QByteArray("\x0C\x01"), QStringLiteral("[1,2]"));
        jsonb->Declare(QByteArray("\x0C\x02"), QStringLiteral("{}"));
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}},
                                   {{QByteArray("\x0C\x01")}, {QByteArray("\x0C\x02")}, {QByteArray("\x01")}});
        QCOMPARE(ExportCSV(*dataSet, {u',', false, false}, jsonb),
                 QStringLiteral("B\r\n\"[1,2]\"\r\n{}\r\n(BLOB)\r\n"));
        // With blobs the bytes themselves are written, JSONB or not.
        QCOMPARE(ExportCSV(*dataSet, {u',', false, true}, jsonb),
                 QStringLiteral("B\r\nx'0C01'\r\nx'0C02'\r\nx'01'\r\n"));
    }
};

QTEST_GUILESS_MAIN(TCSVExporterTest)
#include "TCSVExporterTest.moc"
