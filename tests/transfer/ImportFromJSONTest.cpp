/*
 * Checks the JSON import from single values up to whole documents. FillOne wraps one JSON value in
 * an object, has FillRecordFromJSON put it into a one-field in-memory record and returns a text,
 * so a table row can name a value, NULL or an error message alike. The document tests hand
 * ImportJSONDataSet a QBuffer and look at the fields, records and state it leaves. The round trip
 * joins both ends: TJSONExporter writes rows of seeded random values, the importer builds a new
 * dataset from those bytes, and the two are walked side by side.
 */
#include "transfer/ImportFromJSON.h"

#include "ExportTestSupport.h"
#include "ImportTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/json/TJsonDocument.h"
#include "support/RaisedMessage.h"
#include "transfer/TJSONExporter.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// What a field holds, written so that tables of cases can name it.
QString Shown(const TField &field)
{
    return ShownValue(field, QStringLiteral("(null)"), QString());
}

/// Fills a one-field record from {"v": json}; the field's shown value or "error:" and the message.
QString FillOne(TFieldType type, int size, const QByteArray &json, const TQeltJsonDocumentToBytes &converter = {})
{
    TDLMemDataSet dataSet;
    dataSet.AddField(QStringLiteral("v"), type, size);
    dataSet.Open();
    // A null byte array stands for a missing member and gives {}, while the text null gives
    // {"v":null}, a member that is there. Other values go in character for character, so 1.50
    // reaches the import with its last zero.
    const auto document =
        TJsonDocument::Parse(QByteArrayView(json.isNull() ? QByteArray("{}") : "{\"v\":" + json + "}"));
    if (!document)
        return QStringLiteral("(bad test JSON)");
    dataSet.Append();
    // The record is still being appended here; after an error the function returns without Post,
    // and the unfinished record goes with the local dataset.
    const QString error = RaisedMessage([&] { FillRecordFromJSON(dataSet, document->Root(), converter); });
    if (!error.isEmpty())
        return QStringLiteral("error:") + error;
    dataSet.Post();
    return Shown(*dataSet.Field(0));
}

QByteArray RandomBytes(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Up to 19 picks, possibly none, from characters that test JSON escaping and encoding: quotes, a
// backslash, control characters, accented and Chinese letters, an emoji.
QString RandomText(QRandomGenerator &random)
{
    static const QString alphabet = QString::fromUtf8("abc XYZ 019 \"\\/\t\r\n\x01\x1f\x7f é€ 漢字 \U0001F600'");
    QString text;
    const int length = random.bounded(20);
    for (int i = 0; i < length; ++i) {
        const int at = random.bounded(alphabet.size());
        // The emoji takes up two places in the alphabet, a high and a low surrogate. Landing on
        // either half appends the whole pair; half a pair is no valid Unicode and could not come
        // back through UTF-8 unchanged.
        if (alphabet.at(at).isSurrogate())
            text += QString::fromUtf8("\U0001F600");
        else
            text += alphabet.at(at);
    }
    return text;
}

} // namespace

class ImportFromJSONTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three different errors show how integers are read: a JSON value of the wrong kind is an
    // invalid typecast, a number that is no 64-bit integer is quoted in the message, and a whole
    // number outside the 32 bits of ftInteger fails the range check. 2147483648 is 2^31, one past
    // that range.
    void FillsEachFieldType_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char *name, TFieldType type, int size, const char *json, const QString &shown) {
            QTest::newRow(name) << type << size << (json ? QByteArray(json) : QByteArray()) << shown;
        };
        using T = TFieldType;
        row("text: string", T::ftWideString, 20, R"("héllo")", QString::fromUtf8("héllo"));
        row("text: nested object as compact ASCII", T::ftWideMemo, 0, R"({"k" : [1, "é"]})",
            QStringLiteral(R"({"k":[1,"\u00e9"]})"));
        row("text: number keeps its lexeme", T::ftWideString, 20, "1.50", "1.50");
        row("text: true", T::ftString, 20, "true", "true");
        row("text: missing member", T::ftWideString, 20, nullptr, "(null)");
        row("text: null", T::ftWideMemo, 0, "null", "(null)");
        row("integer", T::ftInteger, 0, "-2147483648", "-2147483648");
        row("integer beyond 32 bits", T::ftInteger, 0, "2147483648", "error:Range check error");
        row("integer from a string", T::ftInteger, 0, R"("12")", "error:Invalid class typecast");
        row("integer from a fraction", T::ftInteger, 0, "2.5", "error:'2.5' is not a valid integer value");
        row("integer below 32 bits", T::ftInteger, 0, "-2147483649", "error:Range check error");
        // This is 2^53 + 1, which no double holds: read through one, it would come out as
        // 9007199254740992.
        row("largeint exact", T::ftLargeint, 0, "9007199254740993", "9007199254740993");
        row("largeint beyond 64 bits", T::ftLargeint, 0, "12345678901234567890",
            "error:'12345678901234567890' is not a valid integer value");
        row("boolean", T::ftBoolean, 0, "false", "false");
        row("boolean from a number", T::ftBoolean, 0, "1", "error:Invalid class typecast");
        row("float", T::ftFloat, 0, "2E3", "2000");
        row("float from an integer", T::ftFloat, 0, "7", "7");
        row("float from a string", T::ftFloat, 0, R"("1.5")", "error:Invalid class typecast");
        row("currency rounds to ten-thousandths", T::ftCurrency, 0, "2.71828", "2.7183");
        row("currency 1.23456", T::ftCurrency, 0, "1.23456", "1.2346");
        // 0.00005 is half of one ten-thousandth, midway between 0 and 1 of them. The even
        // neighbour 0 wins; rounding halves up would show 0.0001.
        row("currency ties to even", T::ftCurrency, 0, "0.00005", "0");
        row("datetime with milliseconds", T::ftDateTime, 0, R"("2024-02-29 23:59:58.123")", "2024-02-29 23:59:58.123");
        row("datetime without seconds", T::ftDateTime, 0, R"("2024-02-29 23:59")", "2024-02-29 23:59:00.000");
        row("datetime, another notation", T::ftDateTime, 0, R"("31/12/2024")",
            "error:Invalid date/time value: 31/12/2024");
        row("datetime, no such day", T::ftDateTime, 0, R"("2023-02-29")", "error:Invalid date/time value: 2023-02-29");
        row("date", T::ftDate, 0, R"("1999-12-31")", "1999-12-31");
        row("time", T::ftTime, 0, R"("12:34:56.789")", "12:34:56.789");
        // A string meets a blob field in one of three ways: Base64 is decoded, other text that
        // parses as JSON is stored in compact form, and text that is neither leaves the field NULL
        // without an error.
        row("blob: empty string is an empty blob", T::ftBlob, 0, R"("")", "bytes:");
        // The letters stand for 0, 0, 4 and 2, six bits each, which regroup into the bytes 00 01
        // 02.
        row("blob: Base64", T::ftBlob, 0, R"("AAEC")", "bytes:00 01 02");
        // The raw literal keeps \r\n as JSON escapes, so the parsed string has a real line break,
        // which decoding skips; Aw== then adds the one byte 03.
        row("blob: Base64 with line breaks and padding", T::ftBlob, 0, R"("AAEC\r\nAw==")", "bytes:00 01 02 03");
        row("blob: a plain word is Base64", T::ftBlob, 0, R"("abcd")", "bytes:69 b7 1d");
        row("blob: JSON text in a string", T::ftBlob, 0, R"("[1, 2]")", "bytes:5b 31 2c 32 5d");
        row("blob: text that is no JSON", T::ftBlob, 0, R"("not json!")", "(null)");
        row("blob: object", T::ftGraphic, 0, R"({"a": true})", "bytes:7b 22 61 22 3a 74 72 75 65 7d");
        row("blob: number", T::ftBlob, 0, "1.50", "bytes:31 2e 35 30");
        row("guid", T::ftGuid, 38, R"("{0E984725-C51C-4BF4-9960-E1C80E27ABA0}")",
            "{0E984725-C51C-4BF4-9960-E1C80E27ABA0}");
    }
    void FillsEachFieldType()
    {
        QFETCH(TFieldType, type);
        QFETCH(int, size);
        QFETCH(QByteArray, json);
        QFETCH(QString, shown);
        QCOMPARE(FillOne(type, size, json), shown);
    }

    // An object, an array or a string holding JSON text reaches the converter as compact JSON with
    // é escaped, and the field stores the bytes it returns. A Base64 string is decoded without it,
    // so four fills make three calls.
    void ConvertsBlobJsonThroughTheConverter()
    {
        QStringList inputs;
        // The list keeps what was handed over, in order, for the comparison at the end. The JB:
        // prefix tells converted bytes from plain JSON text, and [] gives no bytes, to try an
        // empty result.
        const TQeltJsonDocumentToBytes converter = [&inputs](const QString &json) {
            inputs << json;
            return json == QStringLiteral("[]") ? QByteArray() : QByteArray("JB:") + json.toUtf8();
        };
        QCOMPARE(FillOne(TFieldType::ftBlob, 0, R"({"b" : [1, "é"]})", converter),
                 QStringLiteral("bytes:") + QString::fromLatin1(QByteArray(R"(JB:{"b":[1,"\u00e9"]})").toHex(' ')));
        QCOMPARE(FillOne(TFieldType::ftBlob, 0, "\"{ \\\"x\\\" : 1 }\"", converter),
                 QStringLiteral("bytes:") + QString::fromLatin1(QByteArray(R"(JB:{"x":1})").toHex(' ')));
        // An empty conversion leaves NULL, whereas an empty JSON string gives an empty blob.
        QCOMPARE(FillOne(TFieldType::ftBlob, 0, "[]", converter), QStringLiteral("(null)")); // empty result
        QCOMPARE(FillOne(TFieldType::ftBlob, 0, R"("AAEC")", converter), QStringLiteral("bytes:00 01 02"));
        QCOMPARE(inputs, (QStringList{R"({"b":[1,"\u00e9"]})", R"({"x":1})", "[]"}));
    }

    // Matching includes the case of the letters: "name" comes first in the object but does not
    // fill Name, and after "first" the later "second" is ignored.
    void TakesTheFirstOfDuplicateKeysByExactName()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 20);
        dataSet.AddField(QStringLiteral("n"), TFieldType::ftLargeint);
        dataSet.AddField(QStringLiteral("calc"), TFieldType::ftLargeint)->SetReadOnly(true);
        dataSet.Open();
        const auto document =
            TJsonDocument::Parse(QByteArrayView(R"({"name":"lower","Name":"first","Name":"second","n":1,"calc":5})"));
        dataSet.Append();
        FillRecordFromJSON(dataSet, document->Root());
        dataSet.Post();
        QCOMPARE(dataSet.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("first"));
        QCOMPARE(dataSet.FieldByName(QStringLiteral("n"))->AsLargeInt(), 1);
        QVERIFY(dataSet.FieldByName(QStringLiteral("calc"))->IsNull()); // read-only fields are left alone
    }

    // The mixed spellings show that case does not matter. The text types become ftWideString when
    // they have a size and ftWideMemo when it is 0, and the integer types listed all become
    // ftLargeint, whatever their width.
    void CreatesFieldsForTypeNames_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("size");
        QTest::addColumn<TFieldType>("type");
        using T = TFieldType;
        const QList<std::tuple<const char *, int, T>> cases = {
            {"String", 10, T::ftWideString}, {"widestring", 0, T::ftWideMemo},
            {"MEMO", 0, T::ftWideMemo},      {"FixedChar", 5, T::ftWideString},
            {"text", 0, T::ftWideMemo},      {"Currency", 0, T::ftCurrency},
            {"single", 0, T::ftFloat},       {"Float", 0, T::ftFloat},
            {"Smallint", 0, T::ftLargeint},  {"Word", 0, T::ftLargeint},
            {"AutoInc", 0, T::ftLargeint},   {"LongWord", 0, T::ftLargeint},
            {"ShortInt", 0, T::ftLargeint},  {"Byte", 0, T::ftLargeint},
            {"int64", 0, T::ftLargeint},     {"integer", 0, T::ftLargeint},
            {"Time", 0, T::ftTime},          {"date", 0, T::ftDate},
            {"DateTime", 0, T::ftDateTime},  {"Boolean", 0, T::ftBoolean},
            {"blob", 0, T::ftBlob},          {"graphic", 0, T::ftGraphic},
            {"guid", 38, T::ftGuid},         {"decimal", 0, T::ftUnknown},
            {"TimeStamp", 0, T::ftUnknown},  {"", 0, T::ftUnknown},
        };
        for (const auto &[name, size, type] : cases)
            QTest::newRow(*name ? name : "(empty)") << QString::fromLatin1(name) << size << type;
    }
    void CreatesFieldsForTypeNames()
    {
        QFETCH(QString, typeName);
        QFETCH(int, size);
        QFETCH(TFieldType, type);
        const std::unique_ptr<TField> field = CreateFieldForTypeName(typeName, size);
        // A name without a field type gives a null pointer. Mapping it to ftUnknown lets one
        // column of the table state both outcomes, as for "decimal".
        QCOMPARE(field ? field->DataType() : TFieldType::ftUnknown, type);
    }

    void ReadsTheColumnsOnlyIntoADataSetWithoutFields()
    {
        // Two of the four column entries make fields: nosize lacks its size and "junk" is no
        // object, and both are passed over without an error. The row's value for nosize then has
        // no field to go to.
        const QByteArray text = R"({"columns":[{"name":"a","type":"integer","size":0},{"name":"nosize","type":"text"},
            "junk",{"name":"b","type":"text","size":10}],"rows":[{"a":1,"b":"x","nosize":"y"},{"b":"z"}]})";
        TDLMemDataSet fresh;
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        ImportJSONDataSet(fresh, buffer);
        QCOMPARE(fresh.FieldCount(), 2);
        QCOMPARE(fresh.Field(0)->FieldName(), QStringLiteral("a"));
        QCOMPARE(fresh.Field(1)->DataType(), TFieldType::ftWideString);
        QCOMPARE(fresh.Field(1)->Size(), 10);
        QCOMPARE(fresh.RecordCount(), 2);
        // The import ends on the first record. Last moves to {"b":"z"}, whose missing a must read
        // as NULL.
        QCOMPARE(fresh.RecNo(), 1);
        fresh.Last();
        QVERIFY(fresh.Field(0)->IsNull());

        // A dataset with fields keeps them and takes the values by exact name.
        auto existing = MakeDataSet(
            {{QStringLiteral("B"), TFieldType::ftWideString, 5}, {QStringLiteral("a"), TFieldType::ftLargeint}}, {});
        existing->Close();
        // The same buffer serves again without being rewound, which works because the import reads
        // from the start whatever the position.
        ImportJSONDataSet(*existing, buffer);
        QCOMPARE(existing->FieldCount(), 2);
        QCOMPARE(existing->RecordCount(), 2);
        QVERIFY(existing->Field(0)->IsNull());
        QCOMPARE(existing->Field(1)->AsLargeInt(), 1);
    }

    // An empty message means that nothing is raised. A records value of -1 leaves the dataset
    // unchecked; otherwise it is the number of records that must remain, even after an error.
    void RaisesForBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("records");
        QTest::newRow("an array") << QByteArray("[1]") << "The file does not contain a JSON object" << -1;
        QTest::newRow("malformed") << QByteArray("{\"rows\":[}") << "The file does not contain a JSON object" << -1;
        QTest::newRow("unknown type") << QByteArray(R"({"columns":[{"name":"a","type":"integer","size":0},
            {"name":"d","type":"decimal","size":0}],"rows":[{"a":1}]})")
                                      << "Unsupported data type decimal" << -1;
        // The rows with 1 and 2 stay, "three" does not fit an integer field, and the import stops
        // before 4: two records.
        QTest::newRow("a row of the wrong kind") << QByteArray(R"({"columns":[{"name":"a","type":"integer","size":0}],
            "rows":[{"a":1},{"a":2},{"a":"three"},{"a":4}]})")
                                                 << "Invalid class typecast" << 2;
        QTest::newRow("a row that is no object") << QByteArray(R"({"columns":[{"name":"a","type":"integer","size":0}],
            "rows":[{"a":1},5]})") << "Invalid class typecast"
                                                 << 1;
        QTest::newRow("empty object") << QByteArray("{}") << "" << 0;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << "" << 0;
        // The byte FF occurs nowhere in valid UTF-8, yet the document must load and its row count.
        QTest::newRow("bytes that are not UTF-8") << QByteArray("{\"columns\":[{\"name\":\"a\",\"type\":\"text\","
                                                                "\"size\":0}],\"rows\":[{\"a\":\"x\xFFy\"}]}")
                                                  << "" << 1;
    }
    void RaisesForBadDocuments()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFETCH(int, records);
        TDLMemDataSet dataSet;
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(text.size()); // read from the start whatever the position
        QCOMPARE(RaisedMessage([&] { ImportJSONDataSet(dataSet, buffer); }), message);
        if (records >= 0) {
            QVERIFY(dataSet.Active());
            // After a row that raised, the dataset must be browsing again, not left in the middle
            // of an insert.
            QCOMPARE(dataSet.State(), TDataSetState::dsBrowse);
            QCOMPARE(dataSet.RecordCount(), records);
        }
    }

    void LeavesADataSetWithoutCreateTableAsItIs()
    {
        // The in-memory dataset builds its definitions in CreateTable; the kit's base has none to call.
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("x"), TFieldType::ftLargeint);
        QCOMPARE(dataSet.FieldDefs().Count(), 0);
        CallCreateTable(dataSet);
        QCOMPARE(dataSet.FieldDefs().Count(), 1);
        QObject plain;
        QCOMPARE(plain.metaObject()->indexOfMethod("CreateTable()"), -1);
    }

    void RoundTripsTheExportedDocument_data()
    {
        QTest::addColumn<int>("jsonValues");
        QTest::addColumn<bool>("indented");
        for (int mode = 0; mode <= 2; ++mode) {
            QTest::addRow("mode %d, compact", mode) << mode << false;
            QTest::addRow("mode %d, indented", mode) << mode << true;
        }
    }
    void RoundTripsTheExportedDocument()
    {
        QFETCH(int, jsonValues);
        QFETCH(bool, indented);
        // The types are ones that a type name leads back to. ftInteger and ftString are left out:
        // CreatesFieldsForTypeNames shows "integer" giving ftLargeint and "String" giving
        // ftWideString, so the comparison of types below would fail.
        const std::vector<TFieldSpec> fields = {
            {QStringLiteral("Text"), TFieldType::ftWideString, 30},
            {QStringLiteral("Memo"), TFieldType::ftWideMemo},
            {QStringLiteral("Int"), TFieldType::ftLargeint},
            {QStringLiteral("Flag"), TFieldType::ftBoolean},
            {QStringLiteral("Real"), TFieldType::ftFloat},
            {QStringLiteral("Money"), TFieldType::ftCurrency},
            {QStringLiteral("Day"), TFieldType::ftDate},
            {QStringLiteral("Clock"), TFieldType::ftTime},
            {QStringLiteral("Stamp"), TFieldType::ftDateTime},
            {QStringLiteral("Data"), TFieldType::ftBlob},
            {QStringLiteral("Picture"), TFieldType::ftGraphic},
            {QStringLiteral("Id"), TFieldType::ftGuid, 38},
        };
        // The seed depends on the mode alone, so the compact and the indented run of a mode start
        // from the same random sequence and a failure can be repeated.
        QRandomGenerator random(20240229u + quint32(jsonValues));
        QList<QVariantList> rows;
        for (int r = 0; r < 60; ++r) {
            QVariantList row;
            const auto maybe = [&](const QVariant &value) { return random.bounded(5) == 0 ? QVariant() : value; };
            // The ranges keep values storable without loss. Shifting by 0 to 63 bits spreads the
            // integers from full 64-bit size down to 0 or -1. Money is a whole number of
            // ten-thousandths, at most 199999.9999, so currency rounding changes nothing. Days
            // stop at 28, which all months have. The id starts with eight decimal digits padded
            // with zeros, 42 giving 00000042, which are valid hexadecimal digits too.
            row << maybe(RandomText(random)) << maybe(RandomText(random))
                << maybe(qint64(random.generate64()) >> random.bounded(64)) << maybe(random.bounded(2) == 1)
                << maybe(random.generateDouble() * 1e6 - 5e5) << maybe(double(random.bounded(2000000000)) / 10000.0)
                << maybe(MakeDateTime(1 + random.bounded(9999), 1 + random.bounded(12), 1 + random.bounded(28), 0, 0, 0,
                                      0))
                << maybe(MakeDateTime(1899, 12, 30, random.bounded(24), random.bounded(60), random.bounded(60),
                                      random.bounded(1000)))
                << maybe(MakeDateTime(1900 + random.bounded(200), 1 + random.bounded(12), 1 + random.bounded(28),
                                      random.bounded(24), random.bounded(60), random.bounded(60), random.bounded(1000)))
                << maybe(RandomBytes(random, r == 0 ? 0 : random.bounded(2001)))
                << maybe(RandomBytes(random, random.bounded(300)))
                << maybe(QStringLiteral("{%1-C51C-4BF4-9960-E1C80E27ABA0}")
                             .arg(random.bounded(100000000), 8, 10, QLatin1Char('0')));
            rows << row;
        }
        // Index 9 is Data. It is set after the loop because maybe could have made it NULL; Shown
        // later tells "bytes:" from "(null)".
        rows[0][9] = QByteArray(""); // an empty blob
        auto source = MakeDataSet(fields, rows);
        TJSONExporter exporter;
        exporter.SetDataSet(source.get());
        exporter.SetIndented(indented);
        exporter.SetJsonValues(jsonValues);
        QBuffer buffer;
        buffer.setData(exporter.ExportToBytes());
        buffer.open(QIODevice::ReadOnly);

        TDLMemDataSet target;
        ImportJSONDataSet(target, buffer);
        // QCOMPARE leaves the test when it fails, so a wrong field count stops here, before the
        // loops use the source's indexes on the target.
        QCOMPARE(target.FieldCount(), source->FieldCount());
        for (int i = 0; i < source->FieldCount(); ++i) {
            QCOMPARE(target.Field(i)->FieldName(), source->Field(i)->FieldName());
            QCOMPARE(target.Field(i)->DataType(), source->Field(i)->DataType());
            QCOMPARE(target.Field(i)->Size(), source->Field(i)->Size());
        }
        QCOMPARE(target.RecordCount(), source->RecordCount());
        source->First();
        target.First();
        for (int r = 0; r < source->RecordCount(); ++r, source->Next(), target.Next())
            for (int i = 0; i < source->FieldCount(); ++i) {
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(source->Field(i)->FieldName());
                QVERIFY2(Shown(*target.Field(i)) == Shown(*source->Field(i)),
                         qPrintable(where + ": " + Shown(*target.Field(i)) + " != " + Shown(*source->Field(i))));
                // Real must come back bit for bit. A NULL has no number to compare and was already
                // matched by its text.
                if (source->Field(i)->DataType() == TFieldType::ftFloat && !source->Field(i)->IsNull())
                    QCOMPARE(Bits(target.Field(i)->AsFloat()), Bits(source->Field(i)->AsFloat()));
            }
    }
};

// The guiless main makes a QCoreApplication, so the tests need no display. The moc output is
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ImportFromJSONTest)
#include "ImportFromJSONTest.moc"
