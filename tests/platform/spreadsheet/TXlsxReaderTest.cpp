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

namespace {

const QString Unreadable = QStringLiteral("The file is not a spreadsheet this program can read");

QString Text(const TWorksheet &sheet, int column, int row)
{
    const QString *text = sheet.Cell(column, row);
    return text != nullptr ? *text : QStringLiteral("<none>");
}

} // namespace

class TXlsxReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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

    void ReadsCellTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        const QStringList files{u"cells.xlsx"_qs, u"lo/cells.xlsx"_qs};
        for (const QString &file : files) {
            const auto row = [&file](const char *name, int column, const QString &text) {
                QTest::addRow("%s %s", qPrintable(file), name) << file << column << text;
            };
            row("text", 0, u"text"_qs);
            row("42", 1, u"42"_qs);
            row("4.25", 2, u"4.25"_qs);
            row("-0.5", 3, u"-0.5"_qs);
            row("0.0000001", 4, u"0.0000001"_qs);
            row("1e20", 5, u"100000000000000000000"_qs);
            row("true", 6, u"true"_qs);
            row("false", 7, u"false"_qs);
            row("date of format 14", 8, u"2024-03-05"_qs);
            row("date-time of a custom format", 9, u"2024-03-05 10:20:30.250"_qs);
            row("error", 10, u"#DIV/0!"_qs);
            row("time of format 21", 11, u"10:20:30"_qs);
            row("quoted letters are no date", 12, u"7"_qs);
            row("blanks kept", 13, u"  padded  "_qs);
            row("missing cell", 14, u"<none>"_qs);
            row("after the gap", 15, u"after a gap"_qs);
        }
        QTest::addRow("lo/cells.xlsx formula's cached value") << u"lo/cells.xlsx"_qs << 16 << u"84"_qs;
    }

    void ReadsCellTexts()
    {
        QFETCH(QString, file);
        QFETCH(int, column);
        QFETCH(QString, text);
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(file));
        QCOMPARE(workbook.Sheets.size(), size_t(3));
        QCOMPARE(workbook.Sheets[0].Title, QStringLiteral("Cells"));
        QCOMPARE(Text(workbook.Sheets[0], column, 0), text);
    }

    void SparseSheetRunsToItsLastCell()
    {
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(QStringLiteral("cells.xlsx")));
        const TWorksheet &sparse = workbook.Sheets[1];
        QCOMPARE(sparse.Title, QStringLiteral("Sparse"));
        QCOMPARE(sparse.RowCount(), 5);
        QCOMPARE(sparse.CellCount(3), 0);
        QCOMPARE(sparse.CellCount(4), 3);
        QCOMPARE(Text(sparse, 2, 4), QStringLiteral("only"));
        QVERIFY(sparse.Cell(0, 4) == nullptr);
        // The formula without a cached value (openpyxl writes none) is no cell.
        QCOMPARE(workbook.Sheets[0].CellCount(0), 16);
    }

    void JoinsTheRunsOfRichText()
    {
        const QString path = FDir.filePath(QStringLiteral("lo/rich.xlsx"));
        QVERIFY(ZipEntry(path, QStringLiteral("xl/sharedStrings.xml")).contains("<r>"));
        QCOMPARE(Text(ReadXlsxWorkbook(path).Sheets.at(0), 0, 0), QStringLiteral("plain bold end"));
    }

    void ReadsThe1904DateSystem()
    {
        const TWorkbook workbook = ReadXlsxWorkbook(FDir.filePath(QStringLiteral("date1904.xlsx")));
        QCOMPARE(Text(workbook.Sheets.at(0), 0, 0), QStringLiteral("2024-03-05"));
    }

    void ReadsWhatOurWriterWrote()
    {
        TDateTime day = 0;
        QVERIFY(TryEncodeDate(2024, 3, 5, day));
        const QString path = FDir.filePath(QStringLiteral("ours.xlsx"));
        {
            TXlsxWriter writer(path);
            writer.AddWorksheet(QStringLiteral("Ours"));
            TSpreadsheetRow row;
            row.AddString(QStringLiteral("inline"));
            row.AddNumber(1.5, 2);
            row.AddBoolean(true);
            row.AddDate(day);
            row.AddDateTime(day + 0.5);
            row.AddTime(0.75);
            row.AddCurrency(12.5, QString(), TCurrencyPosition::BeforeValue, 2);
            row.AddEmpty();
            writer.WriteRow(row);
            writer.Close();
        }
        const TWorkbook workbook = ReadXlsxWorkbook(path);
        const TWorksheet &sheet = workbook.Sheets.at(0);
        QCOMPARE(sheet.Title, QStringLiteral("Ours"));
        const QStringList texts{u"inline"_qs,   u"1.5"_qs, u"true"_qs, u"2024-03-05"_qs, u"2024-03-05 12:00:00"_qs,
                                u"18:00:00"_qs, u"12.5"_qs};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(Text(sheet, i, 0), texts.at(i));
        QCOMPARE(sheet.CellCount(0), 7);
    }

    void RefusesWhatIsNoWorkbook()
    {
        const QString text = FDir.filePath(QStringLiteral("text.xlsx"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text\n");
        file.close();
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(text); }), Unreadable);
        // A real archive without the workbook's parts.
        const QString ods = FDir.filePath(QStringLiteral("other.xlsx"));
        {
            TOdsWriter writer(ods);
            writer.AddWorksheet(QStringLiteral("S"));
            writer.Close();
        }
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(ods); }), Unreadable);
        QCOMPARE(RaisedMessage([&] { ReadXlsxWorkbook(FDir.filePath(QStringLiteral("missing.xlsx"))); }), Unreadable);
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
        QCOMPARE(FindSpreadsheetReader(extension) != nullptr, found);
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TXlsxReaderTest)
#include "TXlsxReaderTest.moc"
