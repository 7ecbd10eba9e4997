// The literals the SQL script writers append: every form compared with the one-value helpers
// they stand in for (floats over special values and random bit patterns, quoted texts, blobs),
// and every field of an in-memory dataset and of real SQLite tables (values stored against their
// column's type among them) compared with FieldValueToSQLLiteral.
#include "transfer/SQLLiteralAppender.h"

#include "ExportTestSupport.h"
#include "datasets/FieldValueLiterals.h"
#include "values/SQLBlobLiterals.h"
#include "values/SQLLiterals.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The literal is appended to a text that is not empty, as a script writer would do, and the 7
// characters of the prefix are cut off again. If the prefix were replaced, the cut would shorten
// the literal and the comparison would fail.
QString FloatText(double value)
{
    QString text = QStringLiteral("prefix ");
    AppendFloatSQLLiteral(text, value);
    return text.mid(7);
}

/// Every record and field of the dataset: the appended literal (after a prefix, which stays) and
/// FieldValueToSQLLiteral's answer agree; the first difference as "record, field: ours / theirs".
QString FirstDifference(TDataSet &dataSet)
{
    // One appender serves the whole dataset, so anything it keeps from one field or record to the
    // next is put to the test as well.
    TSQLLiteralAppender appender;
    int record = 0;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        ++record;
        for (const auto &field : dataSet.Fields()) {
            QString expected;
            const bool expectedOk = FieldValueToSQLLiteral(field.get(), expected);
            QString ours = QStringLiteral("VALUES(");
            const bool ok = appender.Append(field.get(), ours);
            const QString literal = ours.mid(7);
            // Failure has to agree too: when neither side has a literal, nothing may have been
            // added after the prefix. In the message, the last arg call fills its five places in
            // one pass, so a percent sign inside a literal is not taken for a place marker.
            if (!ours.startsWith(QStringLiteral("VALUES(")) || ok != expectedOk || literal != expected)
                return QStringLiteral("%1, %2: %3 %4 / %5 %6")
                    .arg(record)
                    .arg(field->FieldName(), ok ? u"ok"_qs : u"failed"_qs, literal,
                         expectedOk ? u"ok"_qs : u"failed"_qs, expected);
        }
    }
    // A dataset without records would compare nothing and seem to agree, so it counts as a
    // difference.
    return record > 0 ? QString() : QStringLiteral("no records");
}

// SQLite lets a value be stored against its column's declared type, and the rows use that. The
// first two mostly fit, with the lowest 64-bit integer and an empty blob in the second. The third
// puts words into number and date columns, where they stay text, and the fourth puts blobs nearly
// everywhere. The fifth is NULL but for one number, and the last holds extremes and lone
// apostrophes. randomblob differs from run to run, which does no harm because both sides read the
// same stored value.
const QString StoredValuesSQL = QStringLiteral(
    "create table v(i INTEGER, r REAL, t TEXT, b BLOB, n, f BOOLEAN, d DATE, dt DATETIME, tm TIME, c CURRENCY,"
    " s SMALLINT, vc VARCHAR(10), g GUID, num NUMERIC);"
    "insert into v values(1, 2.5, 'it''s', x'00FF', 7, 1, '2024-02-29', '2024-02-29 13:45:10', '13:45:10', 12.5,"
    " 3, 'short', x'00112233445566778899AABBCCDDEEFF', 10);"
    "insert into v values(-9223372036854775808, 1e300, 'caf\u00e9 \U0001F600', x'', 2.5, 0, 45000.5, 45000.25,"
    " 0.5, -0.1, -32768, '', '{00112233-4455-6677-8899-AABBCCDDEEFF}', 1.5);"
    "insert into v values('12 apples', 'x', 5, 'text', x'05', 'yes', 'not a date', 'never', 'noon', 'free',"
    " 'many', 12, 'no guid', 'n/a');"
    "insert into v values(x'0102', x'03', x'04', 4.75, 'word', x'06', x'07', x'08', x'09', x'0A', x'0B', x'0C',"
    " x'0D', x'0E');"
    "insert into v values(null, 3, null, null, null, null, null, null, null, null, null, null, null, null);"
    "insert into v values(9223372036854775807, -2.5e-8, '''', randomblob(300), -0.0, 2, '1899-12-30', "
    " '9999-12-31 23:59:59.999', '00:00:00', 0.1 + 0.2, 0, '''''', null, 123456789012);");

} // namespace

class SQLLiteralAppenderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FloatsAreWrittenAsTheFloatLiteral_data()
    {
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        // The values sit where a number's text changes form: signed zero, values that are not
        // finite, the step from fixed to scientific notation, and the ends of the double range.
        // 0.1 + 0.2 is 0.30000000000000004 and needs 17 digits. From 2^53 on doubles lie 2 apart,
        // so 2^53 + 2 is the next one.
        const struct
        {
            const char *Name;
            double Value;
        } cases[] = {
            {"zero", 0.0},
            {"negative zero", -0.0},
            {"NaN", std::numeric_limits<double>::quiet_NaN()},
            {"infinity", inf},
            {"negative infinity", -inf},
            {"one", 1.0},
            {"minus one", -1.0},
            {"a half", 0.5},
            {"tenth", 0.1},
            {"sum of tenths", 0.1 + 0.2},
            {"1.25", 1.25},
            {"the fixed notation's last small exponent", 0.000123},
            {"the first scientific small exponent", 0.0000123},
            {"seventeen digits whole", 12345678901234567.0},
            {"eighteen digits whole", 123456789012345678.0},
            {"1e17", 1e17},
            {"1e16", 1e16},
            {"1e20", 1e20},
            {"1e300", 1e300},
            {"-2.5e-8", -2.5e-8},
            {"largest", std::numeric_limits<double>::max()},
            {"smallest normal", std::numeric_limits<double>::min()},
            {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
            {"lowest", std::numeric_limits<double>::lowest()},
            {"many digits", 123456789.12345678},
            {"2^53", 9007199254740992.0},
            {"2^53 + 2", 9007199254740994.0},
            {"a third", 1.0 / 3.0},
            {"minus two thirds", -2.0 / 3.0},
            {"one thousandth", 0.001},
            {"999.9999999999999", 999.9999999999999},
            {"9.9999999999999999e22", 9.9999999999999999e22},
        };
        for (const auto &c : cases)
            QTest::newRow(c.Name) << c.Value;
    }
    void FloatsAreWrittenAsTheFloatLiteral()
    {
        QFETCH(double, value);
        QCOMPARE(FloatText(value), FloatToSQLLiteral(value));
    }

    void RandomFloatsAreWrittenAsTheFloatLiteral_data()
    {
        QTest::addColumn<int>("spread");
        QTest::newRow("any bit pattern") << 0;
        QTest::newRow("amounts with two decimals") << 1;
        QTest::newRow("small integers") << 2;
    }
    void RandomFloatsAreWrittenAsTheFloatLiteral()
    {
        QFETCH(int, spread);
        QRandomGenerator random(20261218u + quint32(spread));
        for (int i = 0; i < 200000; ++i) {
            double value = 0;
            if (spread == 0) {
                // Copying raw bits reaches values that arithmetic on small numbers would not, such
                // as subnormals. About one pattern in 2048 has all exponent bits set and is a NaN
                // or an infinity.
                const quint64 bits = random.generate64();
                std::memcpy(&value, &bits, sizeof value);
            } else if (spread == 1) {
                // The remainder is unsigned and must become signed before the subtraction, or a
                // low draw would wrap round to a huge number. A draw of 0 gives -50000000 and so
                // -500000.00; the highest, 99999999, gives 499999.99.
                value = double(qint64(random.generate64() % 100000000) - 50000000) / 100.0;
            } else {
                value = double(qint64(random.generate() % 2000001) - 1000000);
            }
            const QString ours = FloatText(value);
            // The bits are reported as 16 hexadecimal digits, zero-filled, because decimal text
            // cannot tell one NaN from another.
            if (ours != FloatToSQLLiteral(value))
                QFAIL(qPrintable(QStringLiteral("%1 (bits %2): %3, expected %4")
                                     .arg(value, 0, 'g', 17)
                                     .arg(Bits(value), 16, 16, QLatin1Char('0'))
                                     .arg(ours, FloatToSQLLiteral(value))));
        }
    }

    void TextsAreQuotedWithTheirApostrophesDoubled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << u"plain text"_qs;
        QTest::newRow("one apostrophe") << u"'"_qs;
        QTest::newRow("apostrophes only") << u"'''"_qs;
        QTest::newRow("apostrophes at both ends") << u"'quoted'"_qs;
        QTest::newRow("inside") << u"O'Brien's"_qs;
        QTest::newRow("double quotes stay") << u"say \"hi\""_qs;
        QTest::newRow("line breaks stay") << u"a\r\nb\nc\r"_qs;
        QTest::newRow("surrogate pair") << u"\U0001F600's"_qs;
        // Half a surrogate pair is no valid Unicode, yet a QString can hold it. It must pass
        // through as it is, with the apostrophe after it still treated as one.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"'"_qs;
        // The text goes on after the NUL, so code that stopped at a terminating zero would lose
        // the x and the apostrophe.
        QTest::newRow("NUL character") << QString(QChar(0)) + u"x'"_qs;
    }
    void TextsAreQuotedWithTheirApostrophesDoubled()
    {
        QFETCH(QString, text);
        QString out = QStringLiteral("(");
        AppendQuotedSQLString(out, text);
        QCOMPARE(out, QStringLiteral("(") + QuotedSQLString(text));
    }

    void BlobsAreWrittenAsHexLiterals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("zero byte") << QByteArray(1, '\0');
        QTest::newRow("every byte") << [] {
            QByteArray all;
            for (int i = 0; i < 256; ++i)
                all.append(char(i));
            return all;
        }();
        QTest::newRow("apostrophe") << QByteArray("'");
    }
    void BlobsAreWrittenAsHexLiterals()
    {
        QFETCH(QByteArray, bytes);
        QString out = QStringLiteral(", ");
        AppendBlobSQLLiteral(out, bytes);
        QCOMPARE(out, QStringLiteral(", ") + BytesToBlobLiteral(bytes));
    }

    void InMemoryFieldsGiveTheFieldLiteral()
    {
        using FT = TFieldType;
        // Three records: ordinary values, NULL in all 15 fields, then edge values such as empty
        // texts, zeros and an empty blob. The bytes 00 FF are given with their length because a
        // constructor looking for a terminating zero would see none. The fraction of
        // 2958465.999988426 times 86400 is 86399, the last second of a day.
        auto dataSet = MakeDataSet<TTestMemDataSet>(
            {{QStringLiteral("WS"), FT::ftWideString, 20},
             {QStringLiteral("S"), FT::ftString, 20},
             {QStringLiteral("WM"), FT::ftWideMemo},
             {QStringLiteral("M"), FT::ftMemo},
             {QStringLiteral("I"), FT::ftInteger},
             {QStringLiteral("L"), FT::ftLargeint},
             {QStringLiteral("B"), FT::ftBoolean},
             {QStringLiteral("F"), FT::ftFloat},
             {QStringLiteral("C"), FT::ftCurrency},
             {QStringLiteral("D"), FT::ftDate},
             {QStringLiteral("TM"), FT::ftTime},
             {QStringLiteral("DT"), FT::ftDateTime},
             {QStringLiteral("BL"), FT::ftBlob},
             {QStringLiteral("G"), FT::ftGraphic},
             {QStringLiteral("GU"), FT::ftGuid, 38}},
            {{u"it's"_qs, u"plain"_qs, u"line\r\nbreak 'q'"_qs, u"memo"_qs, -70000, qint64(-9223372036854775807LL),
              true, 0.1 + 0.2, 12.5, 45351.0, 0.5729166666666666, 45351.04375, QByteArray("\x00\xFF", 2),
              QByteArray("GIF89a"), u"{00112233-4455-6677-8899-AABBCCDDEEFF}"_qs},
             {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
              QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
             {u""_qs, u"''"_qs, u""_qs, u"'"_qs, 0, qint64(0), false, -1e300, -0.5, 0.0, 0.0, 2958465.999988426,
              QByteArray(""), QByteArray("x"), QVariant()}});
        // The integer fields of the first and third records now hold text and bytes, as SQLite
        // columns can, so the literal has to follow the stored value and not the field type alone.
        dataSet->DeclareText(1, QStringLiteral("I"), QStringLiteral("12 apples"));
        dataSet->DeclareBytes(3, QStringLiteral("L"), QByteArray("\x01\x02", 2));
        QCOMPARE(FirstDifference(*dataSet), QString());
    }

    // ftVariant has no literal, so Append returns false and the text keeps what it had. The second
    // record shows that NULL does not depend on the type: the same field then succeeds and appends
    // null.
    void AFieldWithoutLiteralFailsAndLeavesTheTextAlone()
    {
        auto dataSet = MakeDataSet<TTestMemDataSet>({{QStringLiteral("V"), TFieldType::ftVariant}},
                                                    {{QVariant(u"v"_qs)}, {QVariant()}});
        TSQLLiteralAppender appender;
        QString out = QStringLiteral("VALUES(");
        QVERIFY(!appender.Append(dataSet->Fields().front().get(), out));
        QCOMPARE(out, QStringLiteral("VALUES("));
        dataSet->Next();
        QVERIFY(appender.Append(dataSet->Fields().front().get(), out));
        QCOMPARE(out, QStringLiteral("VALUES(null"));
    }

    void SQLiteFieldsGiveTheFieldLiteral_data()
    {
        QTest::addColumn<bool>("keyset");
        QTest::newRow("query") << false;
        QTest::newRow("keyset table") << true;
    }
    void SQLiteFieldsGiveTheFieldLiteral()
    {
        QFETCH(bool, keyset);
        // The database is declared before the dataset that reads from it, so it is destroyed after
        // it.
        auto db = OpenMemoryDatabase(StoredValuesSQL);
        auto dataSet = OpenTableRows(*db, QStringLiteral("v"), keyset);
        QCOMPARE(FirstDifference(*dataSet), QString());
    }
};

QTEST_GUILESS_MAIN(SQLLiteralAppenderTest)
#include "SQLLiteralAppenderTest.moc"
