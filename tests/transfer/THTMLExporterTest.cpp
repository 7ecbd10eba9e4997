/*
 * Runs the HTML exporter over small in-memory data sets and compares what it writes with expected
 * text, in many places down to the CR LF. The usual path builds a data set, sends it with a
 * THTMLOptions through ExportHTML, and then cuts the first data row into cells or counts the
 * tables of the page. The escaping test calls the two text functions directly, the file test goes
 * through ExportDataSetToHTML, and the failure test drives the exporter itself because it needs
 * the bytes written before the exception. A slot ending in _data fills the table from which the
 * slot of the same name runs once per row.
 */
#include "transfer/THTMLExporter.h"

#include "ExportTestSupport.h"
#include "app/TImageToolsPictureFormats.h"
#include "platform/dataaccess/TField.h"
#include "support/TTestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The title element is empty here, so this constant fits only exports made with an empty Title.
const QString Header = QStringLiteral(
    "<!doctype html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
    "<html>\r\n<head xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<title></title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n</head>\r\n<body>\r\n");
// Expected at the end of a page even when the export throws midway, and directly after Header when
// no table is written.
const QString Closing = QStringLiteral("</body>\r\n</html>\r\n");

// Tests fill this by position, as in {QString(), 0, 0, false}, so the order of the fields must
// stay and a new field belongs at the end with a default.
struct THTMLOptions
{
    QString Title;
    // 0 turns paging off: all records go into one table and Page has no effect.
    int RowsPerPage = 0;
    // Counted from 1; 0 writes all pages, each as its own table.
    int Page = 0;
    bool IncludeBlobs = true;
};

// A fresh exporter serves each call, so no setting leaks from one test into the next. The data set
// is passed by pointer and must live until the call returns. Without jsonb the exporter gets a
// null pointer.
QByteArray ExportHTML(TDataSet &dataSet, const THTMLOptions &options = {},
                      const std::shared_ptr<IJsonbTexts> &jsonb = nullptr)
{
    THTMLExporter exporter;
    exporter.SetDataSet(&dataSet);
    exporter.SetTitle(options.Title);
    exporter.SetRowsPerPage(options.RowsPerPage);
    exporter.SetPage(options.Page);
    exporter.SetIncludeBlobs(options.IncludeBlobs);
    // Set here explicitly, so these exports do not depend on the registration done in
    // initTestCase.
    exporter.SetPictureFormats(std::make_shared<TImageToolsPictureFormats>());
    exporter.SetJsonbTexts(jsonb);
    return exporter.ExportToBytes();
}

/// The cells of the first data row, each without its start tag.
QStringList FirstRowCells(const QByteArray &html)
{
    const QString text = QString::fromUtf8(html);
    // The column header row ends in an upper-case </TR> and data rows use lower case, so this
    // marker matches where the first data row begins.
    const qsizetype rowStart = text.indexOf(QStringLiteral("</TR>\r\n<tr>\r\n"));
    // The search is case-sensitive and therefore skips the </TR> at rowStart itself.
    const qsizetype rowEnd = text.indexOf(QStringLiteral("</tr>\r\n"), rowStart);
    if (rowStart < 0 || rowEnd < 0)
        return {};
    // The lazy group ends at the nearest </td>, and the dot has to match line ends too, since
    // strings and Base64 pictures carry CR LF inside a cell.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>\r\n"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList cells;
    const QString row = text.mid(rowStart, rowEnd - rowStart);
    for (const auto &match : cell.globalMatch(row))
        cells.push_back(match.captured(1));
    return cells;
}

