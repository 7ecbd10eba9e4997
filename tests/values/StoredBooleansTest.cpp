// Booleans written as integers and read back from every storage class by the value lists.
#include "values/StoredBooleans.h"

#include "values/ByteForms.h"

#include <QTest>

#include <cmath>

using namespace Tallowin;

// Checks that booleans go to storage as 64-bit integers and come back from integer, real, blob,
// text and null values. A slot whose name ends in _data fills a table, and Qt Test runs its
// partner once per row, fetching the columns by the names given there. Tests that pass a
// default-built TSQLiteStorageSettings don't depend on the process-wide lists. The one test that
// replaces those lists puts them back before it checks anything. The last pair tests the range of
// integers that a double can hold without gaps.
class StoredBooleansTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FindsValuesInTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");

        QTest::newRow("first item") << "1;true;t"
                                    << "1" << true;
        QTest::newRow("last item") << "1;true;t"
                                   << "t" << true;
        QTest::newRow("any case") << "1;true;t"
                                  << "TrUe" << true;
        // Case folding must go beyond ASCII: "ÜBEL" has to match the item "übel", which a
        // comparison folding just A to Z would miss.
        QTest::newRow("non-ASCII case") << "ja;übel"
                                        << "ÜBEL" << true;
        // An item matches as a whole. "tr" begins "true" and "truee" contains it, so a search for
        // a substring or prefix would fail on this row or the next.
        QTest::newRow("prefix is no match") << "1;true;t"
                                            << "tr" << false;
        QTest::newRow("longer is no match") << "1;true;t"
                                            << "truee" << false;
        QTest::newRow("empty value, no empty item") << "1;true;t"
                                                    << "" << false;
        // Empty items count: "1;;t" splits into "1", "" and "t", so the empty value is found.
        // Dropping empty parts while splitting would break this row and the trailing separator
        // row.
        QTest::newRow("empty value, adjacent separators") << "1;;t"
                                                          << "" << true;
        QTest::newRow("empty value, trailing separator") << "1;t;"
                                                         << "" << true;
        // The second item is " yes" with its blank, and that differs from "yes". Blanks are
        // trimmed from the text being read, not from the list items.
        QTest::newRow("blank items are kept as they are") << "1; yes"
                                                          << "yes" << false;
    }

    void FindsValuesInTheList()
    {
        QFETCH(QString, list);
        QFETCH(QString, value);
        QFETCH(bool, found);
        QCOMPARE(IsInValueList(list, value), found);
    }

    void ReadsTextsByTheLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<bool>("value");

        QTest::newRow("TRUE with blanks") << "  TRUE " << true << true;
        QTest::newRow("single t") << "t" << true << true;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("False") << "False" << true << false;
        QTest::newRow("F") << "F" << true << false;
        // A text in neither list is not the same as false: the function reports it as not
        // recognised, so a caller can tell "yes" from "0" under the default lists.
        QTest::newRow("yes") << "yes" << false << false;
        QTest::newRow("2") << "2" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blanks") << "   " << false << false;
    }

    void ReadsTextsByTheLists()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QFETCH(bool, value);

        // Starts as the opposite of the expected value, so a recognised text passes only if the
        // out parameter was really written. For unrecognised texts it must stay as it was: "yes"
        // has value false, so actual begins as true and has to remain true.
        bool actual = !value;
        QCOMPARE(TextToBoolean(text, actual, TSQLiteStorageSettings()), recognised);
        if (recognised)
            QCOMPARE(actual, value);
        else
            QCOMPARE(actual, !value);
    }

    void ReadsTextsByTheUsersLists()
    {
        TSQLiteStorageSettings settings;
        settings.BooleanTrueValues = QStringLiteral("yes;y");
        // "yes" stands in both lists on purpose, to pin down the order in which they are asked.
        settings.BooleanFalseValues = QStringLiteral("no;n;yes");
        bool value = false;
        QVERIFY(TextToBoolean(QStringLiteral("Y"), value, settings));
        QVERIFY(value);
        QVERIFY(TextToBoolean(QStringLiteral("yes"), value, settings));
        QVERIFY(value); // the true list is asked first
        QVERIFY(TextToBoolean(QStringLiteral("no"), value, settings));
        QVERIFY(!value);
        // The user's lists replace the defaults instead of adding to them, so "true" is no longer
        // known here.
        QVERIFY(!TextToBoolean(QStringLiteral("true"), value, settings));
    }

    void ReadsTextsByTheProcessWideLists()
    {
        // A copy of the current settings, needed to undo the change below, because later tests in
        // this process share them.
        const TSQLiteStorageSettings saved = StorageSettings();
        TSQLiteStorageSettings settings = saved;
        settings.BooleanTrueValues = QStringLiteral("on");
        SetStorageSettings(settings);
        bool value = false;
        const bool recognised = TextToBoolean(QStringLiteral("ON"), value);
        const bool stored = StoredValueToBoolean(QStringLiteral("on"));
        // Restored before the checks, since a failing QVERIFY returns from the slot at once and
        // would leave "on" as the true list for the tests that follow.
        SetStorageSettings(saved);

        QVERIFY(recognised);
        QVERIFY(value);
        QVERIFY(stored);
    }

    void HasTheDocumentedDefaults()
    {
        // Built directly instead of taken from StorageSettings(), so the test sees the defaults of
        // the type and not whatever the process has set.
        const TSQLiteStorageSettings defaults;
        QCOMPARE(defaults.BooleanTrueValues, QStringLiteral("1;true;t"));
        QCOMPARE(defaults.BooleanFalseValues, QStringLiteral("0;false;f"));
        QCOMPARE(defaults.TimeType, TTimeType::ttText);
        QCOMPARE(defaults.NumTimeType, TNumTimeType::ntJulianDay);
        QCOMPARE(defaults.GuidType, TGuidType::gtBlob);
    }

    void WritesIntegers()
    {
        QCOMPARE(BooleanToStoredValue(true), QVariant(qint64(1)));
        QCOMPARE(BooleanToStoredValue(false), QVariant(qint64(0)));
        // The type is checked separately because QVariant equality can hold between different
        // number types, so the comparisons above would not prove a 64-bit integer.
        QCOMPARE(BooleanToStoredValue(true).typeId(), QMetaType::LongLong);
    }

    void ReadsEveryStorageClass_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");

        QTest::newRow("integer 1") << QVariant(qint64(1)) << true;
        QTest::newRow("integer -5") << QVariant(qint64(-5)) << true;
        QTest::newRow("integer 0") << QVariant(qint64(0)) << false;
        QTest::newRow("real 0.4 rounds to 0") << QVariant(0.4) << false;
        // A tie goes to the even neighbour: 0.5 becomes 0 and reads as false, whereas rounding
        // halves away from zero would give 1 and true.
        QTest::newRow("real 0.5 rounds to even 0") << QVariant(0.5) << false;
        QTest::newRow("real 0.6") << QVariant(0.6) << true;
        QTest::newRow("real -1.5") << QVariant(-1.5) << true;
        QTest::newRow("real NaN") << QVariant(std::nan("")) << false;
        QTest::newRow("empty blob") << QVariant(QByteArray()) << false;
        QTest::newRow("blob 00") << QVariant(QByteArray(1, '\0')) << false;
        // The first byte is zero and the second is not, so reading just one byte would wrongly
        // give false. The next row does the same with the last of eight bytes.
        QTest::newRow("blob 00 01") << QVariant(QByteArray::fromHex("0001")) << true;
        QTest::newRow("blob of 8 bytes") << QVariant(QByteArray::fromHex("0000000000000080")) << true;
        // One byte too long for a 64-bit integer, so it reads as false although its first byte is
        // 1.
        QTest::newRow("blob of 9 bytes") << QVariant(QByteArray::fromHex("010000000000000000")) << false;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("text f") << QVariant(QStringLiteral("f")) << false;
        // With no way to report an unknown text, StoredValueToBoolean gives false for it, unlike
        // TextToBoolean, which leaves its out parameter alone.
        QTest::newRow("text not recognised") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("null") << QVariant() << false;
    }

    void ReadsEveryStorageClass()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        QCOMPARE(StoredValueToBoolean(stored, TSQLiteStorageSettings()), expected);
    }

    void RoundTripsBothValues()
    {
        for (const bool value : {false, true})
            QCOMPARE(StoredValueToBoolean(BooleanToStoredValue(value), TSQLiteStorageSettings()), value);
    }

    void TellsSafeIntegers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("safe");

        QTest::newRow("2^53") << qint64(9007199254740992) << true;
        // The first integer a double cannot hold: 9007199254740993 would become 9007199254740992.
        // The limit itself still counts as inside, on both sides of zero.
        QTest::newRow("2^53 + 1") << qint64(9007199254740993) << false;
        QTest::newRow("-2^53") << qint64(-9007199254740992) << true;
        QTest::newRow("-2^53 - 1") << qint64(-9007199254740993) << false;
        QTest::newRow("0") << qint64(0) << true;
        // The lowest qint64 has no positive counterpart, so a check that took its absolute value
        // first would overflow here.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << false;
    }

    void TellsSafeIntegers()
    {
        QFETCH(qint64, value);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeInteger(value), safe);
    }
};

QTEST_GUILESS_MAIN(StoredBooleansTest)
#include "StoredBooleansTest.moc"
