/*
 * Exports small datasets to XLSX and ODS workbooks and checks what other readers find in them:
 * openpyxl for cells, the raw zip entries for parts and pictures, LibreOffice for a round trip.
 * Most tests build a dataset, pass it through one export helper into a shared temporary folder,
 * then compare cells, the notes collected in the log, or the message of a raised error. Sheet
 * coordinates are zero-based with the headings in row 0, so record n is found in row n. The two
 * table-driven tests on SQL data export lazily and keep the sheets they have read in members, so
 * that many data rows share a few exports.
 */
#include "transfer/TExportToSpreadsheet.h"

#include "ExportTestSupport.h"
#include "app/TImageToolsPictureFormats.h"
#include "platform/spreadsheet/SpreadsheetDateFormats.h"
#include "platform/spreadsheet/SpreadsheetTestSupport.h"
#include "support/RaisedMessage.h"
#include "values/DayCount.h"
#include "values/SQLBlobLiterals.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The tests compare the whole log with this text, so both the wording and the fact that it appears
// once per export, however many cells are affected, are part of what is checked.
const QString CaptionsNote = QStringLiteral("Columns containing BLOB data have been saved as (blob)");
// A literal x'..' takes two hex digits per byte and three more characters: 16382 bytes give 2 *
// 16382 + 3 = 32767, exactly the longest text a cell holds.
const QString OversizeNote = QStringLiteral(
    "BLOB values larger than 16382 bytes do not fit in a spreadsheet cell and have been saved as (blob)");
const QString CutNote =
    QStringLiteral("Texts longer than 32767 characters do not fit in a spreadsheet cell and have been cut");

// Gives a whole number of days; callers add a fraction for the time, so Day(2024, 3, 5) + 0.75 is
// 18:00 on that day. An impossible date aborts the run, since a helper that returns a value cannot
// use QVERIFY.
TDateTime Day(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        qFatal("bad date");
    return value;
}

// Gives the bytes of a single-coloured picture. The default of 3780 dots per metre is about 96
// dpi; tests pass other values to vary the resolution stored in the file while the pixel size
// stays the same. A format without a writer plugin aborts the run.
QByteArray EncodedImage(int width, int height, const char *format, int dotsPerMeter = 3780)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 120, 200));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

/// One field of each type of the exporter's table, and a field of a type outside it.
std::unique_ptr<TTestMemDataSet> TypedDataSet()
{
    // The order of the fields matters: tests address them by column number, for example 7 for Day
    // and 9 for Stamp. The second record is NULL throughout, which puts empty cells on an even
    // row, and the third holds an early date of 1900.
    return MakeDataSet<TTestMemDataSet>(
        {{QStringLiteral("Text"), TFieldType::ftWideString, 20},
         {QStringLiteral("Notes"), TFieldType::ftWideMemo},
         {QStringLiteral("Whole"), TFieldType::ftInteger},
         {QStringLiteral("Big"), TFieldType::ftLargeint},
         {QStringLiteral("Flag"), TFieldType::ftBoolean},
         {QStringLiteral("Amount"), TFieldType::ftFloat},
         {QStringLiteral("Price"), TFieldType::ftCurrency},
         {QStringLiteral("Day"), TFieldType::ftDate},
         {QStringLiteral("Clock"), TFieldType::ftTime},
         {QStringLiteral("Stamp"), TFieldType::ftDateTime}},
        {{u"abc"_qs, u"line 1\nline 2"_qs, -70000, qint64(1234567890123), true, 3.14159, 12.5, Day(2024, 3, 5), 0.5,
          Day(2024, 3, 5) + 0.75},
         {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant()},
         {u"third"_qs, u"x"_qs, 2, qint64(3), false, 0.5, 1.0, Day(1900, 2, 1), 0.25, Day(1999, 12, 31)}});
}

/// Exports through ExportDataSetToSpreadsheet into dir/name; the notes go to errorLog.
void Export(TDataSet &dataSet, const QString &path, const QString &extension, bool includeBlobs = false,
            QStringList *errorLog = nullptr, const QString &sheet = QStringLiteral("Data"))
{
    // The path is used as given and the extension is passed separately, so a test can pair them
    // freely. Without an errorLog the notes are not collected, which suits tests that look only at
    // the cells.
    ExportDataSetToSpreadsheet(&dataSet, sheet, path, extension, includeBlobs, errorLog);
}

/// The first sheet's drawing part of an XLSX file.
QString Drawing(const QString &path)
{
    return QString::fromUtf8(ZipEntry(path, QStringLiteral("xl/drawings/drawing1.xml")));
}

/// The anchors of the drawing part: from column, from row, column offset, row offset, width and
/// height in EMU and the picture's description, one text per picture.
QStringList Anchors(const QString &drawing)
{
    // The captures follow the order in the XML: column, column offset, row, row offset,
    // description, width, height. The dot has to match line breaks too, and the lazy gaps keep a
    // match from running on into a later picture.
    static const QRegularExpression anchor(
        QStringLiteral("<xdr:from><xdr:col>(\\d+)</xdr:col><xdr:colOff>(\\d+)</xdr:colOff><xdr:row>(\\d+)</xdr:row>"
                       "<xdr:rowOff>(\\d+)</xdr:rowOff></xdr:from>.*?<xdr:cNvPr id=\"\\d+\" name=\"[^\"]*\" "
                       "descr=\"([^\"]*)\".*?<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList result;
    // The placeholders put the captures into another order than the XML has: the row is %3 and the
    // description, %5, comes last. Passing all texts to one arg call replaces them in a single
    // pass, so a percent sign in a description is not taken for a placeholder.
    for (const auto &match : anchor.globalMatch(drawing))
        result.push_back(QStringLiteral("col %1 row %3 off %2,%4 size %6x%7 %5")
                             .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4),
                                  match.captured(5), match.captured(6), match.captured(7)));
    return result;
}

