// Dates and times written by the storage settings and read back from every storage class.
#include "values/StoredDateTime.h"

#include "values/ByteForms.h"
#include "values/DayCount.h"
#include "values/EIntOverflow.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Tallowin;

namespace {

// Checks how dates and times are stored as text, real or integer under the storage settings, and
// how they are read back. Small helpers build day counts and settings; DT and TM abort the run on
// an invalid date or time, so a mistyped test value cannot pass as day zero. Tables of rows feed
// the slots that share their name without _data. Fixed expected values cover writing and reading
// separately, and round trips then join the two directions. Day zero is 1899-12-30, which is also
// what unreadable input gives.
TDateTime DT(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    TDateTime value = 0;
    if (!TryEncodeDateTime({year, month, day, hour, minute, second, ms}, value))
        qFatal("invalid test date %d-%d-%d", year, month, day);
    return value;
}

TDateTime TM(int hour, int minute, int second = 0, int ms = 0)
{
    // TryEncodeTime fills this with a fraction of a day, so 06:00 becomes 0.25 and lies on day
    // zero.
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, ms, value))
        qFatal("invalid test time");
    return value;
}

// The kind of number matters to the numeric rows. Text rows leave it at the Julian day, which is
// also the default of the settings type.
TSQLiteStorageSettings Settings(TTimeType timeType, TNumTimeType numTimeType = TNumTimeType::ntJulianDay)
{
    TSQLiteStorageSettings settings;
    settings.TimeType = timeType;
    settings.NumTimeType = numTimeType;
    return settings;
}

const char *KindName(TNumTimeType kind)
{
    // Has no default branch, so a compiler that warns about unhandled enumerators can point here
    // when a kind is added.
    switch (kind) {
    case TNumTimeType::ntJulianDay:
        return "julian";
    case TNumTimeType::ntUnixTimeSec:
        return "unix-sec";
    case TNumTimeType::ntUnixTimeMilliSec:
        return "unix-ms";
    case TNumTimeType::ntUnixTimeMicroSec:
        return "unix-us";
    case TNumTimeType::ntBorland:
        return "borland";
    case TNumTimeType::ntMicrosoftTicks:
        return "ticks";
    }
    return "?";
}

// Units per day of the integer kinds; 0 for the kinds stored as REAL.
qint64 UnitsPerDay(TNumTimeType kind)
{
    // The result 0 doubles as a flag: the round-trip test takes it as false and then compares
    // doubles instead of integers.
    switch (kind) {
    case TNumTimeType::ntUnixTimeSec:
        return 86400;
    case TNumTimeType::ntUnixTimeMilliSec:
        return 86400000;
    case TNumTimeType::ntUnixTimeMicroSec:
        return 86400000000;
    case TNumTimeType::ntMicrosoftTicks:
        return MicrosoftTicksPerDay;
    default:
        return 0;
    }
}

// Kept by hand: a new kind gets no round-trip rows until it is added here, and it also needs a
// branch in KindName and, if stored as an integer, in UnitsPerDay.
const TNumTimeType AllKinds[] = {TNumTimeType::ntJulianDay,        TNumTimeType::ntUnixTimeSec,
                                 TNumTimeType::ntUnixTimeMilliSec, TNumTimeType::ntUnixTimeMicroSec,
                                 TNumTimeType::ntBorland,          TNumTimeType::ntMicrosoftTicks};

} // namespace

