/*
 * Checks the ODS writer by looking at the XML and the zip entries it produces, without going
 * through the project's own reader. The tests build rows, write them through a helper that closes
 * the workbook and returns its content.xml, and compare fragments of that text. They cover white
 * space and forbidden characters, the placing and storing of pictures, the sharing of styles, and
 * a writer destroyed before it is closed.
 */
#include "platform/spreadsheet/TOdsWriter.h"

#include "SpreadsheetTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Writes the rows into path and returns its content.xml.
QString WriteWorkbook(const QString &path, const std::vector<TSpreadsheetRow> &rows)
{
    TOdsWriter writer(path);
    writer.AddWorksheet(QStringLiteral("S"));
    for (const TSpreadsheetRow &row : rows)
        writer.WriteRow(row);
    // Close has to come before the archive is read: a writer that is never closed leaves no file.
    writer.Close();
    return QString::fromUtf8(ZipEntry(path, QStringLiteral("content.xml")));
}

/// The content of the first cell of the first row, between its start and end tags.
QString FirstCell(const QString &content)
{
    const qsizetype row = content.indexOf(QStringLiteral("<table:table-row"));
    // The search for the cell starts at the first row, and the content begins after the bracket
    // that ends the start tag, whatever attributes the tag has.
    const qsizetype start = content.indexOf(u'>', content.indexOf(QStringLiteral("<table:table-cell"), row)) + 1;
    return content.mid(start, content.indexOf(QStringLiteral("</table:table-cell>"), start) - start);
}

bool WellFormed(const QByteArray &xml)
{
    // The reader also reports its end after an error, so the loop stops on broken XML too, and
    // hasError tells the two cases apart.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

class TOdsWriterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TextsKeepTheirWhiteSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("xml");
        QTest::newRow("plain") << "abc"
                               << "<text:p>abc</text:p>";
        QTest::newRow("one blank") << " "
                                   << "<text:p><text:s/></text:p>";
        // OpenDocument collapses runs of blanks, so only the first blank inside a text may stay
        // literal; the second becomes an element.
        QTest::newRow("two blanks inside") << "a  b"
                                           << "<text:p>a <text:s/>b</text:p>";
        // Blanks at the start of a paragraph would be lost, so both become one element with a
        // count of 2; a single blank at the end needs no count.
        QTest::newRow("blanks at both ends") << "  x "
                                             << "<text:p><text:s text:c=\"2\"/>x<text:s/></text:p>";
        QTest::newRow("tab") << "a\tb"
                             << "<text:p>a<text:tab/>b</text:p>";
        // A carriage return with its line feed is one break, and the break at the end opens an
        // empty third paragraph.
        QTest::newRow("lines") << "l1\r\nl2\n"
                               << "<text:p>l1</text:p><text:p>l2</text:p><text:p/>";
        QTest::newRow("markup") << "<a & b>"
                                << "<text:p>&lt;a &amp; b&gt;</text:p>";
        // U+0001, U+FFFE and the lone surrogate D800 are dropped and the letters around them kept.
        // The literal is split because the b after \x01 would otherwise be read as another
        // hexadecimal digit.
        QTest::newRow("characters XML cannot hold") << u"a\x01"
                                                       "b\uFFFE"
                                                       "c\xD800"_qs
                                                    << "<text:p>abc</text:p>";
    }

    void TextsKeepTheirWhiteSpace()
    {
        QFETCH(QString, text);
        QFETCH(QString, xml);
        TSpreadsheetRow row;
        row.AddString(text);
        const QString path = FDir.filePath(QStringLiteral("text.ods"));
        const QString content = WriteWorkbook(path, {row});
        QCOMPARE(FirstCell(content), xml);
        QVERIFY(WellFormed(content.toUtf8()));
    }

    void PicturesAreFramedInTheirCells()
    {
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        TSpreadsheetRow heading;
        heading.AddString(QStringLiteral("h"));
        TSpreadsheetRow row;
        row.AddString(QStringLiteral("first"));
        // The picture is 30 x 10 px itself but is shown at 54 x 18 px, 1 px in from the cell's
        // corner. At 96 px to the inch that makes 54/96 = 0.5625 and 18/96 = 0.1875 for the size,
        // and 65/96 = 0.6771 and 21/96 = 0.2188 for the place.
        row.AddString(QStringLiteral(" ")).Picture =
            TSpreadsheetPicture{png, QStringLiteral("image_0.PNG"), 1, 1, 54, 18};
        const QString path = FDir.filePath(QStringLiteral("picture.ods"));
        const QString content = WriteWorkbook(path, {heading, row});
        // Column 1 of row 1 on the sheet: 64 + 1 px across, 20 + 1 px down, 54 x 18 px.
        QVERIFY(content.contains(
            u"<table:table-cell office:value-type=\"string\"><draw:frame draw:name=\"image_0.PNG\" draw:z-index=\"0\" "
            "svg:width=\"0.5625in\" svg:height=\"0.1875in\" svg:x=\"0.6771in\" svg:y=\"0.2188in\"><draw:image "
            "xlink:href=\"Pictures/0.png\""_qs));
        // The entry holds the very bytes given, under a numbered name with a lower-case extension.
        // It is stored without compression, since PNG data is compressed already.
        QCOMPARE(ZipEntry(path, QStringLiteral("Pictures/0.png")), png);
        QCOMPARE(ZipEntryCompression(path, QStringLiteral("Pictures/0.png")), int(ZIP_CM_STORE));
        const QString manifest = QString::fromUtf8(ZipEntry(path, QStringLiteral("META-INF/manifest.xml")));
        QVERIFY(manifest.contains(u"manifest:full-path=\"Pictures/0.png\" manifest:media-type=\"image/png\""_qs));
    }

    void StylesAreMadeOncePerLook()
    {
        // Each row has a text and a number, and rows alternate between grey and no background,
        // which gives 2 x 2 = 4 cell styles however many rows there are.
        std::vector<TSpreadsheetRow> rows = BandedRows(300);
        const QString content = WriteWorkbook(FDir.filePath(QStringLiteral("styles.ods")), rows);
        // A column and a row style, four cell styles, one number style.
        QCOMPARE(content.count(QStringLiteral("<style:style ")), 6);
        QCOMPARE(content.count(QStringLiteral("<number:number-style ")), 1);
        QCOMPARE(content.count(QStringLiteral("<table:table-row ")), 300);
        // The last row has i = 299: the value attribute keeps the plain number, the paragraph
        // shows it with its 2 decimals.
        QVERIFY(content.contains(u"office:value-type=\"float\" office:value=\"299\"><text:p>299.00</text:p>"_qs));
    }

    void UnclosedWorkbookLeavesNoFile()
    {
        QVERIFY(UnclosedWriterLeavesNoFile<TOdsWriter>(FDir.filePath(QStringLiteral("unclosed.ods"))));
    }

private:
    // Shared by the tests, which use different file names in it; the folder is deleted together
    // with the test object.
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TOdsWriterTest)
#include "TOdsWriterTest.moc"