// Derives the expected format from the date parts of the machine's locale, so the typed-cell test
// holds under different locales. Fixed format texts are compared in the locale test instead.
QString ExpectedExcelFormat(const TDateFormatParts &parts)
{
    return ExcelDateFormat(parts);
}

/// A cell expected in an exported table: its row and column, openpyxl's type and value text.
struct TCellCase
{
    // Row 0 is the heading, so the first record is row 1.
    int Row;
    int Column;
    // An empty cell has the type "n" as well, so a NULL is expected as "n" together with an empty
    // value.
    const char *Type;
    // Compared as text whatever the cell's type: a number as its shortest text, a Boolean as true
    // or false.
    const char *Value;
    const char *Name;
};

/// The rows of a cell table, once for a query and once for a keyset table.
template <size_t N> void AddCellCases(const TCellCase (&cases)[N])
{
    // These columns must match, in name and type, what CheckTableCell fetches.
    QTest::addColumn<bool>("keyset");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    // Doubles the table: 18 cases become 36 data rows, first those for the query, then those for
    // the keyset table. The prefix in the row's name keeps the two apart, as in "query, NULL in a
    // BLOB column".
    for (const bool keyset : {false, true}) {
        for (const auto &c : cases)
            QTest::addRow("%s, %s", keyset ? "keyset table" : "query", c.Name)
                << keyset << c.Row << c.Column << QString::fromLatin1(c.Type) << QString::fromLatin1(c.Value);
    }
}

} // namespace