// The slots use the helpers above and share no fields. The two that change process-wide state, the
// storage settings and the default locale, restore it before their first check.
class StoredDateTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesByTimeTypeAndFieldType_data()
    {
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<TSQLiteStorageSettings>("settings");
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<QVariant>("expected");

        const TDateTime leapDay = DT(2024, 2, 29, 13, 5, 9, 7);
        // Enumerators travel through the table as int and are cast back in the test slot.
        const auto dateTime = static_cast<int>(TFieldType::ftDateTime);
        const auto date = static_cast<int>(TFieldType::ftDate);
        const auto time = static_cast<int>(TFieldType::ftTime);
        const auto text = Settings(TTimeType::ttText);
        const auto iso = Settings(TTimeType::ttTextISO8601);
        auto numeric = [](TNumTimeType kind) { return Settings(TTimeType::ttNumeric, kind); };

        QTest::newRow("text date-time has a blank")
            << dateTime << text << leapDay << QVariant(QStringLiteral("2024-02-29 13:05:09.007"));
        QTest::newRow("ISO date-time has a T")
            << dateTime << iso << leapDay << QVariant(QStringLiteral("2024-02-29T13:05:09.007"));
        QTest::newRow("text date field") << date << text << DT(2024, 2, 29) << QVariant(QStringLiteral("2024-02-29"));
        QTest::newRow("ISO date field") << date << iso << DT(2024, 2, 29) << QVariant(QStringLiteral("2024-02-29"));
        QTest::newRow("text time field") << time << text << TM(13, 5, 9, 7) << QVariant(QStringLiteral("13:05:09.007"));
        QTest::newRow("ISO time field") << time << iso << TM(13, 5, 9, 7) << QVariant(QStringLiteral("13:05:09.007"));
        // Day counts before day zero are negative, but their fraction still runs forward from
        // midnight. Treating the count as a plain number would turn 12:34:56.789 into a time
        // counted back from midnight.
        QTest::newRow("text before 1899 keeps the time") << dateTime << text << DT(1850, 6, 1, 12, 34, 56, 789)
                                                         << QVariant(QStringLiteral("1850-06-01 12:34:56.789"));
        // The value lies 0.4 ms before midnight. Rounding to whole milliseconds reaches 24:00, so
        // the carry has to move the day, the month and the year, not just the time.
        QTest::newRow("text rounds up into the next day")
            << dateTime << text << DT(2023, 12, 31) + (86400000 - 0.4) / 86400000.0
            << QVariant(QStringLiteral("2024-01-01 00:00:00.000"));

        QTest::newRow("julian of day zero")
            << dateTime << numeric(TNumTimeType::ntJulianDay) << 0.0 << QVariant(2415018.5);
        // The day count is 36526.5, and adding the 2415018.5 of day zero gives 2451545.0.
        QTest::newRow("julian of 2000-01-01 12:00")
            << dateTime << numeric(TNumTimeType::ntJulianDay) << DT(2000, 1, 1, 12) << QVariant(2451545.0);
        // -1.25 means day -1 plus a quarter day, 1899-12-29 06:00, which is 0.75 days before day
        // zero: 2415018.5 - 0.75 = 2415017.75. Adding -1.25 directly would give 2415017.25, half a
        // day too early.
        QTest::newRow("julian before 1899 is the instant's")
            << dateTime << numeric(TNumTimeType::ntJulianDay) << -1.25 << QVariant(2415017.75);
        QTest::newRow("julian of a date field")
            << date << numeric(TNumTimeType::ntJulianDay) << DT(2000, 1, 1) << QVariant(2451544.5);

        QTest::newRow("unix seconds truncate the fraction")
            << dateTime << numeric(TNumTimeType::ntUnixTimeSec) << DT(1970, 1, 1, 0, 0, 1, 999) << QVariant(qint64(1));
        // This instant is 1.5 seconds before 1970. Truncating towards zero gives -1, whereas
        // rounding down would give -2.
        QTest::newRow("unix seconds before 1970 truncate towards 1970")
            << dateTime << numeric(TNumTimeType::ntUnixTimeSec) << DT(1969, 12, 31, 23, 59, 58, 500)
            << QVariant(qint64(-1));
        // 2147483648 is 2^31, one more than a signed 32-bit integer holds, so the seconds must
        // stay 64-bit throughout.
        QTest::newRow("unix seconds after 2038") << dateTime << numeric(TNumTimeType::ntUnixTimeSec)
                                                 << DT(2038, 1, 19, 3, 14, 8) << QVariant(qint64(2147483648));
        // Day zero is 25569 days before 1970 and the instant is 0.75 days earlier: -25569.75 *
        // 86400 = -2209226400.
        QTest::newRow("unix seconds before 1899 with a time")
            << dateTime << numeric(TNumTimeType::ntUnixTimeSec) << -1.25 << QVariant(qint64(-2209226400));

        QTest::newRow("unix ms keep the milliseconds") << dateTime << numeric(TNumTimeType::ntUnixTimeMilliSec)
                                                       << DT(1970, 1, 1, 0, 0, 1, 999) << QVariant(qint64(1999));
        QTest::newRow("unix ms keep three quarters of a second")
            << dateTime << numeric(TNumTimeType::ntUnixTimeMilliSec) << DT(2024, 1, 1, 12, 0, 0, 750)
            << QVariant(qint64(1704110400750));
        QTest::newRow("unix ms before 1970") << dateTime << numeric(TNumTimeType::ntUnixTimeMilliSec)
                                             << DT(1969, 12, 31, 23, 59, 58, 500) << QVariant(qint64(-1500));
        QTest::newRow("unix us keep the milliseconds") << dateTime << numeric(TNumTimeType::ntUnixTimeMicroSec)
                                                       << DT(1970, 1, 1, 0, 0, 1, 999) << QVariant(qint64(1999000));
        // A time field has no date, so its instant falls on day zero: -2209161600 seconds for the
        // date plus 6 * 3600 for the time, both in microseconds.
        QTest::newRow("unix us of a time field count from 1899-12-30")
            << time << numeric(TNumTimeType::ntUnixTimeMicroSec) << TM(6, 0)
            << QVariant(qint64(-2209161600000000LL + 6LL * 3600 * 1000000));

        // This kind stores the day count as it is, with the sign rule for negative counts left in;
        // the Julian day and tick rows for -1.25 convert it first.
        QTest::newRow("borland is the day count")
            << dateTime << numeric(TNumTimeType::ntBorland) << -1.25 << QVariant(-1.25);
        QTest::newRow("ticks of 0001-01-01")
            << dateTime << numeric(TNumTimeType::ntMicrosoftTicks) << DT(1, 1, 1) << QVariant(qint64(0));
        QTest::newRow("ticks of day zero")
            << dateTime << numeric(TNumTimeType::ntMicrosoftTicks) << 0.0 << QVariant(qint64(599264352000000000));
        QTest::newRow("ticks of 1970") << dateTime << numeric(TNumTimeType::ntMicrosoftTicks) << DT(1970, 1, 1)
                                       << QVariant(qint64(621355968000000000));
        // The same 0.75 days before day zero, at 864000000000 ticks a day: 599264352000000000 -
        // 648000000000 = 599263704000000000.
        QTest::newRow("ticks before 1899 with a time")
            << dateTime << numeric(TNumTimeType::ntMicrosoftTicks) << -1.25 << QVariant(qint64(599263704000000000));
    }

    void WritesByTimeTypeAndFieldType()
    {
        QFETCH(int, fieldType);
        QFETCH(TSQLiteStorageSettings, settings);
        QFETCH(TDateTime, value);
        QFETCH(QVariant, expected);

        const QVariant stored = DateTimeToStoredValue(static_cast<TFieldType>(fieldType), value, settings);
        // Compared first because variants of different number types can be equal, so an integer
        // stored as a real could slip through the value check.
        QCOMPARE(stored.typeId(), expected.typeId());
        // QCOMPARE on two doubles allows a tiny relative difference, which suits computed reals;
        // integers and texts must match exactly.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(stored.toDouble(), expected.toDouble());
        else
            QCOMPARE(stored, expected);
    }

    void WritesWithTheProcessWideSettings()
    {
        const TSQLiteStorageSettings saved = StorageSettings();
        SetStorageSettings(Settings(TTimeType::ttNumeric, TNumTimeType::ntUnixTimeSec));
        const QVariant numeric = DateTimeToStoredValue(TFieldType::ftDateTime, DT(1970, 1, 2));
        // Put back before the comparisons, which leave the slot when they fail. The second write
        // then shows that the old settings are in force again.
        SetStorageSettings(saved);
        const QVariant text = DateTimeToStoredValue(TFieldType::ftDateTime, DT(1970, 1, 2));

        QCOMPARE(numeric, QVariant(qint64(86400)));
        QCOMPARE(text, QVariant(QStringLiteral("1970-01-02 00:00:00.000")));
    }

    void ReadsStoredValuesOfEveryStorageClass_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");

        // Takes the expected result as text, so a failing row shows a readable date instead of a
        // day count.
        auto row = [](const char *name, TNumTimeType kind, const QVariant &stored, const char *expected) {
            QTest::newRow(name) << static_cast<int>(kind) << stored << QString::fromLatin1(expected);
        };
        using enum TNumTimeType;
        row("julian real", ntJulianDay, 2451545.0, "2000-01-01 12:00:00.000");
        row("julian integer", ntJulianDay, qint64(2451545), "2000-01-01 12:00:00.000");
        // The reverse of the write: 2415017.75 lies 0.75 days before day zero, which has to come
        // back as the count -1.25 and not as -0.75.
        row("julian real before 1899", ntJulianDay, 2415017.75, "1899-12-29 06:00:00.000");
        row("unix seconds integer", ntUnixTimeSec, qint64(1704110400), "2024-01-01 12:00:00.000");
        row("unix seconds integer after 2038", ntUnixTimeSec, qint64(2147483648), "2038-01-19 03:14:08.000");
        row("unix seconds integer before 1899", ntUnixTimeSec, qint64(-2209226400), "1899-12-29 06:00:00.000");
        // Reals are rounded to whole seconds on reading, 1.6 to 2, while writing seconds truncates
        // 1.999 to 1.
        row("unix seconds real rounds", ntUnixTimeSec, 1.6, "1970-01-01 00:00:02.000");
        row("unix ms integer keeps the fraction", ntUnixTimeMilliSec, qint64(1999), "1970-01-01 00:00:01.999");
        row("unix ms integer before 1970", ntUnixTimeMilliSec, qint64(-1500), "1969-12-31 23:59:58.500");
        // The storage class decides the precision: 1999 as an integer keeps its milliseconds two
        // rows above, but as a real it is rounded to 2 seconds.
        row("unix ms real rounds to seconds", ntUnixTimeMilliSec, 1999.0, "1970-01-01 00:00:02.000");
        row("unix us integer keeps the fraction", ntUnixTimeMicroSec, qint64(1999000), "1970-01-01 00:00:01.999");
        row("unix us integer before 1970", ntUnixTimeMicroSec, qint64(-1500000), "1969-12-31 23:59:58.500");
        // 2500000 microseconds are 2.5 seconds, a tie that goes to the even 2, not up to 3.
        row("unix us real ties to even", ntUnixTimeMicroSec, 2500000.0, "1970-01-01 00:00:02.000");
        row("borland integer", ntBorland, qint64(45000), "2023-03-15 00:00:00.000");
        row("borland real before 1899", ntBorland, -1.25, "1899-12-29 06:00:00.000");
        row("ticks integer", ntMicrosoftTicks, qint64(621355968000000000), "1970-01-01 00:00:00.000");
        // Doubles of this size are 128 apart. The number is a multiple of 128, so the real holds
        // it exactly and the row can expect an exact date.
        row("ticks real", ntMicrosoftTicks, 621355968000000000.0, "1970-01-01 00:00:00.000");
        row("ticks integer before 1899", ntMicrosoftTicks, qint64(599263704000000000), "1899-12-29 06:00:00.000");
        row("text", ntJulianDay, QStringLiteral("2024-02-29 13:05:09.007"), "2024-02-29 13:05:09.007");
        // Text that is a number is read in the unit of the given kind: 2460000.5 - 2415018.5 =
        // 44982, which is 2023-02-25.
        row("text number of the kind", ntJulianDay, QStringLiteral("2460000.5"), "2023-02-25 00:00:00.000");
        row("blob of UTF-16 text", ntJulianDay, StringToBytes(QStringLiteral("2024-02-29")), "2024-02-29 00:00:00.000");
        // Null gives day zero, as do the unreadable and out-of-range rows below, so a caller
        // cannot tell them from a stored 1899-12-30 by the result alone.
        row("null", ntJulianDay, QVariant(), "1899-12-30 00:00:00.000");
        row("unreadable text", ntJulianDay, QStringLiteral("soon"), "1899-12-30 00:00:00.000");
        // The conversion functions raise EIntOverflow for such a number, as the last test shows;
        // reading a stored value must turn that into day zero instead.
        row("real out of the integer range", ntUnixTimeSec, 1e300, "1899-12-30 00:00:00.000");
        row("ticks below the range", ntMicrosoftTicks, std::numeric_limits<qint64>::min(), "1899-12-30 00:00:00.000");
    }

    void ReadsStoredValuesOfEveryStorageClass()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);

        // Comparing the formatted texts ignores differences below a millisecond, which a day count
        // held in a double can carry.
        QCOMPARE(DateTimeToISOText(StoredValueToDateTime(stored, static_cast<TNumTimeType>(kind))), expected);
    }

    void RoundTripsEveryKindToItsPrecision_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TDateTime>("value");

        // The instants sit around the points where the arithmetic changes: the ends of the year
        // range, both sides of day zero and of 1970, and past 2^31 seconds.
        const struct
        {
            const char *Name;
            TDateTime Value;
        } instants[] = {
            {"0001-01-01", DT(1, 1, 1)},
            {"1066-10-14 09:00:00.250", DT(1066, 10, 14, 9, 0, 0, 250)},
            {"1850-06-01 12:34:56.789", DT(1850, 6, 1, 12, 34, 56, 789)},
            {"1899-12-29 23:59:59.999", DT(1899, 12, 29, 23, 59, 59, 999)},
            {"1899-12-30", 0.0},
            {"1969-07-20 20:17:40.123", DT(1969, 7, 20, 20, 17, 40, 123)},
            {"1969-12-31 23:59:59.999", DT(1969, 12, 31, 23, 59, 59, 999)},
            {"1970-01-01", DT(1970, 1, 1)},
            {"2024-02-29 13:05:09.007", DT(2024, 2, 29, 13, 5, 9, 7)},
            {"2038-01-19 03:14:08.001", DT(2038, 1, 19, 3, 14, 8, 1)},
            {"2100-02-28 23:59:59.999", DT(2100, 2, 28, 23, 59, 59, 999)},
            {"9999-12-31 23:59:59.999", DT(9999, 12, 31, 23, 59, 59, 999)},
        };
        for (const TNumTimeType kind : AllKinds) {
            // Makes a row for each pair, 6 kinds by 12 instants or 72 rows, with both parts in the
            // row name so that a failure shows which pair broke.
            for (const auto &instant : instants)
                QTest::addRow("%s %s", KindName(kind), instant.Name) << static_cast<int>(kind) << instant.Value;
        }
    }

    void RoundTripsEveryKindToItsPrecision()
    {
        QFETCH(int, kind);
        QFETCH(TDateTime, value);
        const auto numKind = static_cast<TNumTimeType>(kind);
        const TSQLiteStorageSettings settings = Settings(TTimeType::ttNumeric, numKind);

        const QVariant stored = DateTimeToStoredValue(TFieldType::ftDateTime, value, settings);
        // The stored number carries no unit, so it must be read with the kind it was written in.
        const TDateTime read = StoredValueToDateTime(stored, numKind);

        // The instant read back shows the same text, to the millisecond (to the second for the
        // seconds kind, which drops the fraction towards 1970 when it writes).
        QString expected = DateTimeToISOText(value);
        // Seconds lose the fraction, so the expected text is built from the truncated number. For
        // 1969-12-31 23:59:59.999 that number is 0, and the text becomes 1970-01-01 00:00:00.000,
        // a later instant than the original.
        if (numKind == TNumTimeType::ntUnixTimeSec) {
            const qint64 seconds = DateTimeToUnixTime(value, 1);
            expected = DateTimeToISOText(IntegerTimeToDateTime(numKind, seconds));
            // Guards against an error shared by the expected value and the value read, by
            // requiring less than a second between original and result. Linear days are needed for
            // the difference because negative day counts don't run in order: -1.25 is later than
            // -1.0, and becomes -0.75.
            QVERIFY(std::fabs(DayCountToLinearDays(read) - DayCountToLinearDays(value)) < 1.0 / 86400);
        }
        QCOMPARE(DateTimeToISOText(read), expected);

        // Written again, the value read gives the stored number: exactly for the units a double day
        // count can hold, else within what it holds at that date.
        const QVariant again = DateTimeToStoredValue(TFieldType::ftDateTime, read, settings);
        // The integer kinds have a unit count and take this branch; Julian days and plain day
        // counts give 0 and are compared as doubles below.
        if (const qint64 unitsPerDay = UnitsPerDay(numKind)) {
            // The gap to the next double at this size, the finest step the day count can show.
            // Near 45351, in February 2024, it is 2^-37 of a day, about 0.6 microseconds.
            const double ulpDays = std::nextafter(std::fabs(value), 1e300) - std::fabs(value);
            // Allows two such gaps plus one unit for truncation. In February 2024 a gap is about
            // 6.3 ticks, so 2 * 6.3 is cut to 12 and the tolerance is 13 ticks; for microseconds
            // it is 2.
            const qint64 tolerance = static_cast<qint64>(2 * ulpDays * static_cast<double>(unitsPerDay)) + 1;
            const qint64 difference = again.toLongLong() - stored.toLongLong();
            // Seconds and milliseconds must match exactly, since even in 9999 a gap is about 0.04
            // ms. Microseconds and ticks can be finer than the gap and get the tolerance.
            QVERIFY2(std::llabs(difference) <= (unitsPerDay <= 86400000 ? 0 : tolerance),
                     qPrintable(QStringLiteral("%1 against %2").arg(again.toLongLong()).arg(stored.toLongLong())));
        } else {
            QCOMPARE(again.toDouble(), stored.toDouble());
        }
    }

    void RoundTripsTextForms_data()
    {
        QTest::addColumn<int>("timeType");
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<TDateTime>("value");

        const struct
        {
            const char *Name;
            TFieldType FieldType;
            TDateTime Value;
        } cases[] = {
            {"date-time", TFieldType::ftDateTime, DT(2024, 2, 29, 13, 5, 9, 7)},
            {"date-time before 1899", TFieldType::ftDateTime, DT(1850, 6, 1, 12, 34, 56, 789)},
            {"date-time after 2038", TFieldType::ftDateTime, DT(2100, 2, 28, 23, 59, 59, 999)},
            {"date", TFieldType::ftDate, DT(1969, 7, 20)},
            {"time", TFieldType::ftTime, TM(23, 59, 59, 999)},
        };
        // Runs the same five values through both text forms, giving ten rows. The forms differ
        // just in the character between date and time, so the reader has to take a blank as well
        // as a T.
        for (const TTimeType timeType : {TTimeType::ttText, TTimeType::ttTextISO8601}) {
            for (const auto &c : cases)
                QTest::addRow("%s %s", timeType == TTimeType::ttText ? "text" : "ISO", c.Name)
                    << static_cast<int>(timeType) << static_cast<int>(c.FieldType) << c.Value;
        }
    }

    void RoundTripsTextForms()
    {
        QFETCH(int, timeType);
        QFETCH(int, fieldType);
        QFETCH(TDateTime, value);

        const QVariant stored = DateTimeToStoredValue(static_cast<TFieldType>(fieldType), value,
                                                      Settings(static_cast<TTimeType>(timeType)));
        // Makes sure that text was written; a number would also pass the read below if its unit
        // happened to fit.
        QCOMPARE(stored.typeId(), QMetaType::QString);
        QCOMPARE(StoredValueToDateTime(stored, TNumTimeType::ntJulianDay), value);
    }

    void ParsesDateAndTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<TDateTime>("expected");

        const auto julian = static_cast<int>(TNumTimeType::ntJulianDay);
        const TDateTime leap = DT(2024, 2, 29, 13, 5, 9);
        QTest::newRow("ISO with T and Z") << QStringLiteral("2024-02-29T13:05:09Z") << julian << leap;
        QTest::newRow("lower-case z") << QStringLiteral("2024-02-29 13:05:09z") << julian << leap;
        // The offset is cut off, not applied: the result stays 13:05:09 and is not moved to
        // 11:05:09.
        QTest::newRow("offset dropped") << QStringLiteral("2024-02-29 13:05:09+02:00") << julian << leap;
        QTest::newRow("negative offset dropped") << QStringLiteral("2024-02-29 13:05:09-0500") << julian << leap;
        QTest::newRow("compact date with time") << QStringLiteral("20240229 13:05") << julian << DT(2024, 2, 29, 13, 5);
        // A compact date is accepted with a blank and a time that has colons, as in the row above,
        // but this fully compact form is unreadable and gives 0.
        QTest::newRow("compact date with T") << QStringLiteral("20240229T130509") << julian << 0.0;
        QTest::newRow("date only") << QStringLiteral("2024-02-29") << julian << DT(2024, 2, 29);
        QTest::newRow("hours and minutes") << QStringLiteral("13:05") << julian << TM(13, 5);
        QTest::newRow("milliseconds") << QStringLiteral("13:05:09.123") << julian << TM(13, 5, 9, 123);
        // The digits after the two for the seconds are taken as milliseconds even without a point:
        // "30123" is 30 seconds and 123 ms.
        QTest::newRow("fraction without a point") << QStringLiteral("10:20:30123") << julian << TM(10, 20, 30, 123);
        // The digits after the point are a count of milliseconds, not a decimal fraction, so ".5"
        // is 5 ms and half a second has to be written ".500".
        QTest::newRow("one fraction digit counts as milliseconds")
            << QStringLiteral("13:05:09.5") << julian << TM(13, 5, 9, 5);
        QTest::newRow("three fraction digits") << QStringLiteral("13:05:09.500") << julian << TM(13, 5, 9, 500);
        QTest::newRow("surrounding blanks") << QStringLiteral("  2024-02-29 13:05:09  ") << julian << leap;
        QTest::newRow("before 1899 keeps the time")
            << QStringLiteral("1850-06-01 12:00") << julian << DT(1850, 6, 1, 12);
        QTest::newRow("julian number") << QStringLiteral("2460000.5") << julian << 44982.0;
        // As a Julian day, 20240229 would be day count 17825210.5, far beyond the 2958465 of
        // 9999-12-31. As no date can show it, the digits are read as year, month and day instead.
        QTest::newRow("compact date alone: a julian day no date shows, so a date")
            << QStringLiteral("20240229") << julian << DT(2024, 2, 29);
        // The same digits make a valid number of seconds, so the number wins over the compact
        // date: 234 days of 86400 plus 22629 seconds is 23 August 1970, 06:17:09.
        QTest::newRow("compact date alone: unix seconds that a date shows")
            << QStringLiteral("20240229") << static_cast<int>(TNumTimeType::ntUnixTimeSec) << DT(1970, 8, 23, 6, 17, 9);
        QTest::newRow("unix seconds number")
            << QStringLiteral("1704110400") << static_cast<int>(TNumTimeType::ntUnixTimeSec) << DT(2024, 1, 1, 12);
        QTest::newRow("borland number with exponent")
            << QStringLiteral("4.5e4") << static_cast<int>(TNumTimeType::ntBorland) << 45000.0;

        // From here to the row for 1e300 the texts are unreadable, and the expected 0.0 is how
        // TextToDateTime says so; it raises nothing.
        QTest::newRow("empty") << QString() << julian << 0.0;
        QTest::newRow("blanks") << QStringLiteral("   ") << julian << 0.0;
        QTest::newRow("one-digit month") << QStringLiteral("2024-2-29") << julian << 0.0;
        QTest::newRow("dotted date") << QStringLiteral("29.02.2024") << julian << 0.0;
        QTest::newRow("30 February") << QStringLiteral("2024-02-30") << julian << 0.0;
        QTest::newRow("month 13") << QStringLiteral("2024-13-01") << julian << 0.0;
        QTest::newRow("slashed date") << QStringLiteral("12/31/2023") << julian << 0.0;
        QTest::newRow("25 o'clock") << QStringLiteral("25:00") << julian << 0.0;
        QTest::newRow("one-digit hour") << QStringLiteral("1:05") << julian << 0.0;
        QTest::newRow("am/pm suffix") << QStringLiteral("01:05:00 PM") << julian << 0.0;
        QTest::newRow("word") << QStringLiteral("yesterday") << julian << 0.0;
        QTest::newRow("number out of range")
            << QStringLiteral("1e300") << static_cast<int>(TNumTimeType::ntUnixTimeSec) << 0.0;
        // A number the conversions take but no date of the years 1 to 9999 shows is unreadable.
        const int borland = static_cast<int>(TNumTimeType::ntBorland);
        QTest::newRow("julian day of 6.7e12 days") << QStringLiteral("6666666666666.0") << julian << 0.0;
        // 1000 - 2415018.5 = -2414018.5, well below -693593, the day count of 0001-01-01.
        QTest::newRow("julian day before year 1") << QStringLiteral("1000") << julian << 0.0;
        // One day past the end of the range. With the row below it and the last two rows of the
        // table, it fixes both limits from either side: -693593 and 2958465 are dates, -693594 and
        // 2958466 are not.
        QTest::newRow("day count after 9999") << QStringLiteral("2958466") << borland << 0.0;
        QTest::newRow("day count before year 1") << QStringLiteral("-693594") << borland << 0.0;
        // Some number parsers accept "nan" and "inf". Neither names a day, so both must end as
        // unreadable.
        QTest::newRow("not a number") << QStringLiteral("nan") << borland << 0.0;
        QTest::newRow("infinite") << QStringLiteral("inf") << borland << 0.0;
        // The number fits a qint64 easily but is about 3472222 days after 1970, past 9999, so the
        // limit has to be tested on the resulting date and not just on the conversion.
        QTest::newRow("unix seconds after 9999")
            << QStringLiteral("300000000000") << static_cast<int>(TNumTimeType::ntUnixTimeSec) << 0.0;
        QTest::newRow("last day of 9999") << QStringLiteral("2958465.5") << borland << 2958465.5;
        QTest::newRow("first day of year 1") << QStringLiteral("-693593") << borland << -693593.0;
    }

    void ParsesDateAndTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(TDateTime, expected);

        // Invariant format settings keep the rows independent of the locale of the machine that
        // runs them.
        QCOMPARE(TextToDateTime(text, static_cast<TNumTimeType>(kind), TFormatSettings::Invariant()), expected);
    }

    void ReadsStoredNumbersWithAPointUnderAnyUserFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("userDecimal");
        QTest::addColumn<TDateTime>("expected");

        // A point has to work whatever the user's separator is, so numbers stored as text stay
        // readable when the locale changes. The user's own separator is accepted as well, as the
        // next row shows.
        QTest::newRow("point under a comma locale") << QStringLiteral("2460000.5") << QChar(u',') << 44982.0;
        QTest::newRow("comma under a comma locale") << QStringLiteral("2460000,5") << QChar(u',') << 44982.0;
        // Here the comma is the thousand separator. The text must be refused, not read as 24600005
        // with the comma dropped.
        QTest::newRow("comma under a point locale") << QStringLiteral("2460000,5") << QChar(u'.') << 0.0;
    }

    void ReadsStoredNumbersWithAPointUnderAnyUserFormat()
    {
        QFETCH(QString, text);
        QFETCH(QChar, userDecimal);
        QFETCH(TDateTime, expected);

        TFormatSettings user;
        user.DecimalSeparator = userDecimal;
        // The two separators must differ, or a comma or point in the text would have two meanings.
        user.ThousandSeparator = userDecimal == u',' ? u'.' : u',';
        QCOMPARE(TextToDateTime(text, TNumTimeType::ntJulianDay, user), expected);
    }

    void FormatsISOTextsWhateverTheDefaultLocale()
    {
        const QLocale saved;
        // A locale whose own digits and separators can differ from the ASCII ones, so formatting
        // that follows the default locale would show up in the texts.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QString text = DateTimeToISOText(DT(2024, 2, 29, 13, 5, 9, 7));
        const QString iso = DateTimeToISO8601Text(DT(2024, 2, 29, 13, 5, 9, 7));
        // The default locale belongs to the whole process, so it is put back before a failing
        // check can leave the slot.
        QLocale::setDefault(saved);

        QCOMPARE(text, QStringLiteral("2024-02-29 13:05:09.007"));
        QCOMPARE(iso, QStringLiteral("2024-02-29T13:05:09.007"));
        QCOMPARE(GetISOFormatSettings().DateSeparator, QChar(u'-'));
        QCOMPARE(GetISOFormatSettings().TimeSeparator, QChar(u':'));
    }

    void ConvertsJulianDaysAndTicksBothWays_data()
    {
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<double>("julianDay");
        QTest::addColumn<qint64>("ticks");

        QTest::newRow("day zero") << 0.0 << 2415018.5 << qint64(599264352000000000);
        // The day count 36526.5 plus the 693593 days from 0001-01-01 to day zero is 730119.5 days,
        // times 864000000000 ticks.
        QTest::newRow("2000-01-01 12:00") << DT(2000, 1, 1, 12) << 2451545.0 << qint64(630823248000000000);
        QTest::newRow("1899-12-29 06:00") << -1.25 << 2415017.75 << qint64(599263704000000000);
    }

    void ConvertsJulianDaysAndTicksBothWays()
    {
        QFETCH(TDateTime, value);
        QFETCH(double, julianDay);
        QFETCH(qint64, ticks);

        // Both directions are checked against fixed numbers, not just against each other, since
        // two opposite errors would cancel out in a round trip.
        QCOMPARE(DateTimeToJulianDay(value), julianDay);
        QCOMPARE(JulianDayToDateTime(julianDay), value);
        QCOMPARE(DateTimeToMicrosoftTicks(value), ticks);
        QCOMPARE(MicrosoftTicksToDateTime(ticks), value);
    }

    void RaisesIntegerOverflowOutsideTheRange_data()
    {
        // The number selects a call in the switch of the test slot, so the rows and the cases have
        // to be kept in step.
        QTest::addColumn<int>("operation");
        QTest::addColumn<double>("value");

        QTest::newRow("ticks of a huge day count") << 0 << 1e300;
        // Needs a test of its own in the conversion: comparisons with NaN are false, so a check
        // that asks only whether a value is too large or too small lets it through.
        QTest::newRow("ticks of NaN") << 0 << std::nan("");
        QTest::newRow("unix ms of a huge day count") << 1 << 1e300;
        QTest::newRow("unix us of minus infinity") << 2 << -std::numeric_limits<double>::infinity();
        // An ordinary finite count that overflows just through the unit: 1.1e8 days * 86400000000
        // is about 9.5e18, above the qint64 limit of about 9.22e18.
        QTest::newRow("unix us of 300000 years") << 2 << 1.1e8;
        QTest::newRow("reading a huge unix real") << 3 << 1e300;
        QTest::newRow("reading a huge ticks real") << 4 << 1e19;
        // Counted from day zero instead of from 0001-01-01, this number lies below what a qint64
        // holds. The value column is not used by this row.
        QTest::newRow("reading the lowest ticks integer") << 5 << 0.0;
    }

    void RaisesIntegerOverflowOutsideTheRange()
    {
        QFETCH(int, operation);
        QFETCH(double, value);

        // The lambda is called on the spot, so the exception is thrown inside the macro. The slot
        // passes only for EIntOverflow or a type derived from it.
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, [&] {
            switch (operation) {
            case 0:
                DateTimeToMicrosoftTicks(value);
                break;
            case 1:
                DateTimeToUnixTime(value, 1000);
                break;
            case 2:
                DateTimeToUnixTime(value, 1000000);
                break;
            case 3:
                NumericTimeToDateTime(TNumTimeType::ntUnixTimeSec, value);
                break;
            case 4:
                NumericTimeToDateTime(TNumTimeType::ntMicrosoftTicks, value);
                break;
            // Takes operation 5, the integer overload, which gets its argument here and not
            // through the double column.
            default:
                IntegerTimeToDateTime(TNumTimeType::ntMicrosoftTicks, std::numeric_limits<qint64>::min());
            }
        }());
    }
};

// Defines main for this file, so the test builds as its own program, without needing a display.
// The moc include after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(StoredDateTimeTest)
#include "StoredDateTimeTest.moc"
