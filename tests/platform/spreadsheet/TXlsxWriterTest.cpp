/*
 * Checks the XLSX writer mainly through openpyxl, an independent reader, so that a mistake common
 * to the project's writer and reader would not go unnoticed. The tests build rows, write them
 * through a helper that closes the file, let a Python script turn the first sheet into JSON, and
 * compare values, types and formats cell by cell. Where the number of formats matters, they read
 * the styles part of the archive directly. The cases cover the format's limits for sheet names,
 * dates, text length and columns, and the sharing of cell formats.
 */
#include "platform/spreadsheet/TXlsxWriter.h"

#include "SpreadsheetTestSupport.h"
#include "support/RaisedMessage.h"
#include "values/DayCount.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Gives the day count of a date, where 2024-03-05 is 45356. A date that cannot be encoded ends the
// test program, as it would be a mistake in the test itself.
TDateTime Day(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        qFatal("bad date");
    return value;
}

/// Writes one row per entry of rows into path and closes the file.
void WriteWorkbook(const QString &path, const std::vector<TSpreadsheetRow> &rows, const QString &title = u"S"_qs,
                   bool *cut = nullptr)
{
    TXlsxWriter writer(path);
    writer.AddWorksheet(title);
    for (const TSpreadsheetRow &row : rows)
        writer.WriteRow(row);
    writer.Close();
    // Whether texts were cut is asked after Close, while the writer still exists; callers that do
    // not care pass no pointer.
    if (cut != nullptr)
        *cut = writer.TextsWereCut();
}

} // namespace

class TXlsxWriterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void SheetNamesFitTheFormat_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Orders"
                               << "Orders";
        // Each of the seven characters that sheet names may not hold becomes one underscore, so
        // the length stays the same.
        QTest::newRow("refused characters") << "a[b]c:d*e?f/g\\h"
                                            << "a_b_c_d_e_f_g_h";
        QTest::newRow("longer than 31") << QString(40, u'x') << QString(31, u'x');
        // Apostrophes are refused only as the first or last character; the next row shows that one
        // inside the name stays.
        QTest::newRow("apostrophes at the ends") << "'quoted'"
                                                 << "_quoted_";
        QTest::newRow("apostrophe inside") << "it's"
                                           << "it's";
        // The title has 30 + 1 + 1 = 32 characters, one too many, so the b goes. The emoji takes
        // two UTF-16 units, so the result has 32 units but 31 characters; a limit counted in units
        // would have split or lost it.
        QTest::newRow("cut by characters")
            << QString(30, u'a') + u"\U0001F600b"_qs << QString(30, u'a') + u"\U0001F600"_qs;
    }

    void SheetNamesFitTheFormat()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        // The name is checked twice: as the function returns it, and further down as it stands in
        // the written file.
        QCOMPARE(XlsxSheetName(title), name);
        const QString path = FDir.filePath(QStringLiteral("name.xlsx"));
        TSpreadsheetRow row;
        row.AddString(QStringLiteral("x"));
        WriteWorkbook(path, {row}, title);
        QCOMPARE(ReadXlsxWithOpenpyxl(path).value(QStringLiteral("sheets")).toArray().at(0).toString(), name);
    }

    void DatesOutsideTheFormatsYearsAreIsoTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("dayCount");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        const int date = int(TSpreadsheetCellKind::Date);
        const int dateTime = int(TSpreadsheetCellKind::DateTime);
        // Dates before 1900 have no place in the format's date system, so they are written as
        // texts, type "s".
        QTest::newRow("1899-12-31") << date << Day(1899, 12, 31) << "1899-12-31"
                                    << "s";
        // Before day zero, 1899-12-30, the whole part of a day count is negative, and the fraction
        // is still the time of day by its size. Subtracting 0.5 therefore means noon of the same
        // day, not of the day before.
        QTest::newRow("1850-06-01 12:00") << dateTime << Day(1850, 6, 1) - 0.5 << "1850-06-01 12:00:00.000"
                                          << "s";
        // The format counts a 29 February 1900 that never was. Before 1 March its serials are one
        // less than the day count: 1900-01-01 is day 2 but serial 1, and 1900-02-28 is day 60 but
        // serial 59.
        QTest::newRow("1900-01-01") << date << Day(1900, 1, 1) << "1900-01-01T00:00:00"
                                    << "d";
        QTest::newRow("1900-02-28 18:00") << dateTime << Day(1900, 2, 28) + 0.75 << "1900-02-28T18:00:00"
                                          << "d";
        // From here on both counts agree: the day count and the serial are both 61.
        QTest::newRow("1900-03-01") << date << Day(1900, 3, 1) << "1900-03-01T00:00:00"
                                    << "d";
        QTest::newRow("9999-12-31") << date << Day(9999, 12, 31) << "9999-12-31T00:00:00"
                                    << "d";
    }

    void DatesOutsideTheFormatsYearsAreIsoTexts()
    {
        QFETCH(int, kind);
        QFETCH(double, dayCount);
        QFETCH(QString, value);
        QFETCH(QString, type);
        TSpreadsheetRow row;
        if (kind == int(TSpreadsheetCellKind::Date))
            row.AddDate(dayCount);
        else
            row.AddDateTime(dayCount);
        const QString path = FDir.filePath(QStringLiteral("dates.xlsx"));
        WriteWorkbook(path, {row});
        // The type separates the two outcomes, "s" for a text and "d" for a real date, which the
        // value alone would show less clearly.
        const QJsonObject cell = SheetCell(ReadXlsxWithOpenpyxl(path), 0, 0);
        QCOMPARE(cell.value(QStringLiteral("value")).toString(), value);
        QCOMPARE(cell.value(QStringLiteral("type")).toString(), type);
    }

    void NumberFormatsFollowTheCells()
    {
        TSpreadsheetRow row;
        row.AddCurrency(12.5, QStringLiteral("€"), TCurrencyPosition::BeforeValue, 2);
        // With 0 decimals the cell shows a rounded amount, but the stored value must stay 12.5, as
        // checked below.
        row.AddCurrency(12.5, QStringLiteral("kr"), TCurrencyPosition::AfterValue, 0);
        row.AddNumber(1.23456, 3);
        row.AddNumber(-4, 0);
        row.AddBoolean(false);
        row.AddTime(Day(2024, 1, 1) + 0.25);
        const QString path = FDir.filePath(QStringLiteral("formats.xlsx"));
        WriteWorkbook(path, {row});
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        // One format for each of the first five cells; the sixth, the time, is checked by its
        // value instead.
        const QStringList formats{u"\"€\"#,##0.00"_qs, u"#,##0\"kr\""_qs, u"0.000"_qs, u"0"_qs, u"General"_qs};
        for (int i = 0; i < formats.size(); ++i)
            QCOMPARE(SheetCell(sheet, 0, i).value(QStringLiteral("format")).toString(), formats.at(i));
        QCOMPARE(SheetCell(sheet, 0, 1).value(QStringLiteral("value")).toDouble(), 12.5);
        QCOMPARE(SheetCell(sheet, 0, 4).value(QStringLiteral("value")).toBool(), false);
        // A missing value would also read as false, so only the type proves that a Boolean was
        // written.
        QCOMPARE(SheetCell(sheet, 0, 4).value(QStringLiteral("type")).toString(), QStringLiteral("b"));
        // A time cell holds the time of day alone.
        QCOMPARE(SheetCell(sheet, 0, 5).value(QStringLiteral("value")).toString(), QStringLiteral("06:00:00"));
    }

    void LongTextsAreCutByCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("cut");
        const QString smile = u"\U0001F600"_qs;
        QTest::newRow("at the limit") << QString(32767, u'a') << 32767 << false;
        // The limit is 32767 characters: a text of exactly that length is kept, and one more is
        // cut and reported.
        QTest::newRow("one more") << QString(32768, u'a') << 32767 << true;
        // 32766 letters and one emoji are 32767 characters but 32768 UTF-16 units; nothing may be
        // cut, because characters are what counts.
        QTest::newRow("pairs count once") << QString(32766, u'a') + smile << 32767 << false;
        // With two emoji there are 32768 characters. The second goes as a whole, and no half of
        // its surrogate pair is left behind.
        QTest::newRow("a pair is not split") << QString(32766, u'a') + smile + smile << 32767 << true;
    }

    void LongTextsAreCutByCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(bool, cut);
        TSpreadsheetRow row;
        row.AddString(text);
        const QString path = FDir.filePath(QStringLiteral("long.xlsx"));
        bool wasCut = false;
        WriteWorkbook(path, {row}, QStringLiteral("S"), &wasCut);
        QCOMPARE(wasCut, cut);
        const QString read = SheetCell(ReadXlsxWithOpenpyxl(path), 0, 0).value(QStringLiteral("value")).toString();
        // toUcs4 gives one element for each code point, so an emoji counts once here too.
        QCOMPARE(read.toUcs4().size(), characters);
        // The cut may only shorten the text at its end; what is left must be unchanged.
        QVERIFY(text.startsWith(read));
    }

    void FormatsAreMadeOncePerLook()
    {
        std::vector<TSpreadsheetRow> rows = BandedRows(500);
        // An explicit black is a look of its own, not the same as having no font colour. With the
        // four looks of the banded rows, text and number on grey or plain, this makes five.
        rows[0].AddString(QStringLiteral("black")).FontColor = qRgb(0, 0, 0);
        const QString path = FDir.filePath(QStringLiteral("looks.xlsx"));
        WriteWorkbook(path, rows);
        // The default format and five looks.
        const QString styles = QString::fromUtf8(ZipEntry(path, QStringLiteral("xl/styles.xml")));
        QCOMPARE(QRegularExpression(QStringLiteral("<cellXfs count=\"(\\d+)\"")).match(styles).captured(1),
                 QStringLiteral("6"));
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        QCOMPARE(SheetCell(sheet, 0, 2).value(QStringLiteral("font")).toString(), QStringLiteral("000000"));
        // Row 498 is even and so on grey; row 499 is the last, and its value shows that all 500
        // rows arrived in order.
        QCOMPARE(SheetCell(sheet, 498, 1).value(QStringLiteral("fill")).toString(), QStringLiteral("E0E0E0"));
        QCOMPARE(SheetCell(sheet, 499, 1).value(QStringLiteral("value")).toDouble(), 499.0);
    }

    // One column's cells in turn through looks, more of them than a column keeps at hand, and
    // looks that differ in one part only: each cell gets the format of its own look, and each
    // look is made once.
    void EachCellGetsTheFormatOfItsOwnLook_data()
    {
        // The numbers pick a look from 0 to 6, one for each row of the sheet. The second column
        // says how many different looks the list holds, so {3, 4, 3, 5, 4, 3} gives 3.
        QTest::addColumn<QList<int>>("looks");
        QTest::addColumn<int>("formats");
        QTest::newRow("two in turn") << QList<int>{0, 1, 0, 1, 0, 1} << 2;
        QTest::newRow("three in turn") << QList<int>{0, 1, 2, 0, 1, 2, 2, 1, 0} << 3;
        QTest::newRow("currency texts") << QList<int>{3, 4, 3, 5, 4, 3} << 3;
        QTest::newRow("all of them") << QList<int>{0, 1, 2, 3, 4, 5, 6, 0, 6, 5, 4, 3, 2, 1} << 7;
    }
    void EachCellGetsTheFormatOfItsOwnLook()
    {
        QFETCH(QList<int>, looks);
        QFETCH(int, formats);
        struct TLook
        {
            const char *Format;
            const char *Fill;
            bool Wrap;
        };
        // Indexed by the look's number, so the order must match the cases of the switch below.
        // Looks 1 and 2 differ in decimals only, 3 and 4 in the currency text, 3 and 5 in the side
        // it stands on.
        const TLook expected[] = {
            {"0", nullptr, false},
            {"0", "E0E0E0", true},
            {"0.00", "E0E0E0", true},
            {"\"€\"#,##0.00", nullptr, false},
            {"\"$\"#,##0.00", nullptr, false},
            {"#,##0.00\"€\"", nullptr, false},
            {"General", "E0E0E0", true},
        };
        // Each look gets a row with a single cell, so that all of them follow each other in column
        // 0.
        std::vector<TSpreadsheetRow> rows(size_t(looks.size()));
        for (qsizetype i = 0; i < looks.size(); ++i) {
            TSpreadsheetRow &row = rows[size_t(i)];
            switch (looks[i]) {
            case 0:
                row.AddNumber(double(i), 0);
                break;
            case 1:
            case 2: {
                // AddNumber returns the new cell by reference, and the wrap and the background are
                // set on it in place.
                TSpreadsheetCell &cell = row.AddNumber(double(i), looks[i] == 1 ? 0 : 2);
                cell.WordWrap = true;
                cell.Background = qRgb(224, 224, 224);
                break;
            }
            case 3:
                row.AddCurrency(double(i), QStringLiteral("€"), TCurrencyPosition::BeforeValue, 2);
                break;
            case 4:
                row.AddCurrency(double(i), QStringLiteral("$"), TCurrencyPosition::BeforeValue, 2);
                break;
            case 5:
                row.AddCurrency(double(i), QStringLiteral("€"), TCurrencyPosition::AfterValue, 2);
                break;
            // Look 6 is a text with the wrap and background of looks 1 and 2, so only its kind and
            // number format set it apart.
            default: {
                TSpreadsheetCell &cell = row.AddString(QString::number(i));
                cell.WordWrap = true;
                cell.Background = qRgb(224, 224, 224);
                break;
            }
            }
        }
        const QString path = FDir.filePath(QStringLiteral("turns.xlsx"));
        WriteWorkbook(path, rows);
        const QString styles = QString::fromUtf8(ZipEntry(path, QStringLiteral("xl/styles.xml")));
        // The format with index 0 is the default one, which the file has in any case, hence one
        // more than the looks.
        QCOMPARE(QRegularExpression(QStringLiteral("<cellXfs count=\"(\\d+)\"")).match(styles).captured(1),
                 QString::number(formats + 1));
        const QJsonObject sheet = ReadXlsxWithOpenpyxl(path);
        for (qsizetype i = 0; i < looks.size(); ++i) {
            const TLook &look = expected[looks[i]];
            const QJsonObject cell = SheetCell(sheet, int(i), 0);
            QCOMPARE(cell.value(QStringLiteral("format")).toString(), QString::fromUtf8(look.Format));
            // A null pointer becomes a null QString, which compares equal to the empty string that
            // a missing fill gives.
            QCOMPARE(cell.value(QStringLiteral("fill")).toString(), QString::fromLatin1(look.Fill));
            QCOMPARE(cell.value(QStringLiteral("wrap")).toBool(), look.Wrap);
            // Look 6 stores the index as a text and the others store it as a number; going through
            // QVariant makes both comparable as texts.
            QCOMPARE(cell.value(QStringLiteral("value")).toVariant().toString(), QString::number(i));
        }
    }

    void UnclosedWorkbookLeavesNoFile()
    {
        QVERIFY(UnclosedWriterLeavesNoFile<TXlsxWriter>(FDir.filePath(QStringLiteral("unclosed.xlsx"))));
    }

    void RowsBeyondTheFormatsLimitRaiseTheLibrarysError()
    {
        // Row i has value i, so the loop fills columns 0 to 16384. The format ends at column
        // 16383, and the last cell is the one that does not fit.
        TXlsxWriter writer(FDir.filePath(QStringLiteral("wide.xlsx")));
        writer.AddWorksheet(QStringLiteral("S"));
        TSpreadsheetRow row;
        for (int i = 0; i < 16385; ++i)
            row.AddNumber(i, 0);
        // The error must come from WriteRow itself and not be kept until Close, which this test
        // never calls.
        QCOMPARE(RaisedMessage([&] { writer.WriteRow(row); }),
                 QStringLiteral("Worksheet row or column index out of range."));
    }

private:
    // One folder for the whole run. Data-driven tests write the same file name again for each data
    // row, so each file must be read back before the next row replaces it.
    QTemporaryDir FDir;
};

QTEST_GUILESS_MAIN(TXlsxWriterTest)
#include "TXlsxWriterTest.moc"
