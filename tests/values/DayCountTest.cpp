// Encoding calendar dates and times into the day count and decoding them, also before 1899.
#include "values/DayCount.h"

#include "values/EIntOverflow.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tallowin;

// A day count holds the days since 30 December 1899 in its whole part and the time of day in its
// fraction. Before that day the fraction still counts forwards from midnight, only written with
// the minus sign of the day, so the values are not a continuous scale. Code that subtracts or
// multiplies them has to convert to linear days first.
class DayCountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EncodesAndDecodesDateTimes_data()
    {
        QTest::addColumn<TDateTimeParts>("parts");
        QTest::addColumn<TDateTime>("value");

        QTest::newRow("day zero") << TDateTimeParts{1899, 12, 30, 0, 0, 0, 0} << 0.0;
        QTest::newRow("noon of day one") << TDateTimeParts{1899, 12, 31, 12, 0, 0, 0} << 1.5;
        // Day -1 is 29 December and a quarter of a day is 06:00, hence -1.25. Read as a plain
        // number it would mean 18:00 on the 28th.
        QTest::newRow("day before with a time") << TDateTimeParts{1899, 12, 29, 6, 0, 0, 0} << -1.25;
        QTest::newRow("two days before at noon") << TDateTimeParts{1899, 12, 28, 12, 0, 0, 0} << -2.5;
        QTest::newRow("1970") << TDateTimeParts{1970, 1, 1, 0, 0, 0, 0} << 25569.0;
        QTest::newRow("leap day 2000") << TDateTimeParts{2000, 2, 29, 0, 0, 0, 0} << 36585.0;
        QTest::newRow("first day") << TDateTimeParts{1, 1, 1, 0, 0, 0, 0} << -693593.0;
        QTest::newRow("last day") << TDateTimeParts{9999, 12, 31, 0, 0, 0, 0} << 2958465.0;
    }

    void EncodesAndDecodesDateTimes()
    {
        QFETCH(TDateTimeParts, parts);
        QFETCH(TDateTime, value);

        TDateTime encoded = 0;
        QVERIFY(TryEncodeDateTime(parts, encoded));
        QCOMPARE(encoded, value);
        QCOMPARE(DecodeDateTime(value), parts);
    }

    void DecodesMillisecondsBeforeAndAfterDayZero_data()
    {
        QTest::addColumn<TDateTimeParts>("parts");
        QTest::newRow("after") << TDateTimeParts{2024, 2, 29, 13, 5, 9, 7};
        QTest::newRow("before") << TDateTimeParts{1850, 6, 1, 23, 59, 59, 999};
        QTest::newRow("long before") << TDateTimeParts{1066, 10, 14, 9, 0, 0, 1};
        // Near 2958465 neighbouring doubles lie about 0.04 milliseconds apart, so rounding to the
        // nearest millisecond still recovers the exact parts.
        QTest::newRow("last millisecond") << TDateTimeParts{9999, 12, 31, 23, 59, 59, 999};
    }

    void DecodesMillisecondsBeforeAndAfterDayZero()
    {
        QFETCH(TDateTimeParts, parts);
        TDateTime encoded = 0;
        QVERIFY(TryEncodeDateTime(parts, encoded));
        QCOMPARE(DecodeDateTime(encoded), parts);
    }

    void RefusesInvalidParts_data()
    {
        QTest::addColumn<TDateTimeParts>("parts");
        QTest::newRow("year 0") << TDateTimeParts{0, 1, 1, 0, 0, 0, 0};
        QTest::newRow("year 10000") << TDateTimeParts{10000, 1, 1, 0, 0, 0, 0};
        QTest::newRow("month 13") << TDateTimeParts{2024, 13, 1, 0, 0, 0, 0};
        QTest::newRow("30 February") << TDateTimeParts{2024, 2, 30, 0, 0, 0, 0};
        // 1900 is divisible by 100 but not by 400, so it has no leap day, unlike 2000 above.
        QTest::newRow("29 February 1900") << TDateTimeParts{1900, 2, 29, 0, 0, 0, 0};
        QTest::newRow("hour 24") << TDateTimeParts{2024, 1, 1, 24, 0, 0, 0};
        QTest::newRow("minute 60") << TDateTimeParts{2024, 1, 1, 0, 60, 0, 0};
        QTest::newRow("second 60") << TDateTimeParts{2024, 1, 1, 0, 0, 60, 0};
        QTest::newRow("millisecond 1000") << TDateTimeParts{2024, 1, 1, 0, 0, 0, 1000};
    }

    void RefusesInvalidParts()
    {
        QFETCH(TDateTimeParts, parts);
        // The 42 is a marker: a refused encoding must leave the caller's variable untouched.
        TDateTime value = 42;
        QVERIFY(!TryEncodeDateTime(parts, value));
        QCOMPARE(value, 42.0);
    }

    void CarriesRoundedMillisecondsIntoTheNextDay()
    {
        // 0.3 milliseconds before midnight rounds to 86400000 milliseconds, a full day. That can't
        // be shown as a time, so day 45000, 15 March, becomes midnight of the 16th.
        const TDateTime justBeforeMidnight = 45000 + (86400000 - 0.3) / 86400000.0;
        QCOMPARE(DecodeDateTime(justBeforeMidnight), (TDateTimeParts{2023, 3, 16, 0, 0, 0, 0}));
        // Before day zero the time counts forwards from the day's start as well.
        const TDateTime beforeZero = -1 - (86400000 - 0.3) / 86400000.0;
        // The carry goes towards the later date here too: from the end of day -1 to day 0, not to
        // -2, although the number itself is close to -2.
        QCOMPARE(DecodeDateTime(beforeZero), (TDateTimeParts{1899, 12, 30, 0, 0, 0, 0}));
    }

    void MapsDayCountsToAContinuousScale_data()
    {
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<double>("linear");

        QTest::newRow("after") << 1.25 << 1.25;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("whole day before") << -2.0 << -2.0;
        // The whole part is kept and the fraction added forwards: -1 + 0.25 = -0.75. In the next
        // row -2 + 0.75 = -1.25, so the same number means different moments on the two scales.
        QTest::newRow("06:00 the day before") << -1.25 << -0.75;
        QTest::newRow("18:00 two days before") << -2.75 << -1.25;
    }

    void MapsDayCountsToAContinuousScale()
    {
        QFETCH(TDateTime, value);
        QFETCH(double, linear);
        QCOMPARE(DayCountToLinearDays(value), linear);
        QCOMPARE(LinearDaysToDayCount(linear), value);
    }

    void CountsUnitsOnTheContinuousScale()
    {
        // The units are counted from the linear value: -0.75 * 86400000 = -64800000. Multiplying
        // the day count itself would give -108000000.
        QCOMPARE(DayCountToUnits(-1.25, 86400000), qint64(-64800000));
        QCOMPARE(DayCountToUnits(1.5, 24), qint64(36));
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, DayCountToUnits(1e15, 86400000000));
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, DayCountToUnits(std::nan(""), 1));
    }

    void RoundsTiesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        // A half goes to the even neighbour, so 0.5 and 2.5 go down and 1.5 goes up. Other
        // fractions go to the nearest integer.
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
        // -2^63 is exactly representable as a double and still a valid result, so the lower limit
        // is inclusive.
        QTest::newRow("lowest") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
    }

    void RoundsTiesToEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(RoundToInt64(value), rounded);
    }

    void RefusesToRoundOutsideInt64()
    {
        // 2^63 is one more than the highest qint64. That highest value itself becomes 2^63 when
        // converted to double, so the upper limit has to be exclusive.
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, RoundToInt64(9223372036854775808.0));
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, RoundToInt64(std::numeric_limits<double>::infinity()));
        // NaN compares false with every limit, so a test that only looks for values outside the
        // range would let it through.
        QVERIFY_THROWS_EXCEPTION(EIntOverflow, RoundToInt64(std::nan("")));
    }
};

QTEST_GUILESS_MAIN(DayCountTest)
#include "DayCountTest.moc"
