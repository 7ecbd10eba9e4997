/*
 * Checks the JSON a data set is exported to: an object with the column descriptions first and the
 * rows after them. Most tests build a small data set, export it to bytes and parse these again to
 * compare values. Where the exact text matters, such as escaping, indenting or key order, the
 * bytes are compared with what the JSON library writes for the same tree. The last tests let an
 * export fail midway and check that what was written is still a complete document.
 */
#include "transfer/TJSONExporter.h"

#include "ExportTestSupport.h"
#include "foundation/ECustomException.h"
#include "foundation/IJSONObjectSerializer.h"
#include "platform/dataaccess/TField.h"
#include "values/DayCount.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Filled by position in the tests, as in {indented, mode, blobs}, so the order of the members
// matters. Mode 0 embeds JSON objects and arrays, mode 1 writes JSON as a string, and mode 2 also
// leaves binary JSON as Base64.
struct TJSONOptions
{
    bool Indented = false;
    int JsonValues = 0;
    bool IncludeBlobs = true;
};

// Each call uses a new exporter, so no setting carries over between two exports of the same data
// set.
QByteArray ExportJSON(TDataSet &dataSet, const TJSONOptions &options = {},
                      const std::shared_ptr<IJsonbTexts> &jsonb = nullptr)
{
    TJSONExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetIndented(options.Indented);
    exporter.SetJsonValues(options.JsonValues);
    exporter.SetIncludeBlobs(options.IncludeBlobs);
    exporter.SetJsonbTexts(jsonb);
    return exporter.ExportToBytes();
}

// Invalid or cut-off JSON raises an exception here, so parsing alone already checks that the
// document is complete. Keys keep the order in which they were written, which the comparisons of
// dumped rows rely on.
TJSONValue Parse(const QByteArray &bytes)
{
    return TJSONValue::parse(bytes.toStdString());
}

/// The JSON text of the first row's value of the field.
std::string FirstValue(const QByteArray &bytes, const char *field)
{
    // The document has to stay in a variable of its own, since row only refers to a part of it.
    const TJSONValue document = Parse(bytes);
    const TJSONValue &row = document.at("rows").at(0);
    // The dump keeps the quotes of a string, so the text "12" and the number 12 differ. It is
    // written anew from the parsed value, though, so blanks and escapes of the original bytes
    // don't show in it.
    return row.contains(field) ? row.at(field).dump() : std::string("(missing)");
}

/// Raises in the third record, after two written rows.
class TFailingJSONExporter : public TJSONExporter
{
protected:
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override
    {
        // Record numbers start at 0: records 0 and 1 pass to the base class, and 2 raises before
        // any of it is written.
        if (recordNumber == 2)
            throw ECustomException(QStringLiteral("third record failed"));
        TJSONExporter::WriteRecord(stream, recordNumber);
    }
};

} // namespace

class TJSONExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DescribesTheColumnsAndSkipsTypesWithoutAName()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("T"), TFieldType::ftWideString, 30},
                                    {QStringLiteral("I"), TFieldType::ftInteger},
                                    {QStringLiteral("L"), TFieldType::ftLargeint},
                                    {QStringLiteral("B"), TFieldType::ftBoolean},
                                    {QStringLiteral("F"), TFieldType::ftFloat},
                                    {QStringLiteral("C"), TFieldType::ftCurrency},
                                    {QStringLiteral("D"), TFieldType::ftDate},
                                    {QStringLiteral("TM"), TFieldType::ftTime},
                                    {QStringLiteral("DT"), TFieldType::ftDateTime},
                                    {QStringLiteral("BL"), TFieldType::ftBlob},
                                    {QStringLiteral("M"), TFieldType::ftWideMemo}},
                                   {});
        const TJSONValue document = Parse(ExportJSON(*dataSet));
        // Both keys are expected in this order, so a reader going through the document from the
        // start knows the columns before the first row arrives.
        QCOMPARE(document.begin().key(), std::string("columns"));
        QCOMPARE(std::next(document.begin()).key(), std::string("rows"));
        std::vector<std::string> names, types;
        for (const TJSONValue &column : document.at("columns")) {
            QCOMPARE(column.begin().key(), std::string("name"));
            names.push_back(column.at("name").get<std::string>());
            types.push_back(column.at("type").get<std::string>());
        }
        QCOMPARE(names, (std::vector<std::string>{"T", "I", "L", "B", "F", "C", "D", "TM", "DT", "BL", "M"}));
        QCOMPARE(types, (std::vector<std::string>{"text", "integer", "integer", "boolean", "float", "currency", "date",
                                                  "time", "datetime", "blob", "text"}));
        QCOMPARE(document.at("columns").at(0).at("size").get<int>(), 30);
        // Without records the "rows" key must still be there; at() would raise if it were missing.
        QVERIFY(document.at("rows").empty());

        // Leaving blobs out drops their column description too, which leaves 10 of the 11 columns.
        // The memo "M" is text and stays.
        const TJSONValue withoutBlobs = Parse(ExportJSON(*dataSet, {false, 0, false}));
        QCOMPARE(withoutBlobs.at("columns").size(), size_t(10));
        for (const TJSONValue &column : withoutBlobs.at("columns"))
            QVERIFY(column.at("name") != "BL");
    }

    void NamesTheTypesItExports_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("FixedWideChar") << TFieldType::ftFixedWideChar << "text";
        QTest::newRow("Word") << TFieldType::ftWord << "integer";
        QTest::newRow("LongWord") << TFieldType::ftLongWord << "integer";
        QTest::newRow("Byte") << TFieldType::ftByte << "integer";
        QTest::newRow("Single") << TFieldType::ftSingle << "float";
        QTest::newRow("Graphic") << TFieldType::ftGraphic << "graphic";
        QTest::newRow("Guid") << TFieldType::ftGuid << "guid";
        // An empty name marks a type that is not exported.
        QTest::newRow("TimeStamp: not exported") << TFieldType::ftTimeStamp << "";
        QTest::newRow("BCD: not exported") << TFieldType::ftBCD << "";
        QTest::newRow("Extended: not exported") << TFieldType::ftExtended << "";
    }
    void NamesTheTypesItExports()
    {
        QFETCH(TFieldType, type);
        QFETCH(QString, name);
        QCOMPARE(TJSONExporter::TypeName(type), name);
    }

    // In mode 0 a text is embedded only if it is a valid JSON object or array, with blanks around
    // it allowed. Everything else stays a string: "{not json}" because it can't be parsed, and
    // "12" because it is a bare number.
    void WritesValuesByTheirMode_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("json");
        const auto text = TFieldType::ftWideString;
        const QVariant object(u"{\"a\":1}"_qs);
        QTest::newRow("object text, mode 0: embedded") << text << object << 0 << "{\"a\":1}";
        QTest::newRow("object text, mode 1: a string") << text << object << 1 << "\"{\\\"a\\\":1}\"";
        QTest::newRow("object text, mode 2: a string") << text << object << 2 << "\"{\\\"a\\\":1}\"";
        QTest::newRow("object text with blanks around") << text << QVariant(u"  {\"a\":1} "_qs) << 0 << "{\"a\":1}";
        QTest::newRow("invalid JSON, mode 0") << text << QVariant(u"{not json}"_qs) << 0 << "\"{not json}\"";
        QTest::newRow("invalid JSON, mode 1") << text << QVariant(u"{not json}"_qs) << 1 << "\"{not json}\"";
        QTest::newRow("[] embedded") << text << QVariant(u"[]"_qs) << 0 << "[]";
        QTest::newRow("a one-character value") << text << QVariant(u"["_qs) << 0 << "\"[\"";
        QTest::newRow("a number text stays a string") << text << QVariant(u"12"_qs) << 0 << "\"12\"";
        // An empty text is a value and gives an empty string; only NULL leaves the key out, as
        // LeavesNullKeysOut shows.
        QTest::newRow("empty text") << text << QVariant(QString(u""_qs)) << 0 << "\"\"";
        QTest::newRow("integer") << TFieldType::ftLargeint << QVariant(qint64(1) << 40) << 0 << "1099511627776";
        QTest::newRow("boolean") << TFieldType::ftBoolean << QVariant(true) << 0 << "true";
        // The sum is not exactly 0.3, so all 17 digits are needed to read the same double back.
        QTest::newRow("float") << TFieldType::ftFloat << QVariant(0.1 + 0.2) << 0 << "0.30000000000000004";
        QTest::newRow("blob") << TFieldType::ftBlob << QVariant(QByteArray("\x01\x02\x03")) << 0 << "\"AQID\"";
        QTest::newRow("empty blob") << TFieldType::ftBlob << QVariant(QByteArray("")) << 0 << "\"\"";
    }
    void WritesValuesByTheirMode()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, value);
        QFETCH(int, mode);
        QFETCH(QString, json);
        auto dataSet = MakeDataSet({{QStringLiteral("V"), type, 40}}, {{value}});
        QCOMPARE(QString::fromStdString(FirstValue(ExportJSON(*dataSet, {false, mode, true}), "V")), json);
    }

    // The exporter asks an IJsonbTexts whether bytes are binary JSON and what their text is. The
    // fake one here knows just the two values declared in the test, so the byte 0x01 is unknown to
    // it and becomes plain Base64.
    void WritesJSONBBlobsByTheirMode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("json");
        // The second byte is written as an escape as well, because a plain "a" after \x0C would be
        // read as one more hexadecimal digit.
        const QByteArray object("\x0C\x61");
        const QByteArray string("\x0C\x62");
        QTest::newRow("object, mode 0: embedded") << object << 0 << "{\"k\":[1,true]}";
        QTest::newRow("object, mode 1: its text") << object << 1 << "\"{\\\"k\\\":[1,true]}\"";
        QTest::newRow("object, mode 2: Base64") << object << 2 << "\"DGE=\"";
        // The same bytes count as JSON in mode 1, but embedding is meant for objects and arrays,
        // so a lone JSON string falls back to Base64 in mode 0.
        QTest::newRow("string, mode 0: Base64") << string << 0 << "\"DGI=\"";
        QTest::newRow("string, mode 1: its text") << string << 1 << "\"\\\"s\\\"\"";
        QTest::newRow("not JSONB: Base64") << QByteArray("\x01") << 0 << "\"AQ==\"";
    }
    void WritesJSONBBlobsByTheirMode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        QFETCH(QString, json);
        auto jsonb = std::make_shared<TFakeJsonbTexts>();
        jsonb->Declare(QByteArray("\x0C\x61"), QStringLiteral("{\"k\":[1,true]}"));
        jsonb->Declare(QByteArray("\x0C\x62"), QStringLiteral("\"s\""));
        auto dataSet = MakeDataSet({{QStringLiteral("V"), TFieldType::ftBlob}}, {{bytes}});
        QCOMPARE(QString::fromStdString(FirstValue(ExportJSON(*dataSet, {false, mode, true}, jsonb), "V")), json);
        // Mode 2 wants Base64 in any case, so the exporter must not ask about the bytes at all.
        if (mode == 2)
            QCOMPARE(jsonb->Questions, 0);
    }

    void LeavesNullKeysOut()
    {
        auto dataSet = MakeDataSet(
            {{QStringLiteral("A"), TFieldType::ftInteger}, {QStringLiteral("B"), TFieldType::ftWideString, 5}},
            {{1, QVariant()}, {QVariant(), QVariant()}});
        const TJSONValue rows = Parse(ExportJSON(*dataSet)).at("rows");
        // A record with nothing but NULLs still gives an empty object, so the number of rows
        // matches the number of records.
        QCOMPARE(rows.dump(), std::string("[{\"A\":1},{}]"));
    }

    void WritesCompactOutputAsPureASCII()
    {
        auto dataSet =
            MakeDataSet({{QStringLiteral("T"), TFieldType::ftWideString, 20}}, {{u"caf\u00E9 \u20AC/\t"_qs}});
        const QByteArray compact = ExportJSON(*dataSet);
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass the comparison.
        for (const char c : compact)
            QVERIFY(static_cast<unsigned char>(c) < 128);
        // Upper and lower case hexadecimal digits are both valid JSON, so either is accepted.
        QVERIFY2(compact.contains("\\u00E9") || compact.contains("\\u00e9"), compact.constData());
        QCOMPARE(Parse(compact).at("rows").at(0).at("T").get<std::string>(),
                 std::string("caf\xC3\xA9 \xE2\x82\xAC/\t"));
        // Indented output keeps the letter as UTF-8, without a byte-order mark.
        const QByteArray indented = ExportJSON(*dataSet, {true, 0, true});
        QVERIFY(indented.contains("caf\xC3\xA9"));
        QVERIFY(indented.startsWith('{'));
    }

    // No rows, one and several differ in how the array is opened, separated and closed, and an
    // empty array has no line breaks inside.
    void IndentsLikeTheWholeTreeWouldBe_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("three rows") << 3;
    }
    void IndentsLikeTheWholeTreeWouldBe()
    {
        QFETCH(int, rows);
        QList<QVariantList> values;
        // The JSON text is embedded in mode 0, so its inner levels must be indented to fit the
        // depth of the row. Row 1 has a NULL instead, for a row with only one key.
        for (int i = 0; i < rows; ++i)
            values.push_back({i, i == 1 ? QVariant() : QVariant(u"{\"x\":[1,{\"y\":2}]}"_qs)});
        auto dataSet = MakeDataSet(
            {{QStringLiteral("N"), TFieldType::ftInteger}, {QStringLiteral("J"), TFieldType::ftWideMemo}}, values);
        const QByteArray indented = ExportJSON(*dataSet, {true, 0, true});
        const TJSONValue tree = Parse(ExportJSON(*dataSet));
        QVERIFY(Parse(indented) == tree);
        // Equal content was checked just before; now each blank and line break must match the
        // library's output with two blanks per level.
        QCOMPARE(indented.toStdString(), tree.dump(2));
    }

    void WritesRowsAsTheWholeTreeWould_data()
    {
        QTest::addColumn<QStringList>("fieldNames");
        QTest::addColumn<QString>("rows");
        // The repeated name keeps its first place and is written once, as a tree with unique keys
        // would have it.
        QTest::newRow("a name given twice is one key")
            << QStringList{"A", "T", "A"} << "[{\"A\":1,\"T\":\"x\"},{\"T\":\"{\\\"k\\\":1}\"},{\"A\":3},{}]";
        // Fields are found ignoring case, and the key is the data set's own name: "t" is written
        // as "T", in the place where "t" was asked for.
        QTest::newRow("a name given twice in another case")
            << QStringList{"t", "A", "T"} << "[{\"T\":\"x\",\"A\":1},{\"T\":\"{\\\"k\\\":1}\"},{\"A\":3},{}]";
        // JSON has no infinity or NaN, so the key stays with null. A NULL field in the other cases
        // loses its key altogether.
        QTest::newRow("infinities and NaN are null")
            << QStringList{"F"} << "[{\"F\":0.1},{\"F\":null},{\"F\":null},{\"F\":-2.5e-08}]";
        QTest::newRow("non-ASCII names and texts")
            << QStringList{"\u00C4", "T"}
            << "[{\"\\u00c4\":\"\\u00e9\\ud83d\\ude00\",\"T\":\"x\"},{\"T\":\"{\\\"k\\\":1}\"},{},{}]";
    }
    void WritesRowsAsTheWholeTreeWould()
    {
        QFETCH(QStringList, fieldNames);
        QFETCH(QString, rows);
        auto dataSet = MakeDataSet({{QStringLiteral("A"), TFieldType::ftInteger},
                                    {QStringLiteral("T"), TFieldType::ftWideString, 20},
                                    {QStringLiteral("F"), TFieldType::ftFloat},
                                    {u"\u00C4"_qs, TFieldType::ftWideMemo}},
                                   {{1, u"x"_qs, 0.1, u"\u00E9\U0001F600"_qs},
                                    {QVariant(), u"{\"k\":1}"_qs, std::numeric_limits<double>::infinity(), QVariant()},
                                    {3, QVariant(), std::nan(""), QVariant()},
                                    {QVariant(), QVariant(), -2.5e-8, QVariant()}});
        // ExportJSON has no way to choose the fields, so this test sets up its own exporter for
        // both layouts.
        const auto exportWith = [&](bool indented) {
            TJSONExporter exporter;
            exporter.SetDataSet(dataSet.get());
            exporter.SetFieldNames(fieldNames);
            exporter.SetIndented(indented);
            exporter.SetJsonValues(TJSONExporter::JsonAsText);
            return exporter.ExportToBytes();
        };
        const QByteArray compact = exportWith(false);
        const qsizetype start = compact.indexOf("\"rows\":");
        QVERIFY(start > 0);
        // "rows": is 7 characters long, and one more is taken off for the brace that closes the
        // document. What is left is the array alone, compared as raw text because parsing would
        // hide the escapes and any key written twice.
        QCOMPARE(QString::fromUtf8(compact.mid(start + 7, compact.size() - start - 8)), rows);
        // Indented output is the tree's own indented text, UTF-8 unescaped.
        QCOMPARE(exportWith(true).toStdString(), Parse(compact).dump(2));
    }

    void WritesEveryCharacterAsTheLibraryDoes_data()
    {
        QTest::addColumn<bool>("indented");
        QTest::newRow("compact") << false;
        QTest::newRow("indented") << true;
    }
    void WritesEveryCharacterAsTheLibraryDoes()
    {
        QFETCH(bool, indented);
        QList<QVariantList> rows;
        std::vector<std::string> texts;
        // Both lists must grow together, since row n of the data set is compared with text n of
        // the expected tree.
        const auto add = [&](const QString &text) {
            rows.push_back({text});
            texts.push_back(text.toStdString());
        };
        // Covers the control characters, ASCII and the first two-byte letters of UTF-8, each alone
        // and between two letters. That shows errors at the start or end of a text as well as in
        // copying the plain parts around an escaped character.
        for (char16_t u = 0; u < 0x300; ++u) {
            add(QString(QChar(u)));
            add(u"a"_qs + QChar(u) + u"b"_qs);
        }
        // The first three are halves of surrogate pairs without their partner, which is not valid
        // UTF-16; the last two are the replacement character and the highest single unit.
        for (const char16_t u :
             {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xFFFD), char16_t(0xFFFF)})
            add(QString(QChar(u)) + u"x"_qs);
        add(u"\U0001F600 and \u20AC"_qs);
        add(u"plain text, with \"quotes\" and \\ a backslash"_qs);
        // The expected tree holds an empty string for this row, so the key has to be written and
        // not left out as for NULL.
        add(QString());
        auto dataSet = MakeDataSet({{QStringLiteral("T"), TFieldType::ftWideMemo}}, rows);
        // The document as a whole tree of the same values is written.
        TJSONValue document = TJSONValue::object();
        document["columns"] = TJSONValue::array({TJSONValue{{"name", "T"}, {"type", "text"}, {"size", 0}}});
        document["rows"] = TJSONValue::array();
        for (const std::string &text : texts)
            document["rows"].push_back(TJSONValue{{"T", text}});
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the library would
        // otherwise raise. Compact output escapes all that is not ASCII, indented output does not,
        // so each layout needs its own call.
        const std::string expected = indented ? document.dump(2, ' ', false, TJSONValue::error_handler_t::replace)
                                              : document.dump(-1, ' ', true, TJSONValue::error_handler_t::replace);
        // With mode 2 a text is written as a string even if it looks like JSON. The sizes are
        // compared first, because a failed QVERIFY on the whole text would say nothing about the
        // difference.
        const QByteArray written = ExportJSON(*dataSet, {indented, 2, true});
        QCOMPARE(written.size(), qsizetype(expected.size()));
        QVERIFY(written.toStdString() == expected);
    }

    void BreaksBase64AfterEvery76Characters()
    {
        QByteArray bytes(100, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}}, {{bytes}});
        const QByteArray compact = ExportJSON(*dataSet);
        const std::string base64 = Parse(compact).at("rows").at(0).at("B").get<std::string>();
        const std::string plain = bytes.toBase64().toStdString();
        // 100 bytes give 136 Base64 characters, so there is one break after 76 and none after the
        // remaining 60. A break at the very end would make this comparison fail.
        QCOMPARE(base64, plain.substr(0, 76) + "\r\n" + plain.substr(76));
        // In the raw bytes the break has to appear escaped, as a JSON string may not contain real
        // line breaks.
        QCOMPARE(compact.count("\\r\\n"), 1);
    }

    void WritesDatesAndTimesWhateverTheLocale()
    {
        // A default-constructed QLocale is the current default, so it has to be taken before the
        // default is changed.
        const QLocale oldDefault;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A failing check returns from the slot early; the guard still restores the locale then,
        // so later tests don't run with the German one.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(oldDefault); });
        TDateTime dateTime = 0;
        QVERIFY(TryEncodeDateTime({2024, 2, 29, 13, 5, 9, 42}, dateTime));
        // A date-time is a number of days: 13:05:09.042 is the fraction and the date the whole
        // part. The date field gets only the one and the time field only the other.
        auto dataSet = MakeDataSet({{QStringLiteral("D"), TFieldType::ftDate},
                                    {QStringLiteral("T"), TFieldType::ftTime},
                                    {QStringLiteral("DT"), TFieldType::ftDateTime}},
                                   {{std::floor(dateTime), dateTime - std::floor(dateTime), dateTime}});
        QCOMPARE(Parse(ExportJSON(*dataSet)).at("rows").at(0).dump(),
                 std::string("{\"D\":\"2024-02-29\",\"T\":\"13:05:09.042\",\"DT\":\"2024-02-29 13:05:09.042\"}"));
    }

    // Each column holds a value that doesn't fit its declared type, and the value stored decides
    // the form: a text in the integer column is a string, a number in the blob column a number,
    // and bytes in the real column Base64.
    void WritesWhatASQLDataSetStoresAgainstTheColumnType()
    {
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(n integer primary key, i integer, s blob, r real);"
                                                    "insert into t values(1, 'abc', 5, x'01');"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select i, s, r from t"));
        QCOMPARE(QString::fromStdString(Parse(ExportJSON(*dataSet)).at("rows").at(0).dump()),
                 QStringLiteral("{\"i\":\"abc\",\"s\":5,\"r\":\"AQ==\"}"));
    }

    void KeepsTheRowsBeforeAFailureInAWholeDocument()
    {
        auto dataSet = MakeNumberedDataSet(5);
        TFailingJSONExporter exporter;
        exporter.SetDataSet(dataSet.get());
        // Declared outside the try block, because the buffer is destroyed when the error leaves it
        // and the bytes written so far are needed afterwards.
        QByteArray bytes;
        try {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            exporter.Export(buffer);
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("third record failed"));
        }
        // Parsing succeeds only if the exporter closed the array and the object despite the error.
        // The two finished rows must be there and nothing of the third.
        const TJSONValue document = Parse(bytes);
        QCOMPARE(document.at("rows").size(), size_t(2));
        QCOMPARE(document.at("rows").at(1).at("ID").get<int>(), 2);
    }

    void KeepsTheColumnsBeforeAnUnknownFieldInAWholeDocument()
    {
        auto dataSet = MakeNumberedDataSet(2);
        TJSONExporter exporter;
        exporter.SetDataSet(dataSet.get());
        exporter.SetIndented(false);
        exporter.SetFieldNames({QStringLiteral("ID"), QStringLiteral("NO_SUCH"), QStringLiteral("NAME")});
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(std::exception, exporter.Export(buffer));
        // "NO_SUCH" stops the export while the columns are being described: "ID" is already
        // written, "NAME" is never reached. The document is still closed properly, with an empty
        // list of rows.
        QCOMPARE(bytes, QByteArray("{\"columns\":[{\"name\":\"ID\",\"type\":\"integer\",\"size\":0}],\"rows\":[]}"));
    }

    void ExportsADataSetToAFile()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("data.json"));
        auto dataSet = MakeNumberedDataSet(2);
        // No field names are given here, so the export goes by visibility: the hidden "NAME" is
        // missing from the columns as well as from the rows.
        dataSet->FieldByName(QStringLiteral("NAME"))->SetVisible(false);
        ExportDataSetToJSONFile(dataSet.get(), fileName, true, false, 0);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(
            file.readAll(),
            QByteArray(
                "{\"columns\":[{\"name\":\"ID\",\"type\":\"integer\",\"size\":0}],\"rows\":[{\"ID\":1},{\"ID\":2}]}"));
    }
};

// No window system is needed for these tests, so they run with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TJSONExporterTest)
#include "TJSONExporterTest.moc"
