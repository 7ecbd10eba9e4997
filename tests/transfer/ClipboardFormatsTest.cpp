/*
 * Drives the clipboard functions through the application's real clipboard: bytes stored under a
 * format name, sessions that gather several formats into one change, datasets copied in six
 * formats, and a component written as text and read back. Many dataset checks copy first, then set
 * up a separate exporter with the same options and compare its bytes with those on the clipboard.
 * All tests share that one clipboard, so it is cleared before each of them. The component class
 * has to be registered before any text naming it can be read.
 */
#include "transfer/ClipboardFormats.h"

#include "ExportTestSupport.h"
#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ComponentText.h"
#include "transfer/CopyDataSetToClipboard.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TJSONExporter.h"
#include "transfer/TTSVExporter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <functional>

using namespace Tallowin;
using namespace Tallowin::Test;

/// A component of the kind the schema tree copies: an alias and a list of names.
class TClipTestObjects : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString DatabaseAlias READ DatabaseAlias WRITE SetDatabaseAlias)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
    Q_PROPERTY(int Count READ Count WRITE SetCount)

public:
    // Q_INVOKABLE exposes the constructor to the meta-object, so an instance can be created from
    // the registered class without naming the type in code.
    Q_INVOKABLE TClipTestObjects() = default;
    QString DatabaseAlias() const { return FDatabaseAlias; }
    void SetDatabaseAlias(const QString &value) { FDatabaseAlias = value; }
    QStringList Items() const { return FItems; }
    void SetItems(const QStringList &value) { FItems = value; }
    QString Note() const { return FNote; }
    void SetNote(const QString &value) { FNote = value; }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }

private:
    QString FDatabaseAlias;
    QStringList FItems;
    QString FNote;
    int FCount = 0;
};

namespace {

// Drops the found flag, so an absent format and an empty block both come back as empty bytes.
// Tests that need the difference call GetClipboardBytes or ClipboardHasFormat themselves.
QByteArray ClipboardBytes(const QString &format)
{
    QByteArray bytes;
    GetClipboardBytes(format, bytes);
    return bytes;
}

// Reads the bytes in the host's byte order, which suits UTF-16LE on a little-endian machine. Two
// bytes make one QChar, and an odd last byte is dropped. A leading byte order mark is not removed,
// so callers cut it off with mid(2).
QString Utf16(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

// The order matters twice: tests compare it with the order of formats() on the clipboard, and
// others pick entries by index, such as SixFormats[3] for CSV BINARY.
const QStringList SixFormats = {QStringLiteral("text/plain;charset=utf-16le"),
                                QStringLiteral("text/plain"),
                                QStringLiteral("CSV"),
                                QStringLiteral("CSV BINARY"),
                                QStringLiteral("CSV BINARY QUOTED"),
                                QStringLiteral("JSON DATASET")};

/// Each of the six formats on the clipboard against what its exporter writes alone; alone sets
/// the dataset, the records and the fields on the exporter and exports to bytes.
void CompareWithEachExporterAlone(const std::function<QByteArray(TDataSetExporter &)> &alone)
{
    // One exporter serves several formats, and its settings carry over from one comparison to the
    // next. A failing QCOMPARE returns from this helper alone, so the calling test still runs its
    // remaining lines.
    TTSVExporter tsv;
    tsv.SetEncoding(TEncoding::UTF16LE());
    QCOMPARE(ClipboardBytes(SixFormats[0]), alone(tsv));
    tsv.SetEncoding(TEncoding::UTF8());
    QCOMPARE(ClipboardBytes(SixFormats[1]), alone(tsv));
    TCSVExporter csv;
    csv.SetEncoding(TEncoding::UTF16LE());
    csv.SetWriteEncodingPreamble(true);
    csv.SetDelimiter(u',');
    csv.SetIncludeBlobs(false);
    QCOMPARE(ClipboardBytes(SixFormats[2]), alone(csv));
    // Encoding, preamble and delimiter stay as set for the plain CSV; blob output is the one
    // difference between the two formats.
    csv.SetIncludeBlobs(true);
    QCOMPARE(ClipboardBytes(SixFormats[3]), alone(csv));
    // Blobs are still included here, so the quoted format is the binary one plus quotes.
    csv.SetAlwaysQuoteTextValues(true);
    QCOMPARE(ClipboardBytes(SixFormats[4]), alone(csv));
    TJSONExporter json;
    json.SetIndented(false);
    json.SetJsonValues(2);
    QCOMPARE(ClipboardBytes(SixFormats[5]), alone(json));
}

} // namespace

class ClipboardFormatsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. Without the registration, reading the component text back
    // would fail with the "not found" error that the unregistered class row expects.
    void initTestCase() { RegisterPersistentClass(TClipTestObjects::staticMetaObject); }
    // Runs before each test and each data row, so a check for an absent format cannot be upset by
    // what an earlier test copied.
    void init() { QGuiApplication::clipboard()->clear(); }

