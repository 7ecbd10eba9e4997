/*
 * Checks reading of ODS workbooks against files from three sources: openpyxl's fixture converted
 * by LibreOffice, the project's own writer, and files that are no ODS at all. The fixtures are
 * made once, before the tests, in a temporary folder that the tests share. Each test then loads a
 * file into a TWorkbook and compares titles, row and cell counts and cell texts. Some tests first
 * look into the raw content.xml, to be sure that the fixture holds the construct they are about.
 */
#include "SpreadsheetTestSupport.h"
#include "platform/spreadsheet/TOdsWriter.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TXlsxWriter.h"
#include "support/RaisedMessage.h"
#include "values/DayCount.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TOdsReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the test functions and skips them when it fails. The order
    // matters: the script must have written cells.xlsx before LibreOffice can turn it into
    // cells.ods.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/write_xlsx_fixtures.py"), FDir.path()});
        QVERIFY(python.waitForFinished(120000));
        // The script's error output becomes the failure message, so a missing Python module shows
        // up in the test log.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QVERIFY(
            ConvertWithLibreOffice({FDir.filePath(QStringLiteral("cells.xlsx"))}, QStringLiteral("ods"), FDir.path()));
    }

    void ReadsWhatLibreOfficeWrote_data() { AddCellsFixtureRows(); }

    void ReadsWhatLibreOfficeWrote()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        const TWorkbook workbook = ReadOdsWorkbook(FDir.filePath(QStringLiteral("cells.ods")));
        QCOMPARE(workbook.Sheets.size(), size_t(3));
        QCOMPARE(workbook.Sheets[0].Title, QStringLiteral("Cells"));
        QCOMPARE(CellOrNone(workbook.Sheets[0], column, 0), text);
    }

    void EmptyRepeatsCostNothing()
    {
        // LibreOffice ends each sheet with a repeat of about a million empty rows and each row
        // with a repeat of the remaining columns.
        const QByteArray content = ZipEntry(FDir.filePath(QStringLiteral("cells.ods")), QStringLiteral("content.xml"));
        // Proves that the fixture has the huge repeat; without it the counts below would hold for
        // a trivial reason.
        QVERIFY(content.contains("table:number-rows-repeated=\"1048574\""));
        const TWorkbook workbook = ReadOdsWorkbook(FDir.filePath(QStringLiteral("cells.ods")));
        QCOMPARE(workbook.Sheets[0].RowCount(), 1);
        // Columns 0 to 16 give 17 cells: the gap at column 14 counts, the repeated empty columns
        // after column 16 do not.
        QCOMPARE(workbook.Sheets[0].CellCount(0), 17);
        const TWorksheet &sparse = workbook.Sheets[1];
        // Empty rows before the last filled one do count: the only text is in row 4, so there are
        // 5 rows, and its column 2 makes 3 cells.
        QCOMPARE(sparse.RowCount(), 5);
        QCOMPARE(sparse.CellCount(4), 3);
        QCOMPARE(CellOrNone(sparse, 2, 4), QStringLiteral("only"));
    }

    void ReadsRepeatedCoveredAndMultiLineCells()
    {
        const QByteArray content = ZipEntry(FDir.filePath(QStringLiteral("cells.ods")), QStringLiteral("content.xml"));
        QVERIFY(
            content.contains("table:number-columns-repeated=\"3\" office:value-type=\"float\" office:value=\"5\"") ||
            content.contains("table:number-columns-repeated=\"3\""));
        QVERIFY(content.contains("<table:covered-table-cell"));
        const TWorkbook workbook = ReadOdsWorkbook(FDir.filePath(QStringLiteral("cells.ods")));
        const TWorksheet &shapes = workbook.Sheets.at(2);
        QCOMPARE(shapes.Title, QStringLiteral("Shapes"));
        // One repeated cell element must come out as three cells, each with the text 5.
        QCOMPARE(shapes.CellCount(0), 3);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(CellOrNone(shapes, column, 0), QStringLiteral("5"));
        QCOMPARE(CellOrNone(shapes, 0, 1), QStringLiteral("line 1\nline 2"));
        QCOMPARE(CellOrNone(shapes, 1, 1), QStringLiteral("merged"));
        QCOMPARE(CellOrNone(shapes, 2, 1), QStringLiteral("<none>"));
        // The covered cell takes its column: the next cell is the fourth.
        QCOMPARE(CellOrNone(shapes, 3, 1), QStringLiteral("after"));
    }

    void ReadsWhatOurWriterWrote()
    {
        const QString path = FDir.filePath(QStringLiteral("ours.ods"));
        {
            TOdsWriter writer(path);
            writer.AddWorksheet(QStringLiteral("Ours"));
            writer.WriteRow(TypedRow(QStringLiteral(" two  blanks\tand a tab\nsecond line"), QStringLiteral("€")));
            // A row without cells must keep its place, so that "last" is found in row 2 and not in
            // row 1.
            writer.WriteRow(TSpreadsheetRow());
            TSpreadsheetRow last;
            last.AddEmpty();
            last.AddString(QStringLiteral("last"));
            writer.WriteRow(last);
            writer.Close();
        }
        const TWorkbook workbook = ReadOdsWorkbook(path);
        const TWorksheet &sheet = workbook.Sheets.at(0);
        QCOMPARE(sheet.Title, QStringLiteral("Ours"));
        const QStringList texts = TypedRowTexts(QStringLiteral(" two  blanks\tand a tab\nsecond line"));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(CellOrNone(sheet, i, 0), texts.at(i));
        // TypedRow adds eight cells, but the last one is empty, and a trailing empty cell is not
        // counted.
        QCOMPARE(sheet.CellCount(0), 7);
        QCOMPARE(sheet.RowCount(), 3);
        QCOMPARE(sheet.CellCount(1), 0);
        QCOMPARE(CellOrNone(sheet, 1, 2), QStringLiteral("last"));
    }

    void RefusesWhatIsNoSpreadsheet()
    {
        const QString text = WriteFile(FDir.filePath(QStringLiteral("text.ods")), "just text\n");
        QCOMPARE(RaisedMessage([&] { ReadOdsWorkbook(text); }), UnreadableText);
        // An XLSX archive has no content.xml.
        const QString xlsx = WriteEmptyWorkbook<TXlsxWriter>(FDir.filePath(QStringLiteral("other.ods")));
        QCOMPARE(RaisedMessage([&] { ReadOdsWorkbook(xlsx); }), UnreadableText);
        // The lookup ignores case, and comparing addresses shows that it is the ODS reader that
        // was found.
        QVERIFY(FindSpreadsheetReader(QStringLiteral("ODS")) == &ReadOdsWorkbook);
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TOdsReaderTest)
#include "TOdsReaderTest.moc"
