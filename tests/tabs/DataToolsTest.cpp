// The rows of a real table as text: the names of binary contents, the cell texts, the columns
// and records layouts, their progress messages and the size limit.

#include "tabs/DataTools.h"

#include "datasets/TDLTable.h"
#include "support/TTestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Qt's own writer encodes the picture, so the bytes carry a real PNG signature. Their number is
// not fixed here, which is why the caption test builds its expected text from png.size().
QByteArray PngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A table of a database in memory, open.
struct TTableFixture
{
    // Opens the table at once, so a test can reach its fields, for example to hide one, before it
    // calls Text().
    explicit TTableFixture(const QString &setupSQL, const QString &table = QStringLiteral("t"))
        : Database(OpenMemoryDatabase(setupSQL))
    {
        Table.SetDatabase(Database.get());
        Table.SetTableName(table);
        Table.Open();
    }

    // The default limit of 1 << 30 (1073741824) bytes is far above what these tables need, so only
    // the test that passes 10 reaches it. Progress is emptied first and so holds the messages of
    // the last call alone.
    QStringList Text(bool records, qint64 maxSize = 1 << 30)
    {
        QStringList lines;
        Progress.clear();
        DataSetToText(
            &Table, lines, records, [this](const QString &message) { Progress.append(message); }, maxSize);
        return lines;
    }

    // Declared before Table, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the table goes while its database still exists.
    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLTable Table;
    QStringList Progress;
};

} // namespace

