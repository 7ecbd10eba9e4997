/*
 * Parses JSON text into a document and checks what its value handles give back: members in their
 * order, shared name ids, number texts, strings and compact output. Most checks go from Parse to
 * Root and then down by At or Find, and several write the tree out again to compare it with the
 * input. Bad text must give no document at all, while a missing member or index gives an invalid
 * value. The last checks go through a file, where the bytes are turned into UTF-8 before the
 * parser sees them.
 */
#include "platform/json/TJsonDocument.h"

#include "foundation/TEncoding.h"
#include "foundation/TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace Tallowin;

class TJsonDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void KeepsDuplicateMembersAndFindsTheFirst()
    {
        const auto document = TJsonDocument::Parse(QByteArrayView(R"({"a":1,"b":true,"a":2})"));
        QVERIFY(document);
        const TJsonValue root = document->Root();
        QVERIFY(root.IsObject());
        QCOMPARE(root.Size(), 3);
        QCOMPARE(root.MemberName(0), std::string_view("a"));
        QCOMPARE(root.MemberName(2), std::string_view("a"));
        // Of the two members named "a", the lookup by name gives the first, with value 1; the
        // second can be reached by position only.
        QCOMPARE(root.Find("a").AsInt64(), 1);
        QCOMPARE(root.At(2).AsInt64(), 2);
        QVERIFY(!root.Find("A").IsValid()); // exact names only
        QVERIFY(!root.Find("missing").IsValid());
        QCOMPARE(root.CompactText(), std::string(R"({"a":1,"b":true,"a":2})"));
    }

    void SharesMemberNamesBetweenRecords()
    {
        const auto document =
            TJsonDocument::Parse(QByteArrayView(R"([{"id":1,"name":"x"},{"name":"y","id":2},{"id":3}])"));
        QVERIFY(document);
        // The rows hold five members in all but only two different names, and the count is of the
        // names.
        QCOMPARE(document->NameCount(), std::size_t(2));
        const TJsonValue rows = document->Root();
        // "id" stands first in one row and second in the other, so the id must depend on the name
        // and not on the position.
        QCOMPARE(rows.At(0).MemberNameId(0), rows.At(1).MemberNameId(1));
        QCOMPARE(rows.At(1).Find("id").AsInt64(), 2);
        QCOMPARE(rows.At(2).Find("name").IsValid(), false);
    }

    void KeepsEveryMemberNameWhateverTheOrder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("names");
        QTest::newRow("the same order") << QByteArray(R"([{"id":1,"name":"x"},{"id":2,"name":"y"}])") << 2;
        QTest::newRow("another order") << QByteArray(R"([{"id":1,"name":"x"},{"name":"y","id":2},{"id":3}])") << 2;
        // Nested objects count as well: a, b and c make 3 names, though each turns up at several
        // depths.
        QTest::newRow("nested objects at the same positions")
            << QByteArray(R"([{"a":{"b":1,"a":2}},{"b":{"a":{"c":3}}},{"c":[{"b":4}]}])") << 3;
        // "ab", "a" and "abc" are three names, so a match on the common beginning alone would give
        // too few.
        QTest::newRow("names that begin alike") << QByteArray(R"([{"ab":1},{"a":2},{"abc":3},{"ab":4}])") << 3;
        // The empty string is a name like others, so "" and "x" make 2.
        QTest::newRow("empty and repeated names") << QByteArray(R"([{"":1,"":2},{"x":1,"":3},{"":4}])") << 2;
    }
    void KeepsEveryMemberNameWhateverTheOrder()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, names);
        const auto document = TJsonDocument::Parse(QByteArrayView(text));
        QVERIFY(document);
        QCOMPARE(document->NameCount(), std::size_t(names));
        QCOMPARE(QByteArray::fromStdString(document->Root().CompactText()), text);
        // Equal names share one id, different ones never do.
        const TJsonValue rows = document->Root();
        for (qsizetype r = 0; r < rows.Size(); ++r) {
            const TJsonValue row = rows.At(r);
            // The id stored with the member must be the one that a lookup by text gives. The
            // lookup is made on the array, since the ids hold for the whole document. Only the
            // members of the top rows are visited here; the deeper ones are covered by the name
            // count and the written text.
            for (qsizetype m = 0; m < row.Size(); ++m)
                QCOMPARE(row.MemberNameId(m), rows.NameId(row.MemberName(m)));
        }
    }

    void KeepsNumberLexemes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<qint64>("intValue");
        QTest::addColumn<double>("doubleValue");
        QTest::newRow("7") << QByteArray("7") << true << qint64(7) << 7.0;
        QTest::newRow("-42") << QByteArray("-42") << true << qint64(-42) << -42.0;
        // The written zero must survive in the number's text, while AsInt64 cuts the fraction off
        // and gives 1.
        QTest::newRow("1.50") << QByteArray("1.50") << false << qint64(1) << 1.5;
        // The exponent makes this a number that is not an integer by its form, although its value
        // is the whole number 2000.
        QTest::newRow("2E3") << QByteArray("2E3") << false << qint64(2000) << 2000.0;
        QTest::newRow("max int64") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max()
                                   << 9223372036854775807.0;
        // The 0 in this row and the next only fills the column: both values lie outside int64, and
        // the test body does not compare them.
        QTest::newRow("beyond int64, fits uint64")
            << QByteArray("12345678901234567890") << false << qint64(0) << 12345678901234567890.0;
        QTest::newRow("beyond uint64") << QByteArray("123456789012345678901234") << false << qint64(0)
                                       << 123456789012345678901234.0;
    }
    void KeepsNumberLexemes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, integer);
        QFETCH(qint64, intValue);
        QFETCH(double, doubleValue);
        // The joined text is a temporary that ends with this statement, so the reads below work
        // only if the document holds on to what it needs.
        const auto document = TJsonDocument::Parse(QByteArrayView("[" + text + "]"));
        QVERIFY(document);
        const TJsonValue number = document->Root().At(0);
        QVERIFY(number.IsNumber());
        QCOMPARE(number.NumberText(), text.toStdString());
        QCOMPARE(number.Text(), QString::fromLatin1(text));
        QCOMPARE(number.IsInteger(), integer);
        QCOMPARE(number.AsDouble(), doubleValue);
        // Above about 9.22e18 a value has no int64 form, so AsInt64 is compared only for integers
        // and for smaller values. The largest int64 passes by its integer flag, although its
        // double is over the limit.
        if (integer || std::fabs(doubleValue) < 9e18)
            QCOMPARE(number.AsInt64(), intValue);
        QCOMPARE(document->Root().CompactText(), ("[" + text + "]").toStdString());
    }

    void GivesNoTreeForBadText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("trailing comma") << QByteArray("[1,2,]");
        QTest::newRow("trailing comma in object") << QByteArray(R"({"a":1,})");
        QTest::newRow("unterminated string") << QByteArray("[\"abc");
        QTest::newRow("bare word") << QByteArray("abcd");
        // The form is valid JSON, but a double ends near 1.8e308, so the number has to be refused
        // for its range.
        QTest::newRow("number beyond double") << QByteArray("[1e400]");
        // The first value is complete, so the parser must also look at what follows it.
        QTest::newRow("two values") << QByteArray("1 2");
        QTest::newRow("empty") << QByteArray("");
        // C3 opens a sequence of two bytes in UTF-8, and 28 cannot be its second byte.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]");
    }
    void GivesNoTreeForBadText()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!TJsonDocument::Parse(QByteArrayView(text)));
    }

    void ReadsScalarsAndStrings()
    {
        // The doubled backslashes leave the escapes to the JSON parser, which must join the
        // surrogates d83d and de00 into the one character U+1F600.
        const auto document =
            TJsonDocument::Parse(QString::fromUtf8("[null,true,false,\"a\\\"b\\u00e9\\ud83d\\ude00\",{},[]]"));
        QVERIFY(document);
        const TJsonValue root = document->Root();
        QVERIFY(root.At(0).IsNull());
        QVERIFY(root.At(1).IsBoolean() && root.At(1).AsBoolean());
        QVERIFY(root.At(2).IsBoolean() && !root.At(2).AsBoolean());
        QCOMPARE(root.At(3).AsString(), QString::fromUtf8("a\"b\u00e9\U0001F600"));
        QCOMPARE(root.At(4).Size(), 0);
        QVERIFY(root.At(5).IsArray());
        // The array has six elements, so index 6 is past the end. The result is invalid but not
        // null, which keeps an absent value apart from a JSON null.
        QVERIFY(!root.At(6).IsValid());
        QVERIFY(!root.At(6).IsNull());
        QCOMPARE(root.At(1).Text(), QStringLiteral("true"));
        QCOMPARE(root.At(0).Text(), QStringLiteral("null"));
    }

    void WritesCompactTextAsTheJsonLibraryDoesInAscii()
    {
        // Every character below 32, a few ASCII ones, DEL, Latin-1, BMP and beyond.
        QString text;
        // The loop starts at 0, so the text contains a NUL; each step of the way must go by length
        // and not stop there.
        for (char16_t c = 0; c < 0x80; ++c)
            text += QChar(c);
        text += QString::fromUtf8("\u00e9\u00ff\u20ac\uffff\U0001F600");
        const std::string utf8 = text.toStdString();
        std::string ours;
        AppendCompactJsonString(ours, utf8);
        QCOMPARE(ours, nlohmann::json(utf8).dump(-1, ' ', true));
        const auto document = TJsonDocument::Parse(QByteArrayView(ours));
        QVERIFY(document);
        QCOMPARE(document->Root().AsString(), text);
    }

    void WritesDeeplyNestedValues()
    {
        // One level of recursion per bracket would need 100000 nested calls, so parsing, writing
        // and freeing the tree must all manage such a depth.
        const QByteArray text = QByteArray(100000, '[') + QByteArray(100000, ']');
        const auto document = TJsonDocument::Parse(QByteArrayView(text));
        QVERIFY(document);
        QCOMPARE(document->Root().CompactText(), text.toStdString());
    }

    void ReadsFilesInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QString::fromUtf8(R"({"name":"Größe €"})");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // Encode gives the text without a mark, so the preamble is put in front by hand.
        QTest::newRow("UTF-16LE with mark") << TEncoding::UTF16LE().Preamble() + TEncoding::UTF16LE().Encode(text);
        QTest::newRow("UTF-16BE with mark") << TEncoding::UTF16BE().Preamble() + TEncoding::UTF16BE().Encode(text);
    }
    void ReadsFilesInTheirEncoding()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("data.json"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered, so that the load below finds the whole file.
        file.close();
        const auto document = TJsonDocument::Parse(QByteArrayView(LoadUtf8FromFile(fileName)));
        QVERIFY(document);
        QCOMPARE(document->Root().Find("name").AsString(), QString::fromUtf8("Größe €"));
    }
};

// The tests need no windows, so this main creates only a core application and runs without a
// display.
QTEST_GUILESS_MAIN(TJsonDocumentTest)
#include "TJsonDocumentTest.moc"
