/*
 * Checks a spreadsheet importer from opening a workbook to the rows it delivers. The main workbook
 * is written once by a Python script before the first test and shared through the fixture's
 * fields; other inputs are hand-made ODS archives, a text file with a wrong extension and files
 * written by the program's own exporter. Each test builds its own importer and loads a source
 * first, since sheets, columns and row counts come from the loaded file. It then reads cells
 * directly or lets the importer fill an open data set.
 */
#include "transfer/TSpreadsheetImporter.h"

#include "ExportTestSupport.h"
#include "ImportTestSupport.h"
#include "app/TImageToolsPictureFormats.h"
#include "datasets/TDLTable.h"
#include "platform/spreadsheet/TXlsxWriter.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"
#include "support/TTestEnvironment.h"
#include "transfer/TExportToSpreadsheet.h"
#include "values/DayCount.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString Unreadable = QStringLiteral("The file is not a spreadsheet this program can read");

QByteArray Png()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ODS file holding one table per name (an empty name: a table without one) with a heading and
// one row each. No spreadsheet program writes untitled tables or names differing only in case, but
// a file may hold them.
bool WriteOds(const QString &fileName, const QStringList &names)
{
    QString tables;
    for (const QString &name : names) {
        // An empty name drops the attribute altogether, which differs from an attribute with an
        // empty value. Names go into the XML unescaped, so one holding a quote, an ampersand or an
        // angle bracket would make the document malformed.
        tables += name.isEmpty() ? QStringLiteral("<table:table>")
                                 : QStringLiteral("<table:table table:name=\"%1\">").arg(name);
        tables += QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Id</text:p>"
                                 "</table:table-cell></table:table-row><table:table-row><table:table-cell "
                                 "office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
                                 "</table:table-cell></table:table-row></table:table>");
    }
    const QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                       "<office:body><office:spreadsheet>%1</office:spreadsheet></office:body>"
                       "</office:document-content>")
            .arg(tables);
    // An ODS file is a zip archive whose mimetype entry comes first and uncompressed. A fresh
    // ZipInfo means stored, not deflated, so that entry meets the rule, while content.xml is
    // deflated explicitly. The XML arrives on standard input and the target path as the first
    // argument.
    const QString script =
        QStringLiteral("import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')\n"
                       "    z.writestr('content.xml', sys.stdin.read(), zipfile.ZIP_DEFLATED)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, fileName});
    python.write(content.toUtf8());
    // The script reads standard input to its end. Without closing the channel it would wait for
    // more, and the call below would run into its 60 second limit.
    python.closeWriteChannel();
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

} // namespace

class TSpreadsheetImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other tests, and a failed check here keeps them from
    // running, so they can rely on the folder and the workbook.
    void initTestCase()
    {
        RegisterPictureFormats();
        QVERIFY(FDir.isValid());
        FWorkbook = FDir.filePath(QStringLiteral("import.xlsx"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {TestSourceDir() + QStringLiteral("/transfer/data/write_import_fixtures.py"), FWorkbook});
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    }

    // HeadingRow counts from zero and Count leaves the heading out: in Data the heading has index
    // 2, below two other rows, in Other it is the first row, index 0.
    void ListsWorksheetsAndTakesTheHeadingAfterEmptyRows()
    {
        TSpreadsheetImporter importer;
        importer.LoadFromFile(FWorkbook);
        QCOMPARE(importer.Tables(), (QStringList{u"Data"_qs, u"Other"_qs}));
        // The sheet with the most rows is the default.
        QCOMPARE(importer.SelectedTable(), QStringLiteral("Data"));
        QCOMPARE(importer.HeadingRow(), 2);
        QCOMPARE(importer.Count(), 5);
        QCOMPARE(ColumnList(importer), (QStringList{u"Id:integer"_qs, u"Name:text"_qs, u"Qty:text"_qs}));

        // The sheet is found without regard to case, yet SelectedTable gives the name as the file
        // spells it.
        importer.SelectTable(QStringLiteral("OTHER"));
        QCOMPARE(importer.SelectedTable(), QStringLiteral("Other"));
        QCOMPARE(importer.HeadingRow(), 0);
        QCOMPARE(importer.Count(), 1);
        QCOMPARE(ColumnList(importer), (QStringList{u"Id:integer"_qs, u"Column2:text"_qs, u"Column3:integer"_qs}));
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QCOMPARE(Rows(dataSet), QStringList{u"7|x|8"_qs});
    }

    // The second of two names equal but for case gets a number and keeps its own spelling: Data
    // and data become Data and data (2). Untitled sheets are numbered by position. A file with one
    // sheet yields an empty list, as there is nothing to choose from.
    void UntitledAndSameNamedSheetsGetNamesOfTheirOwn_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("two untitled") << QStringList{QString(), QString()} << QStringList{u"Sheet1"_qs, u"Sheet2"_qs};
        QTest::newRow("Data and data") << QStringList{u"Data"_qs, u"data"_qs}
                                       << QStringList{u"Data"_qs, u"data (2)"_qs};
        QTest::newRow("a single sheet gives no list") << QStringList{u"Only"_qs} << QStringList{};
    }
    void UntitledAndSameNamedSheetsGetNamesOfTheirOwn()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, tables);
        const QString fileName = FDir.filePath(QStringLiteral("%1.ods").arg(QTest::currentDataTag()));
        QVERIFY(WriteOds(fileName, titles));
        TSpreadsheetImporter importer;
        importer.LoadFromFile(fileName);
        QCOMPARE(importer.Tables(), tables);
        QCOMPARE(importer.Count(), 1);
        // Selecting the last name in capitals shows that the adjusted names are the ones looked
        // up: DATA (2) has to lead to data (2) and not to Data.
        if (tables.size() > 1) {
            importer.SelectTable(tables.last().toUpper());
            QCOMPARE(importer.SelectedTable(), tables.last());
        }
    }

    void ImportsIntoATableReportingBadRows()
    {
        // Declared before the database, so that the database object is destroyed before the folder
        // and the file in it are removed.
        QTemporaryDir folder;
        auto db = OpenDatabase(folder.filePath(QStringLiteral("target.db")));
        db->Execute(QStringLiteral("create table t(Id integer, Name text, Qty integer);"));
        TSpreadsheetImporter importer;
        importer.LoadFromFile(FWorkbook);
        QList<int> progress;
        // A failed QCOMPARE in a lambda leaves just the lambda: the failure is recorded, but the
        // import goes on to the next row.
        importer.SetOnProgress([&](TQeltDataImporter *, qint32 row, qint32 total, bool &) {
            progress.append(row);
            QCOMPARE(total, 5);
        });
        TDLTable table;
        table.SetDatabase(db.get());
        table.SetTableName(QStringLiteral("t"));
        table.Open();
        importer.Import(table);
        table.Close();
        // One row is refused and named by its number among the data rows, counted from 1. The
        // others are still stored, as the query below shows with Ids 1, 2, 3 and 5, and the
        // refused row reports progress too.
        QCOMPARE(importer.Errors().size(), 1);
        QVERIFY2(importer.Errors().at(0).startsWith(u"Row 4: "_qs), qPrintable(importer.Errors().at(0)));
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5}));
        // The short row and the empty text cell give NULL, also in the text field.
        QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(Id || ':' || coalesce(Name, '-') || ':' || "
                                                   "coalesce(Qty, '-'), ' ') from t")),
                 QStringLiteral("1:a:10 2:b:- 3:-:30 5:e:50"));
    }

    void CancelStopsAfterThatRow()
    {
        TSpreadsheetImporter importer;
        importer.LoadFromFile(FWorkbook);
        importer.SetOnProgress([](TQeltDataImporter *, qint32 row, qint32, bool &cancel) { cancel = row == 2; });
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QVERIFY(importer.Canceled());
        QCOMPARE(Rows(dataSet), (QStringList{u"1|a|10"_qs, u"2|b|-"_qs}));
    }

    // Three refusals in a row on one importer: an unsupported extension, CSV text under an xlsx
    // name, and a stream without bytes. Afterwards it has to hold no rows and no sheet names.
    void RefusesWhatItCannotRead()
    {
        TSpreadsheetImporter importer;
        QCOMPARE(RaisedMessage([&] { importer.LoadFromFile(FDir.filePath(QStringLiteral("x.csv"))); }), Unreadable);
        const QString text = FDir.filePath(QStringLiteral("text.xlsx"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Id,Name\n1,a\n");
        file.close();
        QCOMPARE(RaisedMessage([&] { importer.LoadFromFile(text); }), Unreadable);
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(RaisedMessage([&] { importer.LoadFromStream(buffer); }), Unreadable);
        QCOMPARE(importer.Count(), 0);
        QVERIFY(importer.Tables().isEmpty());
        QVERIFY(TSpreadsheetImporter::ExporterFor(QStringLiteral("a.XLSX")) != nullptr);
        QVERIFY(TSpreadsheetImporter::ExporterFor(QStringLiteral("a.csv")) == nullptr);
    }

    void ReadsBackWhatTheExporterWrote_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    void ReadsBackWhatTheExporterWrote()
    {
        QFETCH(QString, extension);
        // A TDateTime counts days, with the time as the fraction: 0.25 reads as 06:00:00, day +
        // 0.5 as noon, and day + 1.75 as 18:00 on the following day, 2024-03-06.
        TDateTime day = 0;
        QVERIFY(TryEncodeDate(2024, 3, 5, day));
        auto source = MakeDataSet(
            {{QStringLiteral("Text"), TFieldType::ftWideString, 20},
             {QStringLiteral("Whole"), TFieldType::ftInteger},
             {QStringLiteral("Big"), TFieldType::ftLargeint},
             {QStringLiteral("Flag"), TFieldType::ftBoolean},
             {QStringLiteral("Amount"), TFieldType::ftFloat},
             {QStringLiteral("Price"), TFieldType::ftCurrency},
             {QStringLiteral("Day"), TFieldType::ftDate},
             {QStringLiteral("Clock"), TFieldType::ftTime},
             {QStringLiteral("Stamp"), TFieldType::ftDateTime},
             {QStringLiteral("Picture"), TFieldType::ftBlob}},
            {{u"abc"_qs, -7, qint64(1234567890123), true, 3.25, 12.5, day, 0.25, day + 0.5, QByteArray("\x01\x02", 2)},
             {u"second"_qs, 2, qint64(3), false, 0.5, 1.0, day + 1, 0.5, day + 1.75, Png()}});
        const QString path = FDir.filePath(QStringLiteral("roundtrip.") + extension);
        ExportDataSetToSpreadsheet(source.get(), QStringLiteral("Round"), path, extension, false, nullptr);
        TSpreadsheetImporter importer;
        importer.LoadFromFile(path);
        QVERIFY(importer.Tables().isEmpty());
        QCOMPARE(importer.SelectedTable(), QStringLiteral("Round"));
        // Some types change on the trip: currency comes back as float, while dates, times and
        // blobs come back as text. Integers of both widths, Booleans and floats keep their kind.
        QCOMPARE(ColumnList(importer),
                 (QStringList{u"Text:text"_qs, u"Whole:integer"_qs, u"Big:integer"_qs, u"Flag:boolean"_qs,
                              u"Amount:float"_qs, u"Price:float"_qs, u"Day:text"_qs, u"Clock:text"_qs, u"Stamp:text"_qs,
                              u"Picture:text"_qs}));
        const QStringList first{
            u"abc"_qs,        u"-7"_qs,       u"1234567890123"_qs,       u"true"_qs,  u"3.25"_qs, u"12.5"_qs,
            u"2024-03-05"_qs, u"06:00:00"_qs, u"2024-03-05 12:00:00"_qs, u"(blob)"_qs};
        // Columns count from 0 but data rows from 1, so row 1 is the first record. Its two blob
        // bytes are no picture and show as (blob).
        for (int column = 0; column < first.size(); ++column)
            QCOMPARE(importer.CellText(column, 1), first.at(column));
        QCOMPARE(importer.CellText(8, 2), QStringLiteral("2024-03-06 18:00:00"));
        // A picture's cell holds one blank.
        QCOMPARE(importer.CellText(9, 2), QString());
    }

private:
    QTemporaryDir FDir;
    QString FWorkbook;
};

QTEST_GUILESS_MAIN(TSpreadsheetImporterTest)
#include "TSpreadsheetImporterTest.moc"