// The private slots are run by Qt Test in the order of their declaration, on one object, so the
// members keep their contents from one test to the next. Files share one folder; a new test needs
// a file name of its own.
class TExportToSpreadsheetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test runs none of them. A child process started
    // by the locale test runs it again and has its own folder.
    void initTestCase()
    {
        RegisterPictureFormats();
        QVERIFY(FDir.isValid());
    }

    // Checks value, type, number format, wrapping and fill of each column for the three kinds of
    // row: heading, odd record and even record.
    void WritesTypedCellsWithTheirLook()
    {
        auto dataSet = TypedDataSet();
        const QString path = FDir.filePath(QStringLiteral("typed.xlsx"));
        QStringList notes;
        Export(*dataSet, path, QStringLiteral("xlsx"), false, &notes);
        // Blobs were not included, yet no note is expected: the dataset has no binary value that
        // would need a placeholder.
        QVERIFY(notes.isEmpty());
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        QCOMPARE(sheet.value(QStringLiteral("sheets")).toArray().at(0).toString(), QStringLiteral("Data"));
        // The heading and three records; the record of NULLs counts as a row because its cells are
        // still formatted.
        QCOMPARE(sheet.value(QStringLiteral("maxRow")).toInt(), 4);

        const QStringList labels{"Text", "Notes", "Whole", "Big", "Flag", "Amount", "Price", "Day", "Clock", "Stamp"};
        for (int column = 0; column < labels.size(); ++column) {
            const QJsonObject heading = SheetCell(sheet, 0, column);
            QCOMPARE(heading.value(QStringLiteral("value")).toString(), labels.at(column));
            QCOMPARE(heading.value(QStringLiteral("fill")).toString(), QStringLiteral("606060"));
            QCOMPARE(heading.value(QStringLiteral("font")).toString(), QStringLiteral("FFFFFF"));
            // Headings stay on one line, while the record cells below are expected to wrap.
            QCOMPARE(heading.value(QStringLiteral("wrap")).toBool(), false);
        }

        const TSystemDateFormats &formats = SystemDateFormats();
        struct TExpected
        {
            QJsonValue Value;
            const char *Type;
            QString Format;
        };
        // One entry per field, in the order of TypedDataSet. Openpyxl returns dates as ISO text:
        // the time 0.5 becomes 12:00:00, and a date without a time still reads as midnight. The
        // large integer is below 2^53, so a double holds it exactly.
        const std::vector<TExpected> first{
            {u"abc"_qs, "s", u"General"_qs},
            {u"line 1\nline 2"_qs, "s", u"General"_qs},
            {-70000, "n", u"0"_qs},
            {1234567890123.0, "n", u"0"_qs},
            {true, "b", u"General"_qs},
            {3.14159, "n", u"0.00"_qs},
            {12.5, "n", u"#,##0.00"_qs},
            {u"2024-03-05T00:00:00"_qs, "d", ExpectedExcelFormat(formats.Date)},
            {u"12:00:00"_qs, "d", ExpectedExcelFormat(formats.Time)},
            {u"2024-03-05T18:00:00"_qs, "d", ExpectedExcelFormat(formats.DateTime)},
        };
        for (int column = 0; column < int(first.size()); ++column) {
            const QJsonObject cell = SheetCell(sheet, 1, column);
            QCOMPARE(cell.value(QStringLiteral("value")), first[column].Value);
            QCOMPARE(cell.value(QStringLiteral("type")).toString(), QString::fromLatin1(first[column].Type));
            QCOMPARE(cell.value(QStringLiteral("format")).toString(), first[column].Format);
            QCOMPARE(cell.value(QStringLiteral("wrap")).toBool(), true);
            // A null fill means that the cell has no background colour; only even rows are shaded,
            // which the loop checks on rows 1, 2 and 3.
            QVERIFY(cell.value(QStringLiteral("fill")).isNull());
            // The second record is on an even row: filled, its NULL cells empty.
            const QJsonObject null = SheetCell(sheet, 2, column);
            QVERIFY(null.value(QStringLiteral("value")).isNull());
            QCOMPARE(null.value(QStringLiteral("fill")).toString(), QStringLiteral("E0E0E0"));
            QCOMPARE(null.value(QStringLiteral("wrap")).toBool(), true);
            QVERIFY(SheetCell(sheet, 3, column).value(QStringLiteral("fill")).isNull());
        }
        // 1900-02-01 lies before Excel's invented 29 February 1900.
        QCOMPARE(SheetCell(sheet, 3, 7).value(QStringLiteral("value")).toString(),
                 QStringLiteral("1900-02-01T00:00:00"));
        // A later date beside the early one: a correction of the day number meant for early 1900
        // must not shift dates after it.
        QCOMPARE(SheetCell(sheet, 3, 9).value(QStringLiteral("value")).toString(),
                 QStringLiteral("1999-12-31T00:00:00"));
    }

    void DateFormatsFollowTheSystemLocale_data()
    {
        // The expected texts are fixed here, not derived from the formatting code. Only date and
        // time are listed, as the date-time format is the two joined by a blank.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "m/d/yy"
                               << "h:mm AM/PM";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "dd.mm.yy"
                               << "hh:mm";
    }

    void DateFormatsFollowTheSystemLocale()
    {
        // Each data row runs twice: the parent starts this same program for the one row under the
        // wanted locale, and the child, known by its environment variable, does the export and the
        // comparisons.
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // The variable has to equal this row's locale, not merely exist. Without it in the child's
        // environment, each child would start another one.
        if (qEnvironmentVariable("TALLOWIN_SPREADSHEET_LOCALE_CHILD") != locale) {
            // The system locale is read once per process: a child runs this row under LC_ALL.
            QProcess child;
            // Starts from the parent's environment so that search paths and other settings still
            // apply in the child; only the two variables below are changed.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LC_ALL"), locale);
            environment.insert(QStringLiteral("TALLOWIN_SPREADSHEET_LOCALE_CHILD"), locale);
            child.setProcessEnvironment(environment);
            // Qt Test accepts function:tag as an argument, here for example
            // DateFormatsFollowTheSystemLocale:de_DE, which limits the child to a single data row.
            child.start(SelfPath(), {QStringLiteral("DateFormatsFollowTheSystemLocale:") +
                                     QString::fromLatin1(QTest::currentDataTag())});
            // Waits up to four minutes; it also gives false if the child could not be started.
            QVERIFY(child.waitForFinished(240000));
            // The child's own test output becomes the failure message, so the comparison that
            // failed there can be read in the parent's log.
            QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
            // The parent stops here, because its own locale may differ from the one the row
            // expects.
            return;
        }
        // Reached only in the child, where the system locale is the row's.
        auto dataSet = TypedDataSet();
        const QString path = FDir.filePath(QStringLiteral("dates.xlsx"));
        Export(*dataSet, path, QStringLiteral("xlsx"));
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        QCOMPARE(SheetCell(sheet, 1, 7).value(QStringLiteral("format")).toString(), date);
        QCOMPARE(SheetCell(sheet, 1, 8).value(QStringLiteral("format")).toString(), time);
        QCOMPARE(SheetCell(sheet, 1, 9).value(QStringLiteral("format")).toString(), date + u' ' + time);
        QCOMPARE(SheetCell(sheet, 1, 7).value(QStringLiteral("value")).toString(),
                 QStringLiteral("2024-03-05T00:00:00"));
        // Numbers are written in the file's own notation, whatever the locale's decimal separator.
        QCOMPARE(SheetCell(sheet, 1, 5).value(QStringLiteral("value")).toDouble(), 3.14159);
    }

    void BlobLiteralsEndAtTheCellLimit_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("notes");
        // 16382 bytes give 32764 hex digits, and with x and two quotes 32767 characters, the last
        // size written in full.
        QTest::newRow("at the limit") << QList<int>{16382} << QStringList{u"x'"_qs + QString(32764, u'A') + u"'"_qs}
                                      << QStringList{};
        // One byte more would need 2 * 16383 + 3 = 32769 characters. The whole value is then
        // replaced by the placeholder; a shortened literal would stand for different data.
        QTest::newRow("one byte more") << QList<int>{16383} << QStringList{u"(blob)"_qs} << QStringList{OversizeNote};
        QTest::newRow("two oversized cells, one note")
            << QList<int>{20000, 16383} << QStringList{u"(blob)"_qs, u"(blob)"_qs} << QStringList{OversizeNote};
    }

    void BlobLiteralsEndAtTheCellLimit()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, notes);
        QList<QVariantList> rows;
        // The byte 0xAA is written as AA, so the expected literal is simply a run of the letter A.
        // This also fixes upper-case hex digits.
        for (int size : sizes)
            rows.push_back({QByteArray(size, '\xAA')});
        auto dataSet = MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}}, rows);
        const QString path = FDir.filePath(QStringLiteral("literals.xlsx"));
        QStringList log;
        Export(*dataSet, path, QStringLiteral("xlsx"), true, &log);
        // The complete log is compared: two oversized cells must still give one note, and a value
        // at the limit none.
        QCOMPARE(log, notes);
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        for (int i = 0; i < texts.size(); ++i) {
            const QString value = SheetCell(sheet, i + 1, 0).value(QStringLiteral("value")).toString();
            // Comparing the lengths first makes an error at the limit show up as two numbers,
            // instead of as two texts of some 32767 characters.
            QCOMPARE(value.size(), texts.at(i).size());
            QCOMPARE(value, texts.at(i));
        }
    }

    // Without included blobs a binary value becomes its JSON text if the JSONB source knows it,
    // and otherwise (blob); a NULL stays an empty cell and gets no placeholder.
    void BinaryValuesWithoutBlobsGiveJsonOrThePlaceholder()
    {
        // The length is given explicitly, so the array does not depend on a terminating zero. The
        // fake below is told the text for exactly these bytes.
        const QByteArray jsonb("\x8c\x13\x61\x1a\x31", 5);
        auto dataSet =
            MakeDataSet({{QStringLiteral("B"), TFieldType::ftBlob}},
                        {{jsonb}, {QByteArray("not a picture")}, {QByteArray("\x01\x02\x03", 3)}, {QVariant()}});
        auto jsonbTexts = std::make_shared<TFakeJsonbTexts>();
        jsonbTexts->Declare(jsonb, QStringLiteral("{\"a\":1}"));
        // The exporter is used directly because the Export helper has no way to pass a source of
        // JSONB texts.
        TExportToSpreadsheet exporter;
        QStringList log;
        exporter.SetErrorLog(&log);
        exporter.SetJsonbTexts(jsonbTexts);
        const QString path = FDir.filePath(QStringLiteral("binary.xlsx"));
        // Puts the cursor on the first record before the direct call to DoExport.
        dataSet->First();
        exporter.DoExport(dataSet.get(), QStringLiteral("S"), path, QStringLiteral("xlsx"));
        // Two of the cells hold the placeholder, but the note appears once.
        QCOMPARE(log, QStringList{CaptionsNote});
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        QCOMPARE(SheetCell(sheet, 1, 0).value(QStringLiteral("value")).toString(), QStringLiteral("{\"a\":1}"));
        QCOMPARE(SheetCell(sheet, 2, 0).value(QStringLiteral("value")).toString(), QStringLiteral("(blob)"));
        QCOMPARE(SheetCell(sheet, 3, 0).value(QStringLiteral("value")).toString(), QStringLiteral("(blob)"));
        QVERIFY(SheetCell(sheet, 4, 0).value(QStringLiteral("value")).isNull());
    }

    // A value that does not fit its column's type is written by what is stored: text stays text in
    // an integer column, and bytes become (blob).
    void ValuesStoredAgainstTheirTypeKeepTheirText()
    {
        auto dataSet =
            MakeDataSet<TTestMemDataSet>({{QStringLiteral("Whole"), TFieldType::ftInteger}}, {{1}, {2}, {3}});
        // The first argument is the record number: records 1 and 2 get a stored value that
        // replaces their integer, while record 3 keeps its 3 and shows that the column is
        // otherwise still numeric.
        dataSet->DeclareText(1, QStringLiteral("Whole"), QStringLiteral("12 apples"));
        dataSet->DeclareBytes(2, QStringLiteral("Whole"), QByteArray("\x01\x02", 2));
        const QString path = FDir.filePath(QStringLiteral("stored.xlsx"));
        QStringList log;
        Export(*dataSet, path, QStringLiteral("xlsx"), false, &log);
        // The note depends on the values, not on the field's type: this dataset has no blob field,
        // only bytes in an integer column.
        QCOMPARE(log, QStringList{CaptionsNote});
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        QCOMPARE(SheetCell(sheet, 1, 0).value(QStringLiteral("value")).toString(), QStringLiteral("12 apples"));
        QCOMPARE(SheetCell(sheet, 1, 0).value(QStringLiteral("type")).toString(), QStringLiteral("s"));
        QCOMPARE(SheetCell(sheet, 2, 0).value(QStringLiteral("value")).toString(), QStringLiteral("(blob)"));
        QCOMPARE(SheetCell(sheet, 3, 0).value(QStringLiteral("value")).toInt(), 3);
    }

    // A table of a real database: each value is shown by its column's type unless it is stored
    // against it (or its column has no type), read through both kinds of SQL dataset.
    void StoredValuesOfAnSQLTableGiveTheirCells_data()
    {
        // Rows 1 to 4 follow the four inserts and the columns are i, r, t, b and n. The column
        // without a type gives text cells even for the numbers 7 and 2.5.
        const TCellCase cases[] = {
            {1, 0, "n", "1", "integer in an INTEGER column"},
            {1, 1, "n", "2.5", "real in a REAL column"},
            {1, 2, "s", "a", "text in a TEXT column"},
            {1, 3, "s", "(blob)", "blob in a BLOB column"},
            {1, 4, "s", "7", "integer in a column without type"},
            {2, 0, "s", "12 apples", "text in an INTEGER column"},
            {2, 1, "s", "x", "text in a REAL column"},
            {2, 2, "s", "5", "number text in a TEXT column"},
            {2, 3, "s", "(blob)", "text in a BLOB column"},
            {2, 4, "s", "2.5", "real in a column without type"},
            {3, 0, "s", "(blob)", "blob in an INTEGER column"},
            {3, 1, "s", "(blob)", "blob in a REAL column"},
            {3, 2, "s", "(blob)", "blob in a TEXT column"},
            {3, 3, "n", "", "NULL in a BLOB column"},
            {3, 4, "s", "(blob)", "blob in a column without type"},
            {4, 0, "n", "", "NULL in an INTEGER column"},
            {4, 1, "n", "3", "integer made real by a REAL column"},
            {4, 4, "s", "word", "text in a column without type"},
        };
        AddCellCases(cases);
    }
    void StoredValuesOfAnSQLTableGiveTheirCells()
    {
        // SQLite's column affinity decides what is stored: 5 becomes the text '5' in a TEXT column
        // and 3 becomes 3.0 in a REAL column, while '12 apples' cannot be converted and stays text
        // in the INTEGER column. Blobs are kept as they are in each column.
        CheckTableCell(FStoredValues, QStringLiteral("stored"),
                       QStringLiteral("create table t(i INTEGER, r REAL, t TEXT, b BLOB, n);"
                                      "insert into t values(1, 2.5, 'a', x'01', 7);"
                                      "insert into t values('12 apples', 'x', 5, cast('text' as blob), 2.5);"
                                      "insert into t values(x'0102', x'03', x'04', null, x'05');"
                                      "insert into t values(null, 3, null, null, 'word');"));
    }

    // Columns whose values the exporter reads in their field's own type, with values, NULLs and
    // values stored against the column's type, read through both kinds of SQL dataset.
    void TypedColumnsOfAnSQLTableGiveTheirCells_data()
    {
        // The fourth row tells zero and false from NULL: they must give 0 and false, not the empty
        // cells of the second row.
        const TCellCase cases[] = {
            {1, 0, "n", "1234567890123", "large integer"},
            {1, 1, "b", "true", "Boolean"},
            {1, 2, "n", "-0.125", "float"},
            {1, 3, "d", "2024-03-05T00:00:00", "date"},
            {1, 4, "d", "2024-03-05T18:30:00", "date-time"},
            {1, 5, "s", "a note", "text"},
            {2, 0, "n", "", "NULL large integer"},
            {2, 1, "n", "", "NULL Boolean"},
            {2, 2, "n", "", "NULL float"},
            {2, 3, "n", "", "NULL date"},
            {2, 4, "n", "", "NULL date-time"},
            {2, 5, "n", "", "NULL text"},
            {3, 0, "s", "many", "text in a large-integer column"},
            {3, 1, "s", "2.5", "real in a Boolean column"},
            {3, 2, "s", "x", "text in a float column"},
            {3, 3, "s", "-4713-12-01", "integer in a date column (a Julian day)"},
            {3, 4, "s", "(blob)", "blob in a date-time column"},
            {3, 5, "s", "12", "integer in a text column"},
            {4, 0, "n", "0", "zero large integer"},
            {4, 1, "b", "false", "false Boolean"},
            {4, 2, "n", "3", "integer in a float column"},
        };
        AddCellCases(cases);
    }
    void TypedColumnsOfAnSQLTableGiveTheirCells()
    {
        // The third insert stores a value against nearly each column's type. The exception is 12,
        // which TEXT affinity turns into the text '12', so it is an ordinary value by the time it
        // is read. In the last insert the 3 becomes a real in the FLOAT column.
        CheckTableCell(FTypedValues, QStringLiteral("typed"),
                       QStringLiteral("create table t(big BIGINT, flag BOOLEAN, amount FLOAT, day DATE, "
                                      "stamp DATETIME, note TEXT);"
                                      "insert into t values(1234567890123, 1, -0.125, '2024-03-05', "
                                      "'2024-03-05 18:30:00', 'a note');"
                                      "insert into t values(null, null, null, null, null, null);"
                                      "insert into t values('many', 2.5, 'x', 7, x'01', 12);"
                                      "insert into t values(0, 0, 3, null, null, null);"));
    }

    // Covers a plain picture, one behind a foreign header, one in a format stored as PNG, and a
    // damaged one that must fall back to the placeholder.
    void PicturesAreShownInTheirCells()
    {
        const QByteArray png = EncodedImage(300, 100, "png");
        const QByteArray tiff = EncodedImage(40, 20, "tiff");
        // The copy keeps its PNG signature and is changed only further on, so a matching signature
        // alone must not be enough to have it shown as a picture.
        QByteArray broken = png;
        broken[20] = '\xFF'; // the width in the header: its checksum no longer matches
        broken[21] = '\xFF';
        // The second record puts eight foreign bytes before the PNG data, so the picture's start
        // has to be found by searching.
        auto dataSet =
            MakeDataSet({{QStringLiteral("Id"), TFieldType::ftInteger}, {QStringLiteral("P"), TFieldType::ftBlob}},
                        {{1, png}, {2, QByteArray("HEADER01") + png}, {3, tiff}, {4, broken}});
        const QString path = FDir.filePath(QStringLiteral("pictures.xlsx"));
        QStringList log;
        Export(*dataSet, path, QStringLiteral("xlsx"), false, &log);
        QCOMPARE(log, QStringList{CaptionsNote});

        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        // A shown picture leaves a single blank in its cell, neither an empty cell nor the
        // placeholder. The LibreOffice test relies on the same blank in its CSV text.
        QCOMPARE(SheetCell(sheet, 1, 1).value(QStringLiteral("value")).toString(), QStringLiteral(" "));
        QCOMPARE(SheetCell(sheet, 2, 1).value(QStringLiteral("value")).toString(), QStringLiteral(" "));
        QCOMPARE(SheetCell(sheet, 3, 1).value(QStringLiteral("value")).toString(), QStringLiteral(" "));
        QCOMPARE(SheetCell(sheet, 4, 1).value(QStringLiteral("value")).toString(), QStringLiteral("(blob)"));

        // 9525 EMU per pixel: offsets of 1 px, 54 x 18 px for 300 x 100, 36 x 18 for 40 x 20.
        QCOMPARE(Anchors(Drawing(path)),
                 (QStringList{u"col 1 row 1 off 9525,9525 size 514350x171450 image_0.PNG"_qs,
                              u"col 1 row 2 off 9525,9525 size 514350x171450 image_1.PNG"_qs,
                              u"col 1 row 3 off 9525,9525 size 342900x171450 image_2.TIFF"_qs}));
        // The picture behind the header is stored from its signature on: the library keeps one
        // copy of the two equal pictures.
        QCOMPARE(ZipEntryNames(path).filter(QRegularExpression(QStringLiteral("^xl/media/"))),
                 (QStringList{u"xl/media/image1.png"_qs, u"xl/media/image2.png"_qs}));
        // Equal to the original byte for byte: the PNG data is stored as it was, without being
        // encoded again.
        QCOMPARE(ZipEntry(path, QStringLiteral("xl/media/image1.png")), png);
        // The TIFF picture is stored as PNG.
        QImage stored;
        // The format is named so that only PNG data loads. The description in the drawing still
        // ends in TIFF, after the source format.
        QVERIFY(stored.loadFromData(ZipEntry(path, QStringLiteral("xl/media/image2.png")), "PNG"));
        // The stored picture keeps its full 40 x 20 pixels; only the anchor scales it down to 36 x
        // 18.
        QCOMPARE(stored.size(), QSize(40, 20));
    }

    // The two pictures have equal pixels but about 192 and 300 dpi. Both must come out as 342900 x
    // 171450 EMU, that is 36 x 18 pixels; a size computed from the stored resolution would differ
    // between them.
    void PictureSizeDoesNotDependOnItsResolution()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("P"), TFieldType::ftBlob}},
                                   {{EncodedImage(400, 200, "png", 7559)}, {EncodedImage(400, 200, "jpeg", 11811)}});
        const QString path = FDir.filePath(QStringLiteral("resolution.xlsx"));
        Export(*dataSet, path, QStringLiteral("xlsx"));
        QCOMPARE(Anchors(Drawing(path)), (QStringList{u"col 0 row 1 off 9525,9525 size 342900x171450 image_0.PNG"_qs,
                                                      u"col 0 row 2 off 9525,9525 size 342900x171450 image_1.JPG"_qs}));
    }

    // With blobs included, even a valid picture is written as its hex literal, and the workbook
    // has no drawing part. The picture is small, so its literal stays within the cell limit.
    void IncludedBlobsGiveLiteralsInsteadOfPictures()
    {
        const QByteArray png = EncodedImage(30, 10, "png");
        auto dataSet = MakeDataSet({{QStringLiteral("P"), TFieldType::ftBlob}}, {{png}});
        const QString path = FDir.filePath(QStringLiteral("literal-pictures.xlsx"));
        Export(*dataSet, path, QStringLiteral("xlsx"), true);
        QVERIFY(!ZipEntryNames(path).contains(QStringLiteral("xl/drawings/drawing1.xml")));
        QCOMPARE(SheetCell(ReadXlsxWithOpenpyxl(path), 1, 0).value(QStringLiteral("value")).toString(),
                 BytesToBlobLiteral(png));
    }

    void RefusesFormatsItCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("message");
        // The message names the extension in lower case, also when it was given as XLS.
        QTest::newRow("xls") << "x.xls"
                             << "xls"
                             << "This program cannot write .xls files. Save as .xlsx or .ods.";
        QTest::newRow("XLS") << "x.XLS"
                             << "XLS"
                             << "This program cannot write .xls files. Save as .xlsx or .ods.";
        QTest::newRow("csv") << "x.csv"
                             << "csv"
                             << "This program cannot write .csv files. Save as .xlsx or .ods.";
    }

    void RefusesFormatsItCannotWrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, message);
        auto dataSet = MakeNumberedDataSet(3);
        const QString path = FDir.filePath(name);
        // The test leaves a file behind at its end, and where file names ignore case x.XLS is the
        // x.xls of the row before, so the path is cleared first.
        QFile::remove(path);
        QCOMPARE(RaisedMessage([&] { Export(*dataSet, path, extension); }), message);
        // The refusal has to come before an output file is created.
        QVERIFY(!QFile::exists(path));

        // A file of that name stays as it was.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old bytes");
        // Closing writes the bytes to disk, so the export meets a complete file, and lets the same
        // object be opened again for reading.
        existing.close();
        QCOMPARE(RaisedMessage([&] { Export(*dataSet, path, extension); }), message);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        // Opening the target for writing before checking the extension would already have emptied
        // it.
        QCOMPARE(existing.readAll(), QByteArray("old bytes"));
    }

    void EmptyDataSetGivesTheHeadingRowAlone_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    // With no records the headings must still be written, and no blank record row may follow them.
    void EmptyDataSetGivesTheHeadingRowAlone()
    {
        QFETCH(QString, extension);
        auto dataSet = MakeNumberedDataSet(0);
        const QString path = FDir.filePath(QStringLiteral("empty.") + extension);
        Export(*dataSet, path, extension);
        if (extension == u"xlsx") {
            const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
            QCOMPARE(sheet.value(QStringLiteral("maxRow")).toInt(), 1);
            QCOMPARE(SheetCell(sheet, 0, 1).value(QStringLiteral("value")).toString(), QStringLiteral("NAME"));
        } else {
            const QString content = QString::fromUtf8(ZipEntry(path, QStringLiteral("content.xml")));
            // Counts the opening tags in the raw XML, as openpyxl reads no ODS files; one row is
            // the heading alone.
            QCOMPARE(content.count(QStringLiteral("<table:table-row")), 1);
            QVERIFY(content.contains(QStringLiteral("<text:p>NAME</text:p>")));
        }
    }

    void UnwritableFolderGivesTheLibraryErrorAndRestoresTheDataSet_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("message");
        // Each format passes on the text of its own library, so the two messages differ for the
        // same missing folder.
        QTest::newRow("xlsx") << "xlsx"
                              << "Error creating output xlsx file. Usually a permissions error.";
        QTest::newRow("ods") << "ods"
                             << "Failure to create temporary file: No such file or directory";
    }

    void UnwritableFolderGivesTheLibraryErrorAndRestoresTheDataSet()
    {
        QFETCH(QString, extension);
        QFETCH(QString, message);
        auto dataSet = MakeNumberedDataSet(5);
        // Moves from record 1 to record 3, so that a cursor left at the start or at the end of the
        // data would be noticed after the failure.
        dataSet->MoveBy(2);
        QCOMPARE(dataSet->RecNo(), 3);
        // The folder does not exist, which makes creating the output fail.
        const QString path = FDir.filePath(QStringLiteral("no such folder/x.") + extension);
        QCOMPARE(RaisedMessage([&] { Export(*dataSet, path, extension); }), message);
        QCOMPARE(dataSet->RecNo(), 3);
        // Controls left disabled after an error would keep a view of this dataset from updating,
        // so they must be enabled again on this path too.
        QVERIFY(!dataSet->ControlsDisabled());
    }

    void FailingRecordRestoresTheDataSetAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    // Here the error comes from the data, after the first record has been read, unlike the missing
    // folder above. The position, the controls and the absence of an output file are checked for
    // both formats.
    void FailingRecordRestoresTheDataSetAndLeavesNoFile()
    {
        QFETCH(QString, extension);
        auto dataSet = MakeDataSet<TTestMemDataSet>({{QStringLiteral("T"), TFieldType::ftWideString, 10}},
                                                    {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}});
        dataSet->FailOnRecord(2);
        // The cursor stands on record 3, behind the failing one. The export still meets record 2,
        // which shows that it starts from the first record and not from the current one.
        dataSet->MoveBy(2);
        const QString path = FDir.filePath(QStringLiteral("failing.") + extension);
        QCOMPARE(RaisedMessage([&] { Export(*dataSet, path, extension); }), QStringLiteral("Record 2 cannot be read"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(dataSet->RecNo(), 3);
        QVERIFY(!dataSet->ControlsDisabled());
    }

    void LongTextsAreCutOnlyInXlsx()
    {
        // 40000 characters, with a different last one, so that a text cut anywhere cannot equal
        // the original.
        const QString memo = QString(39999, u'm') + u'!';
        auto dataSet = MakeDataSet({{QStringLiteral("Memo"), TFieldType::ftWideMemo}}, {{memo}, {memo}});
        const QString xlsx = FDir.filePath(QStringLiteral("long.xlsx"));
        QStringList log;
        Export(*dataSet, xlsx, QStringLiteral("xlsx"), false, &log);
        // Two cut cells, one note.
        QCOMPARE(log, QStringList{CutNote});
        QCOMPARE(SheetCell(ReadXlsxWithOpenpyxl(xlsx), 1, 0).value(QStringLiteral("value")).toString(),
                 memo.left(32767));

        const QString ods = FDir.filePath(QStringLiteral("long.ods"));
        // The same list serves both exports; the note from the XLSX file has to go before the ODS
        // log can be expected to be empty.
        log.clear();
        Export(*dataSet, ods, QStringLiteral("ods"), false, &log);
        QVERIFY(log.isEmpty());
        // Both records must hold the full text, ending in the exclamation mark, as one paragraph.
        QCOMPARE(QString::fromUtf8(ZipEntry(ods, QStringLiteral("content.xml")))
                     .count(u"<text:p>"_qs + memo + u"</text:p>"_qs),
                 2);
    }

    void SheetNamesAreMendedForXlsx()
    {
        // Too long for XLSX and with a colon, which is not allowed there. The colon becomes an
        // underscore and the name is cut to 31 characters, which leaves a blank at its end.
        const QString title = QStringLiteral("Orders: the long list of every order 2024");
        QCOMPARE(title.size(), 41);
        auto dataSet = MakeNumberedDataSet(1);
        const QString xlsx = FDir.filePath(QStringLiteral("sheet.xlsx"));
        Export(*dataSet, xlsx, QStringLiteral("xlsx"), false, nullptr, title);
        QCOMPARE(ReadXlsxWithOpenpyxl(xlsx).value(QStringLiteral("sheets")).toArray().at(0).toString(),
                 QStringLiteral("Orders_ the long list of every "));
        const QString ods = FDir.filePath(QStringLiteral("sheet.ods"));
        Export(*dataSet, ods, QStringLiteral("ods"), false, nullptr, title);
        // ODS keeps all 41 characters and the colon. The title has no characters that XML would
        // escape, so it can be searched for as it stands.
        QVERIFY(QString::fromUtf8(ZipEntry(ods, QStringLiteral("content.xml")))
                    .contains(u"<table:table table:name=\""_qs + title + u"\">"_qs));
    }

    void OdsArchiveHoldsItsPartsInOrder()
    {
        auto dataSet = TypedDataSet();
        const QString path = FDir.filePath(QStringLiteral("parts.ods"));
        Export(*dataSet, path, QStringLiteral("ods"));
        const QStringList names = ZipEntryNames(path);
        // Only the first four entries are compared. The OpenDocument package format wants mimetype
        // first and uncompressed, so that the file type can be recognised from the leading bytes
        // of the archive.
        QCOMPARE(names.mid(0, 4),
                 (QStringList{u"mimetype"_qs, u"META-INF/manifest.xml"_qs, u"styles.xml"_qs, u"content.xml"_qs}));
        QCOMPARE(ZipEntryCompression(path, QStringLiteral("mimetype")), int(ZIP_CM_STORE));
        QCOMPARE(ZipEntry(path, QStringLiteral("mimetype")),
                 QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        const QString content = QString::fromUtf8(ZipEntry(path, QStringLiteral("content.xml")));
        for (const QString &part : {u"content.xml"_qs, u"styles.xml"_qs, u"META-INF/manifest.xml"_qs}) {
            // Reads each part to its end to prove it is well-formed XML. The loop also stops at an
            // error, because atEnd is then true, so the check has to follow it.
            QXmlStreamReader reader(ZipEntry(path, part));
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(part + u": "_qs + reader.errorString()));
        }
        QVERIFY(content.indexOf(u"</office:automatic-styles>"_qs) < content.indexOf(u"<office:body>"_qs));
        // Each value type must occur at least once, which is why the dataset with all field types
        // is used; currency comes from the Price field.
        for (const char *type : {"string", "float", "boolean", "currency", "date", "time"})
            QVERIFY2(content.contains(QStringLiteral("office:value-type=\"%1\"").arg(QLatin1StringView(type))), type);
        // A date without a time has no time part, while the date-time below is written down to
        // milliseconds and a time as a duration, so 0.5 becomes PT12H00M00S.
        QVERIFY(content.contains(u"office:date-value=\"2024-03-05\""_qs));
        QVERIFY(content.contains(u"office:date-value=\"2024-03-05T18:00:00.000\""_qs));
        QVERIFY(content.contains(u"office:time-value=\"PT12H00M00S\""_qs));
        QVERIFY(content.contains(u"office:boolean-value=\"true\""_qs));
        // A line break in a text splits it into paragraphs within the same cell.
        QVERIFY(content.contains(u"<text:p>line 1</text:p><text:p>line 2</text:p>"_qs));
    }

    // Has LibreOffice open both formats and convert them to CSV for the texts, and the ODS file
    // also to XLSX, so that its colours and picture can be read with openpyxl.
    void WorkbooksReadBackInLibreOffice()
    {
        auto dataSet = MakeDataSet({{QStringLiteral("Name"), TFieldType::ftWideString, 20},
                                    {QStringLiteral("Qty"), TFieldType::ftInteger},
                                    {QStringLiteral("Amount"), TFieldType::ftFloat},
                                    {QStringLiteral("P"), TFieldType::ftBlob}},
                                   {{u"first, with comma"_qs, 3, 1.5, EncodedImage(300, 100, "png")},
                                    {u"second"_qs, 4, 2.25, QVariant()},
                                    {u"  two  blanks"_qs, 5, 3.0, QVariant()}});
        QTemporaryDir dir;
        // The base names differ because a converted file keeps its source's name: the two CSV
        // files would otherwise overwrite each other in the same folder.
        const QString xlsx = dir.filePath(QStringLiteral("fromxlsx.xlsx"));
        const QString ods = dir.filePath(QStringLiteral("fromods.ods"));
        Export(*dataSet, xlsx, QStringLiteral("xlsx"));
        Export(*dataSet, ods, QStringLiteral("ods"));
        QDir().mkpath(dir.filePath(QStringLiteral("csv")));
        QDir().mkpath(dir.filePath(QStringLiteral("xlsx")));
        // UTF-8, comma-separated, cells as shown.
        QVERIFY(ConvertWithLibreOffice({xlsx, ods},
                                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                                       dir.filePath(QStringLiteral("csv"))));
        QVERIFY(ConvertWithLibreOffice({ods}, QStringLiteral("xlsx"), dir.filePath(QStringLiteral("xlsx"))));

        // Amounts appear as formatted, 1.5 as 1.50. The first record ends in the blank of its
        // picture cell, the others in nothing after the last comma, and a text containing a comma
        // is quoted.
        const QByteArray expected = "Name,Qty,Amount,P\n\"first, with comma\",3,1.50, \nsecond,4,2.25,\n"
                                    "  two  blanks,5,3.00,\n";
        for (const char *name : {"csv/fromxlsx.csv", "csv/fromods.csv"}) {
            QFile csv(dir.filePath(QString::fromLatin1(name)));
            QVERIFY2(csv.open(QIODevice::ReadOnly), name);
            QCOMPARE(csv.readAll(), expected);
        }
        const QString converted = dir.filePath(QStringLiteral("xlsx/fromods.xlsx"));
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(converted);
        QCOMPARE(SheetCell(sheet, 0, 0).value(QStringLiteral("fill")).toString(), QStringLiteral("606060"));
        QCOMPARE(SheetCell(sheet, 0, 0).value(QStringLiteral("font")).toString(), QStringLiteral("FFFFFF"));
        // Row 2 is shaded and row 1 is not, the same banding as in the XLSX file exported
        // directly.
        QCOMPARE(SheetCell(sheet, 2, 1).value(QStringLiteral("fill")).toString(), QStringLiteral("E0E0E0"));
        QVERIFY(SheetCell(sheet, 1, 1).value(QStringLiteral("fill")).isNull());
        // OpenDocument readers collapse runs of plain blanks and drop leading ones, so these
        // survive only if the file marks them explicitly.
        QCOMPARE(SheetCell(sheet, 3, 0).value(QStringLiteral("value")).toString(), QStringLiteral("  two  blanks"));
        QCOMPARE(SheetCell(sheet, 2, 2).value(QStringLiteral("value")).toDouble(), 2.25);
        // Counts the pictures without comparing names, since LibreOffice chooses the names in the
        // file it writes.
        QVERIFY(ZipEntryNames(converted).filter(QRegularExpression(QStringLiteral("^xl/media/"))).size() == 1);
    }

private:
    // What the data rows of one table test share: the database, opened once, and the sheets read
    // back from its two exports.
    struct TExportedTable
    {
        std::unique_ptr<TDLSQLiteDatabase> Database;
        QJsonObject Sheets[2]; // read as a query, as a keyset table
    };

    /// Checks the fetched cell of table t of database name (made by sql), exported once as a
    /// query and once as a keyset table and read with openpyxl.
    void CheckTableCell(TExportedTable &table, const QString &name, const QString &sql)
    {
        // QFETCH reads the data row being run, so it works in this helper as in the test function,
        // provided that the row was added by AddCellCases.
        QFETCH(bool, keyset);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, type);
        QFETCH(QString, value);
        // A reference, so the sheet read below is stored in the member and serves the following
        // data rows.
        QJsonObject &sheet = table.Sheets[keyset ? 1 : 0];
        // An empty object means not exported yet. The first data row of each kind does the export,
        // so 36 rows need two, and a single row can still be run on its own.
        if (sheet.isEmpty()) {
            // Both kinds of dataset read the same database; running the SQL a second time would
            // try to create table t again.
            if (table.Database == nullptr)
                table.Database = OpenDatabase(FDir.filePath(name + QStringLiteral(".db")), sql);
            auto dataSet = OpenTableRows(*table.Database, QStringLiteral("t"), keyset);
            const QString path =
                FDir.filePath(name + (keyset ? QStringLiteral("-keyset.xlsx") : QStringLiteral("-query.xlsx")));
            Export(*dataSet, path, QStringLiteral("xlsx"));
            sheet = ReadXlsxWithOpenpyxl(path);
            // On failure this leaves the helper with the sheet still empty, so the next data row
            // of this kind tries the export again.
            QVERIFY(!sheet.isEmpty());
        }
        const QJsonObject cell = SheetCell(sheet, row, column);
        QCOMPARE(cell.value(QStringLiteral("type")).toString(), type);
        // Going through QVariant gives one text form for the different JSON types: null becomes an
        // empty text, true becomes true and 3.0 becomes 3.
        QCOMPARE(cell.value(QStringLiteral("value")).toVariant().toString(), value);
    }

    // Declared before the tables, so it is destroyed after them: the databases in it are closed
    // before the folder is deleted.
    QTemporaryDir FDir;
    TExportedTable FStoredValues;
    TExportedTable FTypedValues;
};

// Runs without a GUI application, so no display is needed; QImage works without one. The class is
// declared in a source file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TExportToSpreadsheetTest)
#include "TExportToSpreadsheetTest.moc"
