/*
 * Checks reading of the binary XLS format against a workbook written by xlwt and one that
 * LibreOffice converts from the openpyxl fixture. Both are made once, before the tests, in a
 * shared temporary folder. The tests load them into a TWorkbook and compare titles, counts and
 * cell texts, and a plain text file must be refused with the common message.
 */
#include "SpreadsheetTestSupport.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "support/RaisedMessage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TXlsReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // cells.xlsx must exist before the conversion, which puts cells.xls beside it under the same
    // base name.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(RunFixtureScript(QStringLiteral("write_xls_fixtures.py"), {FDir.filePath(QStringLiteral("xlwt.xls"))}));
        QVERIFY(RunFixtureScript(QStringLiteral("write_xlsx_fixtures.py"), {FDir.path()}));
        QVERIFY(
            ConvertWithLibreOffice({FDir.filePath(QStringLiteral("cells.xlsx"))}, QStringLiteral("xls"), FDir.path()));
    }

    void ReadsWhatXlwtWrote()
    {
        const TWorkbook workbook = ReadXlsWorkbook(FDir.filePath(QStringLiteral("xlwt.xls")));
        QCOMPARE(workbook.Sheets.size(), size_t(2));
        const TWorksheet &first = workbook.Sheets[0];
        QCOMPARE(first.Title, QStringLiteral("First"));
        const QStringList texts{u"text"_qs, u"42"_qs, u"4.25"_qs, u"2024-03-05"_qs, u"2024-03-05 10:20:30"_qs,
                                u"-0.5"_qs, u"1"_qs};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(CellOrNone(first, i, 0), texts.at(i));
        const TWorksheet &second = workbook.Sheets[1];
        QCOMPARE(second.Title, QStringLiteral("Second"));
        QCOMPARE(second.RowCount(), 3);
        // The middle row is empty but still counts, so the text after it stays in row 2.
        QCOMPARE(second.CellCount(1), 0);
        QCOMPARE(CellOrNone(second, 1, 2), QStringLiteral("y"));
    }

    void ReadsWhatLibreOfficeWrote_data()
    {
        // LibreOffice writes Booleans, errors and formulas as formulas, whose results freexl does
        // not read; it stores the date-time without its milliseconds.
        AddCellsFixtureRows({{6, u"<none>"_qs},
                             {7, u"<none>"_qs},
                             {9, u"2024-03-05 10:20:30"_qs},
                             {10, u"<none>"_qs},
                             {16, u"<none>"_qs}});
    }

    void ReadsWhatLibreOfficeWrote()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        const TWorkbook workbook = ReadXlsWorkbook(FDir.filePath(QStringLiteral("cells.xls")));
        QCOMPARE(workbook.Sheets.size(), size_t(3));
        QCOMPARE(workbook.Sheets[0].Title, QStringLiteral("Cells"));
        QCOMPARE(CellOrNone(workbook.Sheets[0], column, 0), text);
        // The sparse sheet's text must keep its row 4 and column 2, although nothing stands before
        // it. This does not depend on the data row and is simply checked again with each.
        QCOMPARE(CellOrNone(workbook.Sheets[1], 2, 4), QStringLiteral("only"));
    }

    void RefusesWhatIsNoWorkbook()
    {
        const QString text = WriteFile(FDir.filePath(QStringLiteral("text.xls")), "just text\n");
        QCOMPARE(RaisedMessage([&] { ReadXlsWorkbook(text); }), UnreadableText);
        // The upper-case extension must lead to this very reader, not just to some reader.
        QVERIFY(FindSpreadsheetReader(QStringLiteral("XLS")) == &ReadXlsWorkbook);
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TXlsReaderTest)
#include "TXlsReaderTest.moc"
