#include "SpreadsheetTestSupport.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "support/RaisedMessage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

QString Text(const TWorksheet &sheet, int column, int row)
{
    const QString *text = sheet.Cell(column, row);
    return text != nullptr ? *text : QStringLiteral("<none>");
}

bool RunPython(const QString &script, const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{TestSourceDir() + QStringLiteral("/platform/spreadsheet/data/") + script} + arguments);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

class TXlsReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(RunPython(QStringLiteral("write_xls_fixtures.py"), {FDir.filePath(QStringLiteral("xlwt.xls"))}));
        QVERIFY(RunPython(QStringLiteral("write_xlsx_fixtures.py"), {FDir.path()}));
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
            QCOMPARE(Text(first, i, 0), texts.at(i));
        const TWorksheet &second = workbook.Sheets[1];
        QCOMPARE(second.Title, QStringLiteral("Second"));
        QCOMPARE(second.RowCount(), 3);
        QCOMPARE(second.CellCount(1), 0);
        QCOMPARE(Text(second, 1, 2), QStringLiteral("y"));
    }

    void ReadsWhatLibreOfficeWrote_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << 0 << "text";
        QTest::newRow("42") << 1 << "42";
        QTest::newRow("4.25") << 2 << "4.25";
        QTest::newRow("-0.5") << 3 << "-0.5";
        QTest::newRow("0.0000001") << 4 << "0.0000001";
        QTest::newRow("1e20") << 5 << "100000000000000000000";
        // LibreOffice writes Booleans, errors and formulas as formulas, whose results freexl does not read.
        QTest::newRow("true") << 6 << "<none>";
        QTest::newRow("false") << 7 << "<none>";
        QTest::newRow("date") << 8 << "2024-03-05";
        QTest::newRow("date-time") << 9 << "2024-03-05 10:20:30";
        QTest::newRow("error") << 10 << "<none>";
        QTest::newRow("time") << 11 << "10:20:30";
        QTest::newRow("number with a text format") << 12 << "7";
        QTest::newRow("blanks kept") << 13 << "  padded  ";
        QTest::newRow("missing cell") << 14 << "<none>";
        QTest::newRow("after the gap") << 15 << "after a gap";
        QTest::newRow("formula") << 16 << "<none>";
    }

    void ReadsWhatLibreOfficeWrote()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        const TWorkbook workbook = ReadXlsWorkbook(FDir.filePath(QStringLiteral("cells.xls")));
        QCOMPARE(workbook.Sheets.size(), size_t(3));
        QCOMPARE(workbook.Sheets[0].Title, QStringLiteral("Cells"));
        QCOMPARE(Text(workbook.Sheets[0], column, 0), text);
        QCOMPARE(Text(workbook.Sheets[1], 2, 4), QStringLiteral("only"));
    }

    void RefusesWhatIsNoWorkbook()
    {
        const QString text = FDir.filePath(QStringLiteral("text.xls"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text\n");
        file.close();
        QCOMPARE(RaisedMessage([&] { ReadXlsWorkbook(text); }),
                 QStringLiteral("The file is not a spreadsheet this program can read"));
        QVERIFY(FindSpreadsheetReader(QStringLiteral("XLS")) == &ReadXlsWorkbook);
    }

private:
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TXlsReaderTest)
#include "TXlsReaderTest.moc"