// Stops the whole run if the file cannot be read, because QVERIFY returns without a value and does
// not fit a function that returns one.
QByteArray ReadDataFile(const QString &name)
{
    QFile file(TestSourceDir() + QStringLiteral("/transfer/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray EncodedImage(const char *format)
{
    // Qt reads GIF but does not write it: a 1 x 1 picture written by hand.
    if (qstrcmp(format, "gif") == 0)
        return QByteArray::fromHex(
            "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    // Any small picture will do, as the tests compare encoded bytes and not pixels.
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Writing fails if Qt has no image plugin for the format; the message then names the format
    // and the reason.
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

/// Base64 of the bytes in lines of 76 characters joined by CR LF, from the definition.
QString Base64Lines(const QByteArray &bytes)
{
    const QString plain = QString::fromLatin1(bytes.toBase64());
    QStringList lines;
    // 100 bytes give 136 Base64 characters, thus lines of 76 and 60. No CR LF follows the last
    // line, and empty input gives an empty string.
    for (qsizetype i = 0; i < plain.size(); i += 76)
        lines.push_back(plain.mid(i, 76));
    return lines.join(QStringLiteral("\r\n"));
}

/// The four records of the fixture: Text (String with CR LF, apostrophe and é, NULL, a value
/// stored as bytes), Notes (WideMemo), Picture (PNG behind an 8-byte header, empty, NULL, not a
/// picture) and Other, a field of a type without cell content.
std::unique_ptr<TTestMemDataSet> FixtureDataSet()
{
    const QByteArray png = ReadDataFile(QStringLiteral("picture.png"));
    auto dataSet = MakeDataSet<TTestMemDataSet>(
        {{QStringLiteral("Text"), TFieldType::ftWideString, 40},
         {QStringLiteral("Notes"), TFieldType::ftWideMemo},
         {QStringLiteral("Picture"), TFieldType::ftBlob},
         {QStringLiteral("Other"), TFieldType::ftBytes, 4}},
        {{u"a\r\nb>"_qs, u"x\r\ny>z&"_qs, QByteArray("HEADER01") + png, QByteArray("abcd")},
         {u"it's \u00e9"_qs, QVariant(), QByteArray(""), QByteArray("abcd")},
         {QVariant(), u"plain"_qs, QVariant(), QVariant()},
         {u"stored as bytes"_qs, u"m"_qs, QByteArray("abc\x01"), QByteArray("abcd")}});
    // Record numbers count from 1, so this is the last record; its Text then counts as stored
    // bytes in place of the string given above.
    dataSet->DeclareBytes(4, QStringLiteral("Text"), QByteArray("\x01\x02"));
    return dataSet;
}

} // namespace

// Qt Test calls the private slots by itself: initTestCase once before the others, and each _data
// slot before its test.
class THTMLExporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // As the program does at start-up: ExportDataSetToHTML finds the image tools this way.
        RegisterPictureFormats();
    }

    void EscapesMarkupAndLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("withBreaks");
        QTest::newRow("the four characters") << "\"a\" & <b>"
                                             << "&quot;a&quot; &amp; &lt;b&gt;"
                                             << "&quot;a&quot; &amp; &lt;b&gt;";
        QTest::newRow("apostrophe and non-ASCII pass") << "it's \u00e9\u20ac"
                                                       << "it's \u00e9\u20ac"
                                                       << "it's \u00e9\u20ac";
        QTest::newRow("an entity is escaped again") << "&amp;"
                                                    << "&amp;amp;"
                                                    << "&amp;amp;";
        // CR becomes a blank and LF becomes <br>, each on its own, which is why the pair yields
        // both.
        QTest::newRow("CR LF: a blank before <br>") << "a\r\nb"
                                                    << "a\r\nb"
                                                    << "a <br>b";
        QTest::newRow("LF alone") << "a\nb\n"
                                  << "a\nb\n"
                                  << "a<br>b<br>";
        QTest::newRow("CR alone") << "a\rb"
                                  << "a\rb"
                                  << "a b";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void EscapesMarkupAndLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, withBreaks);
        QCOMPARE(HtmlEscape(text), escaped);
        // Escaping comes first; the other way round the < and > of the inserted <br> would be
        // escaped as well.
        QCOMPARE(HtmlLineBreaks(HtmlEscape(text)), withBreaks);
    }

    void WritesTheFourRecordFixtureByteForByte()
    {
        auto dataSet = FixtureDataSet();
        // Bytes is no type with cell content.
        QCOMPARE(dataSet->FieldByName(QStringLiteral("Other"))->DataType(), TFieldType::ftBytes);
        // Only the title is given; the other options keep their defaults, so blobs are included
        // and there is no paging.
        const QByteArray html = ExportHTML(*dataSet, {QStringLiteral("<&>")});
        const QByteArray expected = ReadDataFile(QStringLiteral("four-records.html"));
        // Comparing as text first gives a readable message on failure. The byte comparison after
        // it also catches differences that decoding would hide, such as invalid UTF-8 turned into
        // replacement characters.
        QCOMPARE(QString::fromUtf8(html), QString::fromUtf8(expected));
        QCOMPARE(html, expected);
    }

    void WritesTheFileThatABrowserParserReads()
    {
        // Python's HTML parser stands for the browser: every cell of the fixture is found.
        auto dataSet = FixtureDataSet();
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("page.html"));
        QFile::remove(fileName);
        {
            // The export has to replace an existing file: text appended to it would leave an x at
            // the start and fail the check below. The inner block closes the file before the
            // export opens the same path.
            QFile stale(fileName);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(QByteArray(10000, 'x'));
        }
        ExportDataSetToHTML(dataSet.get(), fileName);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("<!doctype html"));
        QProcess python;
        // The script prints the number of td tags and the first 22 characters of each image
        // source, exactly the length of "data:image/png;base64,". Text that is not UTF-8 raises an
        // exception and shows up as a nonzero exit code.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, html.parser\n"
                                     "class P(html.parser.HTMLParser):\n"
                                     "    cells = 0; images = []\n"
                                     "    def handle_starttag(self, tag, attrs):\n"
                                     "        if tag == 'td': P.cells += 1\n"
                                     "        if tag == 'img': P.images.append(dict(attrs)['src'][:22])\n"
                                     "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                                     "print(P.cells, ' '.join(P.images))\n"),
                      fileName});
        // Also fails when python3 cannot be started, so the test needs it on the path.
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        // 4 records of 4 fields make 16 cells, NULL values included, and only the first record
        // holds a picture.
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("16 data:image/png;base64,"));
    }

    void WritesBlobsAsTextWithoutIncludeBlobs()
    {
        auto dataSet = FixtureDataSet();
        const QStringList cells = FirstRowCells(ExportHTML(*dataSet, {QString(), 0, 0, false}));
        // Index 2 is Picture, the third field. value() returns an empty string if there are fewer
        // cells, so the comparison fails instead of reading out of range.
        QCOMPARE(cells.value(2), QStringLiteral("(BLOB)"));
    }

    // An empty storedBytes and a null storedText mean that nothing is declared, and the cell comes
    // from the value alone.
    void WritesCellsByTheirRules_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("includeBlobs");
        QTest::addColumn<QByteArray>("storedBytes");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<QString>("cell");
        // Must equal the key declared in the test below, otherwise the fake knows no JSON for it.
        // The second byte needs its own \x, since a hex escape takes in all hex digits that
        // follow.
        const QByteArray jsonb("\x0C\x61");
        const QByteArray none;
        QTest::newRow("Boolean: its text")
            << TFieldType::ftBoolean << QVariant(true) << true << none << QString() << "True";
        QTest::newRow("Largeint") << TFieldType::ftLargeint << QVariant(qint64(-42)) << true << none << QString()
                                  << "-42";
        QTest::newRow("Memo: line breaks")
            << TFieldType::ftMemo << QVariant(u"a\r\nb<c"_qs) << true << none << QString() << "a <br>b&lt;c";
        QTest::newRow("String: line breaks kept")
            << TFieldType::ftWideString << QVariant(u"a\r\nb<c"_qs) << true << none << QString() << "a\r\nb&lt;c";
        QTest::newRow("JSONB blob without blobs: its JSON, escaped")
            << TFieldType::ftBlob << QVariant(jsonb) << false << none << QString()
            << "{&quot;k&quot;:&quot;&lt;&quot;}";
        QTest::newRow("JSONB blob with blobs: no picture")
            << TFieldType::ftBlob << QVariant(jsonb) << true << none << QString() << "(BLOB)";
        QTest::newRow("Graphic, not a picture")
            << TFieldType::ftGraphic << QVariant(QByteArray("zz")) << true << none << QString() << "(BLOB)";
        // Stored bytes win over the value 1, and their JSON is written even though blobs are
        // included, unlike in the JSONB blob row above.
        QTest::newRow("stored as JSONB bytes") << TFieldType::ftLargeint << QVariant(qint64(1)) << true << jsonb
                                               << QString() << "{&quot;k&quot;:&quot;&lt;&quot;}";
        QTest::newRow("stored as other bytes")
            << TFieldType::ftLargeint << QVariant(qint64(1)) << true << QByteArray("\x01") << QString() << "(BLOB)";
        QTest::newRow("stored as text") << TFieldType::ftLargeint << QVariant(qint64(1)) << true << none << u"12x<"_qs
                                        << "12x&lt;";
        // Stored text is escaped but skips the line break step that a memo value goes through, so
        // the LF stays.
        QTest::newRow("stored as text in a memo: no <br>")
            << TFieldType::ftWideMemo << QVariant(u"m"_qs) << true << none << u"a\nb"_qs << "a\nb";
    }
    void WritesCellsByTheirRules()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, value);
        QFETCH(bool, includeBlobs);
        QFETCH(QByteArray, storedBytes);
        QFETCH(QString, storedText);
        QFETCH(QString, cell);
        auto jsonb = std::make_shared<TFakeJsonbTexts>();
        jsonb->Declare(QByteArray("\x0C\x61"), QStringLiteral("{\"k\":\"<\"}"));
        auto dataSet = MakeDataSet<TTestMemDataSet>({{QStringLiteral("V"), type, 20}}, {{value}});
        // Guards the table: a data set that changed the type would test a different rule
        // unnoticed.
        QCOMPARE(dataSet->FieldByName(QStringLiteral("V"))->DataType(), type);
        if (!storedBytes.isEmpty())
            dataSet->DeclareBytes(1, QStringLiteral("V"), storedBytes);
        // Tests for null, not empty, so a row could also declare an empty stored text.
        if (!storedText.isNull())
            dataSet->DeclareText(1, QStringLiteral("V"), storedText);
        // Comparing whole lists also fails on an extra or absent cell.
        QCOMPARE(FirstRowCells(ExportHTML(*dataSet, {QString(), 0, 0, includeBlobs}, jsonb)), QStringList{cell});
    }

    void EmbedsPicturesOfEveryFormat_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("offset");
        // Pictures are tried at the start of the value and behind 8 other bytes.
        for (const int offset : {0, 8}) {
            QTest::addRow("PNG at %d", offset) << QByteArray("png") << "png" << offset;
            // The format name for the Qt writer and the name in the data URI differ here: jpeg is
            // written as jpg.
            QTest::addRow("JPEG at %d", offset) << QByteArray("jpeg") << "jpg" << offset;
            QTest::addRow("GIF at %d", offset) << QByteArray("gif") << "gif" << offset;
            QTest::addRow("BMP at %d", offset) << QByteArray("bmp") << "bmp" << offset;
            QTest::addRow("ICO at %d", offset) << QByteArray("ico") << "ico" << offset;
            QTest::addRow("TIFF at %d", offset) << QByteArray("tiff") << "tiff" << offset;
        }
    }
    void EmbedsPicturesOfEveryFormat()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, extension);
        QFETCH(int, offset);
        const QByteArray picture = EncodedImage(format.constData());
        const QByteArray value = QByteArray(offset, '\x07') + picture;
        auto dataSet = MakeDataSet({{QStringLiteral("P"), TFieldType::ftGraphic}}, {{value}});
        const QStringList cells = FirstRowCells(ExportHTML(*dataSet));
        QCOMPARE(cells.size(), 1);
        // The expected Base64 covers the picture alone, so the bytes in front of it must be
        // dropped from the output.
        QCOMPARE(cells[0], QStringLiteral("<img src=\"data:image/") + extension + QStringLiteral(";base64,") +
                               Base64Lines(picture) + QStringLiteral("\" alt=\"(BLOB)\" />"));
        // The handwritten GIF has 43 bytes, hence 60 characters on a single line, and is exempt
        // from this check.
        if (picture.toBase64().size() > 76)
            QVERIFY(cells[0].contains(QStringLiteral("\r\n")));
    }

    // Records are numbered from 0 here and pages from 1. With three per page, page 2 starts at
    // record (2 - 1) * 3 = 3, and 7 records split into tables of 3, 3 and 1.
    void PagesRecordsIntoTables_data()
    {
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("records");
        QTest::addColumn<int>("tables");
        QTest::newRow("no paging") << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 1;
        QTest::newRow("a page without paging counts nothing") << 0 << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 1;
        QTest::newRow("page 5 without paging") << 0 << 5 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 1;
        QTest::newRow("three per page, all pages") << 3 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 3;
        QTest::newRow("page 2") << 3 << 2 << QList<int>{3, 4, 5} << 1;
        QTest::newRow("page 3, the last, short") << 3 << 3 << QList<int>{6} << 1;
        QTest::newRow("page 5, beyond the last") << 3 << 5 << QList<int>{} << 0;
    }
    void PagesRecordsIntoTables()
    {
        QFETCH(int, rowsPerPage);
        QFETCH(int, page);
        QFETCH(QList<int>, records);
        QFETCH(int, tables);
        auto dataSet = MakeNumberedDataSet(7);
        const QString html = QString::fromUtf8(ExportHTML(*dataSet, {QString(), rowsPerPage, page}));
        QVERIFY(html.startsWith(Header));
        QVERIFY(html.endsWith(Closing));
        // Each table sits in its own div, so the three counts must agree; a div left open would
        // show up here.
        QCOMPARE(html.count(QStringLiteral("<div style=")), tables);
        QCOMPARE(html.count(QStringLiteral("</div>\r\n")), tables);
        QCOMPARE(html.count(QStringLiteral("<Table ")), tables);
        // Captures a single digit, so the data set must stay below ten records.
        static const QRegularExpression nameCell(QStringLiteral("(<td[^>]*>)name(\\d)</td>"));
        QList<int> written;
        for (const auto &match : nameCell.globalMatch(html)) {
            // Names count from 1: name4 is record 3. The shading follows this number through the
            // whole export and does not restart per page, so page 2 begins with a grey row.
            const int record = match.captured(2).toInt() - 1;
            written.push_back(record);
            // Odd record numbers (the 2nd, 4th, ... record of the export) have the grey cells.
            QCOMPARE(match.captured(1),
                     record % 2 == 1 ? QStringLiteral("<td BgColor=#F8F8F8>") : QStringLiteral("<td>"));
        }
        QCOMPARE(written, records);
        // A page beyond the last has no table at all, not even one with column headers.
        if (tables == 0) {
            QCOMPARE(html, Header + Closing);
        } else {
            // A page is preceded by nothing but the header, and closed before the closing lines.
            QVERIFY(html.mid(Header.size()).startsWith(QStringLiteral("<div style=\"page-break-after: always\">\r\n")));
            QVERIFY(html.endsWith(QStringLiteral("</tr>\r\n</table>\r\n</div>\r\n") + Closing));
        }
    }

    void WritesHeaderAndClosingLinesForAnEmptyDataSet()
    {
        auto dataSet = MakeNumberedDataSet(0);
        QCOMPARE(QString::fromUtf8(ExportHTML(*dataSet)), Header + Closing);
    }

    void EndsTheDocumentAfterAFailedRecord()
    {
        auto dataSet = MakeDataSet<TTestMemDataSet>({{QStringLiteral("V"), TFieldType::ftWideString, 10}},
                                                    {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}});
        // Counts from 1, so "a" and "b" are written and reading "c" fails.
        dataSet->FailOnRecord(3);
        THTMLExporter exporter;
        exporter.SetDataSet(dataSet.get());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The exception must reach the caller, yet the document has to be finished first. QBuffer
        // writes straight into bytes, so they can be examined while it is still open.
        QVERIFY_THROWS_EXCEPTION(ECustomException, exporter.Export(static_cast<QIODevice &>(buffer)));
        const QString html = QString::fromUtf8(bytes);
        // Two complete rows and no third one begun.
        QCOMPARE(html.count(QStringLiteral("<tr>\r\n<td")), 2);
        QVERIFY(html.endsWith(QStringLiteral("</tr>\r\n</table>\r\n</div>\r\n") + Closing));
    }
};

// QImage and its readers and writers work without a GUI application, so the test runs without a
// display. The .moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(THTMLExporterTest)
#include "THTMLExporterTest.moc"