    void PutsBytesOnTheClipboardAndReadsThemBack()
    {
        // The explicit length 3 keeps the zero byte and the b after it; a QByteArray built from
        // the literal alone would end at the zero.
        SetClipboardBytes(QStringLiteral("Tallowin Objects"), QByteArray("a\0b", 3));
        QByteArray bytes;
        QVERIFY(GetClipboardBytes(QStringLiteral("Tallowin Objects"), bytes));
        QCOMPARE(bytes, QByteArray("a\0b", 3));
        // The old content shows that a failed read empties the output instead of leaving the
        // caller with stale bytes.
        bytes = "old";
        QVERIFY(!GetClipboardBytes(QStringLiteral("CSV"), bytes));
        QVERIFY(bytes.isEmpty());
        // Outside a session a format replaces the clipboard's content.
        SetClipboardBytes(QStringLiteral("CSV"), "x");
        QVERIFY(!ClipboardHasFormat(QStringLiteral("Tallowin Objects")));
    }

    void ChangesTheClipboardOnceForAllFormatsOfASession()
    {
        SetClipboardBytes(QStringLiteral("old"), "1");
        {
            TClipboardSession session;
            SetClipboardBytes(QStringLiteral("A"), "a");
            SetClipboardBytes(QStringLiteral("B"), "b");
            // Until the commit, reads go to the clipboard itself: the old format is still there
            // and the gathered ones are not.
            QCOMPARE(ClipboardBytes(QStringLiteral("old")), QByteArray("1"));
            QVERIFY(!ClipboardHasFormat(QStringLiteral("A")));
            // Commit replaces the whole content with A and B together, which is why "old" is
            // missing from the list below.
            session.Commit();
        }
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList({"A", "B"}));
        {
            // A session that ends without Commit discards what it gathered, so C never arrives and
            // A and B stay.
            TClipboardSession abandoned;
            SetClipboardBytes(QStringLiteral("C"), "c");
        }
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList({"A", "B"}));
    }

    void CopiesRowsWithATabInAllFormats_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("no marker") << QString() << SixFormats;
        QStringList seven = SixFormats;
        // Index 5 puts the marker just before JSON DATASET, which moves to index 6. The test
        // compares the order as well as the names.
        seven.insert(5, QStringLiteral("QELT_LIST_TThing"));
        QTest::newRow("a marker") << QStringLiteral("QELT_LIST_TThing") << seven;
    }
    void CopiesRowsWithATabInAllFormats()
    {
        QFETCH(QString, marker);
        QFETCH(QStringList, formats);
        auto dataSet = MakeDataSet(
            {{QStringLiteral("ID"), TFieldType::ftInteger}, {QStringLiteral("T"), TFieldType::ftWideString, 20}},
            {{1, u"a\tb"_qs}, {2, u"plain"_qs}});
        // Empty record and field lists select all rows and all fields.
        CopyDataSetToClipboard(dataSet.get(), {}, {}, marker);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), formats);
        // A tab inside a value would read as a column break in tab-separated text, so the whole
        // value is replaced by [INVALID_DATA]. The comma-separated formats and JSON below keep the
        // value.
        QCOMPARE(ClipboardBytes(QStringLiteral("text/plain")),
                 QByteArray("ID\tT\r\n1\t[INVALID_DATA]\r\n2\tplain\r\n"));
        QCOMPARE(Utf16(ClipboardBytes(QStringLiteral("text/plain;charset=utf-16le"))),
                 QStringLiteral("ID\tT\r\n1\t[INVALID_DATA]\r\n2\tplain\r\n"));
        const QByteArray csv = ClipboardBytes(QStringLiteral("CSV"));
        // The CSV formats start with the UTF-16LE byte order mark FF FE, two bytes that mid(2)
        // removes before decoding.
        QVERIFY(csv.startsWith("\xFF\xFE"));
        QCOMPARE(Utf16(csv.mid(2)), QStringLiteral("ID,T\r\n1,a\tb\r\n2,plain\r\n"));
        // Quotes go around the header names and the text values, while the integers 1 and 2 stay
        // bare.
        QCOMPARE(Utf16(ClipboardBytes(QStringLiteral("CSV BINARY QUOTED")).mid(2)),
                 QStringLiteral("\"ID\",\"T\"\r\n1,\"a\tb\"\r\n2,\"plain\"\r\n"));
        // The marker carries a single zero byte; it is the format's name that tells a reader
        // something.
        if (!marker.isEmpty())
            QCOMPARE(ClipboardBytes(marker), QByteArray(1, '\0'));
        QCOMPARE(ClipboardBytes(QStringLiteral("JSON DATASET")),
                 QByteArray("{\"columns\":[{\"name\":\"ID\",\"type\":\"integer\",\"size\":0},{\"name\":\"T\",\"type\":"
                            "\"text\",\"size\":20}],"
                            "\"rows\":[{\"ID\":1,\"T\":\"a\\tb\"},{\"ID\":2,\"T\":\"plain\"}]}"));
    }

    void CopiesABlobColumnAsEachFormatWritesIt()
    {
        // The same two bytes appear in four ways: a placeholder in the tab-separated text, another
        // in plain CSV, the hex literal x'01AB' in binary CSV, and Base64 in JSON, where 01 AB
        // encodes to "Aas=".
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}}, {{QByteArray("\x01\xAB")}});
        CopyDataSetToClipboard(dataSet.get(), {}, {});
        QCOMPARE(ClipboardBytes(QStringLiteral("text/plain")), QByteArray("B\r\n[BLOB_DATA]\r\n"));
        QCOMPARE(Utf16(ClipboardBytes(QStringLiteral("CSV")).mid(2)), QStringLiteral("B\r\n(BLOB)\r\n"));
        QCOMPARE(Utf16(ClipboardBytes(QStringLiteral("CSV BINARY")).mid(2)), QStringLiteral("B\r\nx'01AB'\r\n"));
        QVERIFY(ClipboardBytes(QStringLiteral("JSON DATASET")).contains("\"rows\":[{\"B\":\"Aas=\"}]"));
    }

    void WalksTheRowsOnceAndGivesEachFormatWhatItsExporterWritesAlone()
    {
        auto db = OpenMemoryDatabase(QStringLiteral(
            "create table t(id integer primary key, name text, amount real, data blob);"
            "insert into t values(1, 'one, \"1\"', 0.1, x'00FF'), (2, '', null, null), (3, 'three', 2.5, x'01'),"
            " (4, 'x\ty', 1e300, x'');"));
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select id, name, amount, data from t order by id"));
        QList<TBookmark> bookmarks;
        // The bookmarks leave out record 2 and are out of order, so the copy has to follow the
        // list and not the dataset's own order.
        for (const int recNo : {4, 1, 3}) {
            dataSet->SetRecNo(recNo);
            bookmarks.push_back(dataSet->GetBookmark());
        }
        const QStringList fields = {QStringLiteral("name"), QStringLiteral("data"), QStringLiteral("id"),
                                    QStringLiteral("amount")};
        int scrolls = 0;
        // Attached after the bookmarks are taken, so the moves made for them are not counted.
        dataSet->AfterScroll = [&scrolls](TDataSet *) { ++scrolls; };
        CopyDataSetToClipboard(dataSet.get(), bookmarks, fields);
        // Saved now because the exports below scroll the same dataset and raise the counter
        // further.
        const int copyScrolls = scrolls;
        QVERIFY(!dataSet->ControlsDisabled());

        const auto alone = [&](TDataSetExporter &exporter) {
            exporter.SetDataSet(dataSet.get());
            exporter.SetBookmarks(bookmarks);
            exporter.SetFieldNames(fields);
            return exporter.ExportToBytes();
        };
        // Counts one exporter's walk from zero. The comparison with copyScrolls has to come before
        // CompareWithEachExporterAlone, which exports six more times. Equal counts mean that
        // writing six formats cost the copy no more moves than writing one.
        scrolls = 0;
        TTSVExporter tsv;
        tsv.SetEncoding(TEncoding::UTF16LE());
        QCOMPARE(ClipboardBytes(SixFormats[0]), alone(tsv));
        QCOMPARE(copyScrolls, scrolls);
        CompareWithEachExporterAlone(alone);
    }

    void GivesEachFormatItsOwnBytesOverStoredValues_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<qint32>>("numbers");
        // Empty lists set no limit, both for the copy and for the separate exporters.
        QTest::newRow("every record, every field") << QStringList{} << QList<qint32>{};
        // "x" and "X" name the same column, so it must appear twice in the output. The numbers
        // leave out record 4 and start with the last one.
        QTest::newRow("a field named twice, chosen records")
            << QStringList{"x", "i", "r", "s", "b", "X", "d"} << QList<qint32>{5, 2, 3, 1};
    }
    void GivesEachFormatItsOwnBytesOverStoredValues()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<qint32>, numbers);
        // Values against their column's type, a column without one, NULLs, empty and JSON texts.
        auto db = OpenMemoryDatabase(QStringLiteral(
            "create table t(n integer primary key, i integer, r real, s text, b blob, x, d datetime);"
            "insert into t values(1, 'abc', 'text', 5, x'01', 7, '2024-01-31 10:00:00'),"
            " (2, x'01AB', 2.5, 'a\tb', null, 2.5, 'not a date'), (3, null, null, null, x'', x'00', null),"
            " (4, 9, 1e300, '', 'blob text', 'str', 12), (5, 2.5, 3, '{\"k\": [1]}', 6, null, '2020-02-29');"));
        // Ordering by n makes each record number equal to its n, so the numbers 5, 2, 3, 1 in the
        // data rows refer to the inserted rows with those keys.
        auto dataSet = OpenSQLDataSet(*db, QStringLiteral("select i, r, s, b, x, d from t order by n"));
        CopyDataSetToClipboard(dataSet.get(), numbers, fields, QString(), {});

        const auto alone = [&](TDataSetExporter &exporter) {
            exporter.SetDataSet(dataSet.get());
            exporter.SetRecordNumbers(numbers);
            exporter.SetFieldNames(fields);
            return exporter.ExportToBytes();
        };
        CompareWithEachExporterAlone(alone);
        // Looks for x'01AB' in UTF-16LE: 7 characters of two bytes make the length 14. The literal
        // is split because a digit straight after \0 would be read as part of the octal escape.
        // The value is a blob stored in the integer column i of record 2, which both data rows
        // include.
        QVERIFY(ClipboardBytes(SixFormats[3])
                    .contains(QByteArray("x\0'\0"
                                         "0\0"
                                         "1\0"
                                         "A\0"
                                         "B\0'\0",
                                         14)));
    }

    void GivesTheUTF8TextTheBytesItsWriterGivesAlone_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("ASCII") << u"plain"_qs << u"text"_qs;
        QTest::newRow("letters beyond ASCII") << u"\u00C4rger"_qs << u"\u20AC \U0001F600"_qs;
        // The first value ends in a high surrogate and the second begins with a low one. With a
        // separator between them they must not be joined into one character.
        QTest::newRow("a high surrogate ending a value") << u"x"_qs + QChar(0xD83D) << QString(QChar(0xDE00)) + u"y"_qs;
        QTest::newRow("a high surrogate ending a line") << u"a"_qs << u"b"_qs + QChar(0xD800);
        QTest::newRow("a low surrogate alone") << QString(QChar(0xDC00)) << QString(2, QChar(0));
    }
    void GivesTheUTF8TextTheBytesItsWriterGivesAlone()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The second row swaps the values, so each of them stands once at the start and once at
        // the end of a line.
        auto dataSet = MakeDataSet(
            {{QStringLiteral("A"), TFieldType::ftWideString, 20}, {QStringLiteral("B"), TFieldType::ftWideMemo}},
            {{first, second}, {second, first}});
        CopyDataSetToClipboard(dataSet.get(), QList<TBookmark>{}, {});
        TTSVExporter tsv;
        tsv.SetDataSet(dataSet.get());
        tsv.SetEncoding(TEncoding::UTF8());
        QCOMPARE(ClipboardBytes(SixFormats[1]), tsv.ExportToBytes());
        tsv.SetEncoding(TEncoding::UTF16LE());
        QCOMPARE(ClipboardBytes(SixFormats[0]), tsv.ExportToBytes());
    }

    void CopiesManyBlocksOfRowsOfChangingLength_data()
    {
        QTest::addColumn<int>("firstLength");
        QTest::addColumn<int>("lastLength");
        QTest::newRow("rows growing longer") << 10 << 2000;
        QTest::newRow("rows growing shorter") << 2000 << 10;
    }
    void CopiesManyBlocksOfRowsOfChangingLength()
    {
        QFETCH(int, firstLength);
        QFETCH(int, lastLength);
        constexpr int Count = 3000;
        QList<QVariantList> rows;
        for (int i = 0; i < Count; ++i) {
            // Moves evenly from the first length to the last. With 10 and 2000, i = 0 gives 10, i
            // = 1500 gives 10 + 1990 * 1500 / 2999 = 1005, and i = 2999 gives 2000. Multiplying
            // before dividing keeps the integer division from cutting each step to zero.
            const int length = firstLength + (lastLength - firstLength) * i / (Count - 1);
            // The comma and quotes at the end make every row need quoting in CSV and escaping in
            // JSON.
            rows.push_back({qint64(i), QString(length, QChar(u'a' + i % 26)) + u", \"q\""_qs});
        }
        auto dataSet = MakeDataSet(
            {{QStringLiteral("N"), TFieldType::ftLargeint}, {QStringLiteral("T"), TFieldType::ftWideMemo}}, rows);
        for (const bool everyRecord : {true, false}) {
            QList<qint32> numbers;
            if (!everyRecord) {
                // Lists the records from 3000 down to 1, so the second pass has the same rows in
                // reverse order.
                for (int i = Count; i >= 1; --i)
                    numbers.push_back(i);
            }
            CopyDataSetToClipboard(dataSet.get(), numbers, {}, QString(), {});
            TCSVExporter csv;
            csv.SetDataSet(dataSet.get());
            csv.SetRecordNumbers(numbers);
            csv.SetEncoding(TEncoding::UTF16LE());
            csv.SetWriteEncodingPreamble(true);
            csv.SetDelimiter(u',');
            csv.SetAlwaysQuoteTextValues(true);
            const QByteArray expected = csv.ExportToBytes();
            // Guards the test itself: the output must exceed 262,144 bytes to span many blocks.
            // Rows averaging about 1,005 characters of two bytes give roughly 6 million, so a much
            // smaller Count would weaken the check.
            QVERIFY(expected.size() > 4 * 64 * 1024);
            QVERIFY(ClipboardBytes(SixFormats[4]) == expected);
            TJSONExporter json;
            json.SetDataSet(dataSet.get());
            json.SetRecordNumbers(numbers);
            json.SetIndented(false);
            json.SetJsonValues(2);
            QVERIFY(ClipboardBytes(SixFormats[5]) == json.ExportToBytes());
            // No encoding is set, so the comparison also relies on the exporter's default giving
            // the same bytes as UTF-8 for this ASCII text.
            TTSVExporter tsv;
            tsv.SetDataSet(dataSet.get());
            tsv.SetRecordNumbers(numbers);
            QVERIFY(ClipboardBytes(SixFormats[1]) == tsv.ExportToBytes());
        }
    }

    void LeavesTheClipboardAloneWhenTheCopyFails()
    {
        // Something has to be on the clipboard beforehand, or a failed copy that cleared it would
        // go unnoticed.
        SetClipboardBytes(QStringLiteral("old"), "1");
        auto dataSet = MakeNumberedDataSet(2);
        QVERIFY_THROWS_EXCEPTION(ECustomException,
                                 CopyDataSetToClipboard(dataSet.get(), {}, {QStringLiteral("NO_SUCH_FIELD")}));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"old"});
        // The copy must enable the dataset's controls again even when it leaves by an exception.
        QVERIFY(!dataSet->ControlsDisabled());
    }

    void WritesTheComponentTextForm_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("alias and two names")
            << "main" << QStringList{"t1", "v 2"} << QString()
            << QByteArray("object TClipTestObjects\r\n  DatabaseAlias = 'main'\r\n  Items.Strings = (\r\n"
                          "    't1'\r\n    'v 2')\r\nend\r\n");
        // A quote inside the text is doubled, so it's becomes 'it''s'. CR and LF leave the quotes
        // as #13#10, and an empty item is still written as '' so that the list keeps its length.
        QTest::newRow("inner quotes doubled, control characters as codes")
            << "it's" << QStringList{"a\r\nb", ""} << QString()
            << QByteArray("object TClipTestObjects\r\n  DatabaseAlias = 'it''s'\r\n  Items.Strings = (\r\n"
                          "    'a'#13#10'b'\r\n    '')\r\nend\r\n");
        // The object name goes before the class name, and an empty list produces no Items line at
        // all.
        QTest::newRow("a name, no list") << "db" << QStringList{} << "Clip"
                                         << QByteArray(
                                                "object Clip: TClipTestObjects\r\n  DatabaseAlias = 'db'\r\nend\r\n");
        // The UTF-8 mark appears when the text holds a character beyond ASCII; the rows above
        // expect none.
        QTest::newRow("not ASCII: UTF-8 after a mark")
            << u"b\u00E4r"_qs << QStringList{u"\u00F6"_qs} << QString()
            << QByteArray(
                   "\xEF\xBB\xBFobject TClipTestObjects\r\n  DatabaseAlias = 'b\xC3\xA4r'\r\n  Items.Strings = (\r\n"
                   "    '\xC3\xB6')\r\nend\r\n");
    }
    void WritesTheComponentTextForm()
    {
        QFETCH(QString, alias);
        QFETCH(QStringList, items);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        TClipTestObjects objects;
        objects.setObjectName(name);
        objects.SetDatabaseAlias(alias);
        objects.SetItems(items);
        // Count is set to 3 but appears in none of the expected texts, which pins down that this
        // int property is not written.
        objects.SetCount(3);
        QCOMPARE(ComponentToText(objects), text);

        CopyComponentToClipboard(QStringLiteral("Tallowin Objects"), objects);
        QCOMPARE(ClipboardBytes(QStringLiteral("Tallowin Objects")), text);
        std::unique_ptr<QObject> pasted;
        QVERIFY(PasteComponentFromClipboard(QStringLiteral("Tallowin Objects"), pasted));
        // The object was created from the class name in the text, so the cast confirms its real
        // type before its properties are read.
        auto *copy = qobject_cast<TClipTestObjects *>(pasted.get());
        QVERIFY(copy != nullptr);
        QCOMPARE(copy->DatabaseAlias(), alias);
        QCOMPARE(copy->Items(), items);
        QCOMPARE(copy->objectName(), name);
        QCOMPARE(copy->Note(), QString());
    }

    void ReadsPiecesJoinedAcrossLines()
    {
        // A plus sign joins pieces, even across a line break, and #9 is a tab, so Note becomes
        // "abc", a tab and "d". In the list a line break alone starts a new item: 'x' is one and
        // 'y' + 'z' together form the second.
        const QByteArray text("object TClipTestObjects\r\n  Note = 'ab' +\r\n    'c'#9'd'\r\n  Items.Strings = (\r\n"
                              "    'x'\r\n    'y' + 'z')\r\nend\r\n");
        const std::unique_ptr<QObject> object = ComponentFromText(text);
        auto *objects = qobject_cast<TClipTestObjects *>(object.get());
        QVERIFY(objects != nullptr);
        QCOMPARE(objects->Note(), QStringLiteral("abc\td"));
        QCOMPARE(objects->Items(), QStringList({"x", "yz"}));
    }

    void PastesNothingFromAnEmptyOrAbsentBlock()
    {
        std::unique_ptr<QObject> pasted;
        // An absent format returns false, while a present but empty block returns true and leaves
        // the pointer null. Callers therefore have to test the pointer as well as the result.
        QVERIFY(!PasteComponentFromClipboard(QStringLiteral("Tallowin Objects"), pasted));
        SetClipboardBytes(QStringLiteral("Tallowin Objects"), QByteArray());
        QVERIFY(PasteComponentFromClipboard(QStringLiteral("Tallowin Objects"), pasted));
        QVERIFY(pasted == nullptr);
    }

    void RefusesTextItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unregistered class") << QByteArray("object TNope\r\nend\r\n") << "Class TNope not found";
        QTest::newRow("unknown property") << QByteArray("object TClipTestObjects\r\n  Color = 'red'\r\nend\r\n")
                                          << "Error reading TClipTestObjects.Color: Property Color does not exist";
        QTest::newRow("not a component") << QByteArray("hello") << "Invalid component text: \"object\" expected";
        QTest::newRow("no end") << QByteArray("object TClipTestObjects\r\n  Note = 'a'\r\n")
                                << "Invalid component text: \"end\" expected";
        // The quote never closes, and the error names the property being read instead of reporting
        // a missing "end".
        QTest::newRow("unterminated text") << QByteArray("object TClipTestObjects\r\n  Note = 'a\r\nend\r\n")
                                           << "Invalid component text: unterminated text in Note";
    }
    void RefusesTextItCannotRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // A try block is used because the exact message is compared, not just the exception type.
        // QFAIL is reached when nothing was thrown.
        try {
            ComponentFromText(text);
            QFAIL("no error");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), message);
        }
    }
};

// The clipboard belongs to QGuiApplication, so this test needs a main that creates a GUI
// application.
QTEST_MAIN(ClipboardFormatsTest)
#include "ClipboardFormatsTest.moc"
