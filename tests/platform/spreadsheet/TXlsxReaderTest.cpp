/*
 * Checks reading of XLSX workbooks from openpyxl, LibreOffice and the project's own writer, which
 * store texts and formula results in different ways. The fixtures are made once, before the tests,
 * in a shared temporary folder, with LibreOffice's files in a subfolder. Two data-driven tests
 * share one comparing method and differ in the file and in what they expect of the formula cell.
 * Further tests cover sparse sheets, rich text, the 1904 date system, files that must be refused,
 * and the lookup of readers by extension.
 */
#include "SpreadsheetTestSupport.h"
#include "foundation/ECustomException.h"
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

namespace {} // namespace

class TXlsxReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // LibreOffice's output goes to the subfolder lo because it converts cells.xlsx to the same
    // format: in the same folder, source and result would have the same name.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/write_xlsx_fixtures.py"), FDir.path()});
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // LibreOffice writes shared strings and the cached values of formulas.
        QDir().mkpath(FDir.filePath(QStringLiteral("lo")));
        // rich.fods, a flat OpenDocument text with a bold run in a cell, becomes rich text.
        QVERIFY(ConvertWithLibreOffice({FDir.filePath(QStringLiteral("cells.xlsx")),
                                        TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/rich.fods")},
                                       QStringLiteral("xlsx"), FDir.filePath(QStringLiteral("lo"))));
    }

    void ReadsWhatOpenpyxlWrote_data()
    {
        // openpyxl writes no cached values of formulas.
        AddCellsFixtureRows({{16, u"<none>"_qs}});
    }

    void ReadsWhatOpenpyxlWrote() { CheckCellTexts(QStringLiteral("cells.xlsx")); }

    void ReadsWhatLibreOfficeWrote_data() { AddCellsFixtureRows(); }

    // Here the formula cell must read as 84, since LibreOffice stores the calculated value with
    // the formula.
    void ReadsWhatLibreOfficeWrote() { CheckCellTexts(QStringLiteral("lo/cells.xlsx")); }

    void SparseSheetRunsToItsLastCell()
    {
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(QStringLiteral("cells.xlsx")));
        const TWorksheet &sparse = workbook.Sheets[1];
        QCOMPARE(sparse.Title, QStringLiteral("Sparse"));
        QCOMPARE(sparse.RowCount(), 5);
        // Row 3 has no cells but still counts as a row, as the text in row 4 comes after it.
        QCOMPARE(sparse.CellCount(3), 0);
        QCOMPARE(sparse.CellCount(4), 3);
        QCOMPARE(CellOrNone(sparse, 2, 4), QStringLiteral("only"));
        // CellCount reaches to the last cell, so a column below the count can still be empty; such
        // a position gives null, not an empty text.
        QVERIFY(sparse.Cell(0, 4) == nullptr);
        // The formula without a cached value (openpyxl writes none) is no cell.
        QCOMPARE(workbook.Sheets[0].CellCount(0), 16);
    }

    void JoinsTheRunsOfRichCellOrNone()
    {
        const QString path = FDir.filePath(QStringLiteral("lo/rich.xlsx"));
        // Makes sure that the conversion kept the bold run as a run of its own; without runs the
        // joining would not be tested.
        QVERIFY(ZipEntry(path, QStringLiteral("xl/sharedStrings.xml")).contains("<r>"));
        // The workbook is a temporary that lives to the end of the statement, which is enough
        // because CellOrNone returns the text by value.
        QCOMPARE(CellOrNone(ReadXlsxWorkbook(path).Sheets.at(0), 0, 0), QStringLiteral("plain bold end"));
    }

    void ReadsThe1904DateSystem()
    {
        // Serials of the 1904 system are 1462 days smaller: 2024-03-05 is 45356 in the usual
        // system and 43894 in this one. A reader that ignored the setting would give 2020-03-04.
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(QStringLiteral("date1904.xlsx")));
        QCOMPARE(CellOrNone(workbook.Sheets.at(0), 0, 0), QStringLiteral("2024-03-05"));
    }

    void ReadsWhatOurWriterWrote()
    {
        const QString path = FDir.filePath(QStringLiteral("ours.xlsx"));
        {
            TXlsxWriter writer(path);
            writer.AddWorksheet(QStringLiteral("Ours"));
            writer.WriteRow(TypedRow(QStringLiteral("inline"), QString()));
            writer.Close();
        }
        const TWorkbook workbook = ReadXlsxWorkbook(path);
        const TWorksheet &sheet = workbook.Sheets.at(0);
        QCOMPARE(sheet.Title, QStringLiteral("Ours"));
        const QStringList texts = TypedRowTexts(QStringLiteral("inline"));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(CellOrNone(sheet, i, 0), texts.at(i));
        // The eighth cell of TypedRow is empty and comes last, so it is not counted.
        QCOMPARE(sheet.CellCount(0), 7);
    }

    void RefusesWhatIsNoWorkbook()
    {
        // Three kinds of failure have to end in the same message: a file that is no archive, an
        // archive of another format, and a path where no file exists.
        const QString text = WriteFile(FDir.filePath(QStringLiteral("text.xlsx")), "just text\n");
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(text); }), UnreadableText);
        // A real archive without the workbook's parts.
        const QString ods = WriteEmptyWorkbook<TOdsWriter>(FDir.filePath(QStringLiteral("other.xlsx")));
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(ods); }), UnreadableText);
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(FDir.filePath(QStringLiteral("missing.xlsx"))); }),
                 UnreadableText);
    }

    void FindsReadersByExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("found");
        QTest::newRow("xlsx") << "xlsx" << true;
        QTest::newRow("XLSX") << "XLSX" << true;
        QTest::newRow("csv") << "csv" << false;
    }

    void FindsReadersByExtension()
    {
        QFETCH(QString, extension);
        QFETCH(bool, found);
        // An extension without a reader, such as csv, gives null rather than an error.
        QCOMPARE(FindSpreadsheetReader(extension) != nullptr, found);
    }

private:
    // QFETCH works in this helper because it reads the data row that is current. A failed check
    // returns from the helper only, so the calling tests do nothing after it.
    void CheckCellTexts(const QString &file)
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(file));
        QCOMPARE(workbook.Sheets.size(), size_t(3));
        QCOMPARE(workbook.Sheets[0].Title, QStringLiteral("Cells"));
        QCOMPARE(CellOrNone(workbook.Sheets[0], column, 0), text);
    }

    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TXlsxReaderTest)
#include "TXlsxReaderTest.moc"
