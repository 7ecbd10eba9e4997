/*
 * Checks how Qt date and time patterns are turned into Excel number formats. A pattern is first
 * parsed into a list of parts and then written out from that list; the table runs both steps
 * together, so a wrong row can come from either. A separate test looks at the parts alone, and the
 * last one checks how the system's date, time and combined formats relate, whatever the locale of
 * the machine.
 */
#include "platform/spreadsheet/SpreadsheetDateFormats.h"

#include <QTest>

using namespace Tallowin;

class SpreadsheetDateFormatsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RendersLocaleFormatsInExcelNotation_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("excel");
        QTest::newRow("en_US date") << "M/d/yy"
                                    << "m/d/yy";
        QTest::newRow("de_DE date") << "dd.MM.yy"
                                    << "dd.mm.yy";
        QTest::newRow("ISO date") << "yyyy-MM-dd"
                                  << "yyyy-mm-dd";
        QTest::newRow("names") << "dddd, MMMM d, yyyy"
                               << "dddd, mmmm d, yyyy";
        QTest::newRow("short names") << "ddd MMM"
                                     << "ddd mmm";
        // Excel has one marker for the day half, so AP and ap both become AM/PM.
        QTest::newRow("12-hour time") << "h:mm AP"
                                      << "h:mm AM/PM";
        QTest::newRow("lower-case day half") << "h:mm ap"
                                             << "h:mm AM/PM";
        // Excel shows 24 hours whenever AM/PM is absent, so HH needs no spelling of its own.
        QTest::newRow("24-hour time") << "HH:mm"
                                      << "hh:mm";
        QTest::newRow("seconds and milliseconds") << "HH:mm:ss.zzz"
                                                  << "hh:mm:ss.000";
        QTest::newRow("quoted text") << "d 'de' MMMM"
                                     << "d \"de\" mmmm";
        // Two apostrophes mean one literal apostrophe in Qt, which Excel takes in double quotes.
        QTest::newRow("apostrophe") << "h''mm"
                                    << "h\"'\"mm";
        QTest::newRow("letters outside the format") << "yyyy年M月d日"
                                                    << "yyyy\"年\"m\"月\"d\"日\"";
        // The zone is dropped together with the blank before it, leaving no trailing space.
        QTest::newRow("time zone left out") << "HH:mm t"
                                            << "hh:mm";
    }

    void RendersLocaleFormatsInExcelNotation()
    {
        QFETCH(QString, qt);
        QFETCH(QString, excel);
        QCOMPARE(ExcelDateFormat(ParseQtDateFormat(qt)), excel);
    }

    void SplitsFormatsIntoParts()
    {
        using K = TDateFormatPartKind;
        const TDateFormatParts parts = ParseQtDateFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
        // Milliseconds are no part of their own: zzz becomes the 3 on the seconds, and the point
        // before it goes too. The colons and the other points stay as literals.
        const TDateFormatParts expected{
            {K::Day, true, {}, 0},           {K::Literal, false, u"."_qs, 0}, {K::Month, true, {}, 0},
            {K::Literal, false, u"."_qs, 0}, {K::Year, true, {}, 0},          {K::Literal, false, u" "_qs, 0},
            {K::Hour, true, {}, 0},          {K::Literal, false, u":"_qs, 0}, {K::Minute, true, {}, 0},
            {K::Literal, false, u":"_qs, 0}, {K::Second, true, {}, 3}};
        QVERIFY(parts == expected);
    }

    void DateTimeFormatIsTheDateABlankAndTheTime()
    {
        // The values depend on the machine, so the test compares the three formats with each other
        // instead of with fixed text.
        const TSystemDateFormats &formats = SystemDateFormats();
        TDateFormatParts joined = formats.Date;
        joined.push_back({TDateFormatPartKind::Literal, false, u" "_qs, 0});
        joined.insert(joined.end(), formats.Time.begin(), formats.Time.end());
        QVERIFY(formats.DateTime == joined);
        QVERIFY(!formats.Date.empty());
        QVERIFY(!formats.Time.empty());
    }
};

QTEST_GUILESS_MAIN(SpreadsheetDateFormatsTest)
#include "SpreadsheetDateFormatsTest.moc"
