// GUIDs written as blobs or texts and read back from every storage class.
#include "values/StoredGuids.h"

#include "foundation/ECustomException.h"
#include "values/ByteForms.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Sixteen different bytes, 00 to FF in steps of 0x11, so a swapped or shifted byte cannot go
// unnoticed in a comparison.
const QUuid Sample(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
// The blob form keeps the first three fields in little-endian order: 0x00112233 becomes 33 22 11
// 00, 0x4455 becomes 55 44 and 0x6677 becomes 77 66. The last eight bytes follow in reading order.
const QByteArray SampleBytes = QByteArray::fromHex("33221100554477668899AABBCCDDEEFF");

TSQLiteStorageSettings WithGuidType(TGuidType guidType)
{
    TSQLiteStorageSettings settings;
    settings.GuidType = guidType;
    return settings;
}

} // namespace

class StoredGuidsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesByTheGuidType_data()
    {
        // The enum travels as an int and is cast back in the test function. QFETCH has to name the
        // same type as the column.
        QTest::addColumn<int>("guidType");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("blob in memory order") << static_cast<int>(TGuidType::gtBlob) << QVariant(SampleBytes);
        QTest::newRow("text") << static_cast<int>(TGuidType::gtText)
                              << QVariant(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
        QTest::newRow("text with braces") << static_cast<int>(TGuidType::gtTextWithBraces)
                                          << QVariant(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    }

    void WritesByTheGuidType()
    {
        QFETCH(int, guidType);
        QFETCH(QVariant, expected);

        const QVariant stored = GUIDToStoredValue(Sample, WithGuidType(static_cast<TGuidType>(guidType)));
        // The type is compared before the value, so a blob written where text was expected fails
        // with its own message.
        QCOMPARE(stored.typeId(), expected.typeId());
        QCOMPARE(stored, expected);
    }

    void RoundTripsEveryGuidType_data()
    {
        QTest::addColumn<int>("guidType");
        QTest::addColumn<QUuid>("guid");

        // The edge values are the null GUID and the one with all bits set. The null GUID is also
        // what StoredValueToGUID returns for unreadable values.
        const QUuid guids[] = {Sample, QUuid(), QUuid::fromString(u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"),
                               QUuid::fromString(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}")};
        // Three storage forms times four GUIDs give twelve rows; number and GUID together keep the
        // row names unique.
        for (const TGuidType guidType : {TGuidType::gtBlob, TGuidType::gtText, TGuidType::gtTextWithBraces}) {
            for (const QUuid &guid : guids)
                QTest::addRow("%d %s", static_cast<int>(guidType), qPrintable(guid.toString()))
                    << static_cast<int>(guidType) << guid;
        }
    }

    void RoundTripsEveryGuidType()
    {
        QFETCH(int, guidType);
        QFETCH(QUuid, guid);
        QCOMPARE(StoredValueToGUID(GUIDToStoredValue(guid, WithGuidType(static_cast<TGuidType>(guidType)))), guid);
    }

    void ReadsEveryStorageClass_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QUuid>("expected");

        QTest::newRow("16-byte blob") << QVariant(SampleBytes) << Sample;
        // A blob counts as a GUID at a length of exactly 16 bytes. One byte less or more gives the
        // null GUID, with no truncating or padding.
        QTest::newRow("15-byte blob") << QVariant(SampleBytes.left(15)) << QUuid();
        QTest::newRow("17-byte blob") << QVariant(SampleBytes + '\0') << QUuid();
        QTest::newRow("text without braces")
            << QVariant(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff")) << Sample;
        QTest::newRow("text with braces")
            << QVariant(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}")) << Sample;
        QTest::newRow("text with a bad digit")
            << QVariant(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFG}")) << QUuid();
        // The text still has 36 characters, but its groups are 7-5-4-4-12 instead of 8-4-4-4-12.
        // The length alone is therefore not enough to accept it.
        QTest::newRow("text with moved hyphens")
            << QVariant(QStringLiteral("0011223-34455-6677-8899-AABBCCDDEEFF")) << QUuid();
        QTest::newRow("text of 32 digits") << QVariant(QStringLiteral("00112233445566778899AABBCCDDEEFF")) << QUuid();
        QTest::newRow("empty text") << QVariant(QString()) << QUuid();
        // Numbers are not converted: integer and real both read as the null GUID, without an
        // exception.
        QTest::newRow("integer") << QVariant(qint64(16)) << QUuid();
        QTest::newRow("real") << QVariant(1.5) << QUuid();
        QTest::newRow("null") << QVariant() << QUuid();
    }

    void ReadsEveryStorageClass()
    {
        QFETCH(QVariant, stored);
        QFETCH(QUuid, expected);
        QCOMPARE(StoredValueToGUID(stored), expected);
    }

    void TakesParameterValuesAsBytesOrBracedText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QUuid>("expected");

        QTest::newRow("16 bytes") << QVariant(SampleBytes) << Sample;
        // A wrong byte count gives the null GUID here too. Only values that are not bytes and do
        // not read as a braced GUID raise an exception, as the refusal test below shows.
        QTest::newRow("8 bytes") << QVariant(SampleBytes.left(8)) << QUuid();
        QTest::newRow("braced text") << QVariant(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")) << Sample;
        // The variant holds a QUuid itself, not bytes or a QString.
        QTest::newRow("a GUID value") << QVariant::fromValue(Sample) << Sample;
    }

    void TakesParameterValuesAsBytesOrBracedText()
    {
        QFETCH(QVariant, value);
        QFETCH(QUuid, expected);
        QCOMPARE(GUIDParamValueToGUID(value), expected);
    }

    void RefusesParameterTextsThatAreNoBracedGuid_data()
    {
        QTest::addColumn<QVariant>("value");
        // StoredValueToGUID accepts this same text; for parameter values the braces are required.
        QTest::newRow("without braces") << QVariant(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
        QTest::newRow("word") << QVariant(QStringLiteral("guid"));
        QTest::newRow("integer") << QVariant(qint64(1));
    }

    void RefusesParameterTextsThatAreNoBracedGuid()
    {
        QFETCH(QVariant, value);
        try {
            GUIDParamValueToGUID(value);
            // Reached only when the call returns normally. The null GUID as a result would not do
            // for these values.
            QFAIL("no exception");
        } catch (const ECustomException &e) {
            // The message quotes the value as text, so the integer 1 is reported as '1'.
            QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid GUID value").arg(value.toString()));
        }
    }

    void WritesUpperCaseText()
    {
        const QUuid guid = QUuid::fromString(u"{abcdef01-2345-6789-abcd-ef0123456789}");
        QCOMPARE(GUIDToString(guid), QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}"));
        // False as the second argument drops the braces and leaves the upper case as it is.
        QCOMPARE(GUIDToString(guid, false), QStringLiteral("ABCDEF01-2345-6789-ABCD-EF0123456789"));
        QUuid parsed;
        QVERIFY(TryStringToGUID(GUIDToString(guid), parsed));
        QCOMPARE(parsed, guid);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it. The guiless main creates no GUI application.
QTEST_GUILESS_MAIN(StoredGuidsTest)
#include "StoredGuidsTest.moc"