// Qt Test runs the private slots in order of declaration and feeds a test from the slot of the
// same name with _data added, once per row.
class DataToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void BlobCaptionNamesTheContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fullyLoaded");
        QTest::addColumn<QString>("caption");
        const QByteArray png = PngBytes();
        QTest::newRow("png") << png << true << QStringLiteral("(PNG, %1 bytes)").arg(png.size());
        // The length is passed because the text holds zeros: 15 characters, the zero that
        // completes the signature and two more bytes make 18. Without it the array would end at
        // the first zero and equal the next row's.
        QTest::newRow("sqlite") << QByteArray("SQLite format 3\0\x10\x00", 18) << true << "(SQLite database, 18 bytes)";
        QTest::newRow("sqlite without its zero") << QByteArray("SQLite format 3") << true << "(blob, 15 bytes)";
        QTest::newRow("gzip") << QByteArray("\x1F\x8B", 2) << true << "(GZIP, 2 bytes)";
        QTest::newRow("single 1F") << QByteArray("\x1F", 1) << true << "(blob, 1 bytes)";
        QTest::newRow("pdf") << QByteArray("%PDF-1.7 rest") << true << "(PDF, 13 bytes)";
        QTest::newRow("zip") << QByteArray("PK\x03\x04xx", 6) << true << "(ZIP, 6 bytes)";
        QTest::newRow("rtf") << QByteArray("{\\rtf1") << true << "(RTF, 6 bytes)";
        QTest::newRow("mp3") << QByteArray("ID3\x04") << true << "(MP3, 4 bytes)";
        QTest::newRow("empty") << QByteArray() << true << "(blob, 0 bytes)";
        // The same PNG bytes, but not fully loaded: neither the kind nor the size may then be
        // named.
        QTest::newRow("not loaded") << png << false << "(blob)";
    }
    void BlobCaptionNamesTheContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fullyLoaded);
        QFETCH(QString, caption);
        QCOMPARE(BlobCaption(bytes, fullyLoaded), caption);
    }

    void NumericTypesAreThoseTheColumnsRightAlign_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("integer") << TFieldType::ftInteger << true;
        QTest::newRow("largeint") << TFieldType::ftLargeint << true;
        QTest::newRow("float") << TFieldType::ftFloat << true;
        QTest::newRow("currency") << TFieldType::ftCurrency << true;
        QTest::newRow("fmtbcd") << TFieldType::ftFMTBcd << true;
        QTest::newRow("string") << TFieldType::ftWideString << false;
        QTest::newRow("blob") << TFieldType::ftBlob << false;
        QTest::newRow("date") << TFieldType::ftDateTime << false;
    }
    void NumericTypesAreThoseTheColumnsRightAlign()
    {
        QFETCH(TFieldType, type);
        QFETCH(bool, numeric);
        QCOMPARE(IsNumericFieldType(type), numeric);
    }

    void ColumnsLayoutAlignsNumbersRightAndTextLeft()
    {
        TTableFixture fixture(QStringLiteral("create table t(id integer, name text, data blob);"
                                             "insert into t values(7, 'a', x'1F8B'), (12345, null, null);"));
        const QStringList lines = fixture.Text(false);
        // A column is as wide as its longest text, header included, plus one blank: id takes 5
        // from 12345, name takes 6 from (null), data takes 15 from the GZIP caption. The header of
        // the numeric column is right-aligned with its numbers.
        QCOMPARE(lines, (QStringList{QStringLiteral("   id name   data            "),
                                     QStringLiteral("----- ------ --------------- "),
                                     QStringLiteral("    7 a      (GZIP, 2 bytes) "),
                                     QStringLiteral("12345 (null) (null)          ")}));
        QCOMPARE(fixture.Progress.last(), QStringLiteral("Generated 2 records..."));
        // The dataset is back on its first record.
        QCOMPARE(fixture.Table.RecNo(), 1);
    }

    void LineBreaksStayOnOneLineInColumnsAndSpreadInRecords()
    {
        TTableFixture fixture(QStringLiteral("create table t(id integer, note text);"
                                             "insert into t values(1, 'first' || char(10) || 'second');"));
        const QStringList columns = fixture.Text(false);
        // Index 2 is the first row, after header and dashes. The line feed has become a blank, and
        // 1 is padded to the two characters of the header id.
        QCOMPARE(columns.at(2), QStringLiteral(" 1 first second "));
        const QStringList records = fixture.Text(true);
        // Names are padded to the longest one, note, plus two blanks, so the second line of the
        // value is indented by 4 + 2 = 6.
        QCOMPARE(records,
                 (QStringList{QStringLiteral("-[ 1 ]").leftJustified(60, QLatin1Char('-')), QStringLiteral("id    1"),
                              QStringLiteral("note  first"), QStringLiteral("      second")}));
        QCOMPARE(fixture.Progress, QStringList{QStringLiteral("Generated 1 records...")});
    }

    // Without rows the columns layout still prints its header and dashes, with widths taken from
    // the names, while the records layout prints nothing.
    void AnEmptyTableGivesTheHeaderOrNothing_data()
    {
        QTest::addColumn<bool>("records");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("columns") << false << QStringList{QStringLiteral("id name "), QStringLiteral("-- ---- ")};
        QTest::newRow("records") << true << QStringList();
    }
    void AnEmptyTableGivesTheHeaderOrNothing()
    {
        QFETCH(bool, records);
        QFETCH(QStringList, lines);
        TTableFixture fixture(QStringLiteral("create table t(id integer, name text);"));
        QCOMPARE(fixture.Text(records), lines);
        QCOMPARE(fixture.Progress.last(), QStringLiteral("Generated 0 records..."));
    }

    void ASizeLimitEndsTheTextWithTheMessage_data()
    {
        QTest::addColumn<bool>("records");
        QTest::addColumn<int>("lineCount");
        // Columns: header, dashes, the first row, two blanks, the message.
        QTest::newRow("columns") << false << 6;
        // Records: the first block of three lines, two blanks, the message.
        QTest::newRow("records") << true << 6;
    }
    // The first name alone has 12 characters, more than the limit of 10, yet its record is kept
    // whole and the text stops after it. With 6 lines the blanks are at 3 and 4 and the message is
    // at 5.
    void ASizeLimitEndsTheTextWithTheMessage()
    {
        QFETCH(bool, records);
        QFETCH(int, lineCount);
        TTableFixture fixture(QStringLiteral("create table t(id integer, name text);"
                                             "insert into t values(1, 'abcdefghijkl'), (2, 'b'), (3, 'c');"));
        const QStringList lines = fixture.Text(records, 10);
        QCOMPARE(lines.size(), lineCount);
        QCOMPARE(lines.last(), QStringLiteral("Could not load all records: memory limit of 10 bytes reached."));
        QVERIFY(lines.at(lineCount - 2).isEmpty());
        QVERIFY(lines.at(lineCount - 3).isEmpty());
        QCOMPARE(fixture.Progress.last(), QStringLiteral("Generated 1 records..."));
    }

    void HiddenFieldsAndLongTextsInColumns()
    {
        // SQLite's printf repeats the character by the precision, giving 80 times w; the cut
        // leaves 57 of them and three dots.
        TTableFixture fixture(QStringLiteral("create table t(id integer, secret text, note text);"
                                             "insert into t values(1, 'x', printf('%.80c', 'w'));"));
        fixture.Table.FieldByName(QStringLiteral("secret"))->SetVisible(false);
        const QStringList lines = fixture.Text(false);
        QVERIFY(!lines.first().contains(QStringLiteral("secret")));
        // Longer texts are cut to 60 characters ending in "...".
        QCOMPARE(lines.at(2), QStringLiteral(" 1 ") + QString(57, QLatin1Char('w')) + QStringLiteral("... "));
    }

    void ProgressComesEvery314Records()
    {
        TTableFixture fixture(QStringLiteral("create table t(id integer);"
                                             "with recursive n(i) as (select 1 union all select i + 1 from n "
                                             "where i < 700) insert into t select i from n;"));
        // The layout takes two passes, since a later row can widen a column: the scan comes first,
        // then the output. Both report at multiples of 314, here 314 and 628 (942 is past 700);
        // only the second reports at 0, and the total closes the list.
        fixture.Text(false);
        QCOMPARE(
            fixture.Progress,
            (QStringList{QStringLiteral("Scanning 314 records..."), QStringLiteral("Scanning 628 records..."),
                         QStringLiteral("Generating 0 records..."), QStringLiteral("Generating 314 records..."),
                         QStringLiteral("Generating 628 records..."), QStringLiteral("Generated 700 records...")}));
    }

    void TheCellGridHoldsWhatWasStored()
    {
        // The grid starts with two columns. SetValues() takes the column, then the row, so storing
        // at row 2 grows the grid to rows 0 to 2. A cell that was never set reads as an empty
        // string.
        TDataSetData data(2);
        data.SetValues(1, 2, QStringLiteral("x"));
        QCOMPARE(data.RowCount(), 3);
        QCOMPARE(data.GetValues(1, 2), QStringLiteral("x"));
        QCOMPARE(data.GetValues(0, 0), QString());
    }
};

QTEST_MAIN(DataToolsTest)
#include "DataToolsTest.moc"
