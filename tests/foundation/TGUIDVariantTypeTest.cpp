/*
 * Checks that a GUID held in a QVariant can be read, cast, compared and laid out as bytes, and
 * that unsuitable input raises the matching error. The methods ending in _data supply rows, and Qt
 * Test runs the method of the same name once per row. Many rows derive from one sample GUID, so
 * text, bytes and variants can be checked against each other. Errors are matched by exact message:
 * EConvertError for reading, EVariantError for casting and comparing.
 */
#include "foundation/TGUIDVariantType.h"

#include <QTest>

using namespace Tallowin;

namespace {

const QString SampleText = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

} // namespace

class TGUIDVariantTypeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ReadsAGuidFromAVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("guid");
        QTest::newRow("GUID variant") << TGUIDVariantType::Create(QUuid::fromString(SampleText)) << SampleText;
        QTest::newRow("braced text") << QVariant(SampleText) << SampleText;
        // ToText writes upper-case digits whatever the source looked like, so this row still
        // expects the upper-case sample.
        QTest::newRow("lower-case braced text") << QVariant(SampleText.toLower()) << SampleText;
        // All zeros is a legal value, not a failed parse: it has to come back as text instead of
        // raising an error.
        QTest::newRow("nil GUID text") << QVariant(QStringLiteral("{00000000-0000-0000-0000-000000000000}"))
                                       << QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        QTest::newRow("byte text") << QVariant(SampleText.toLatin1()) << SampleText;
    }
    void ReadsAGuidFromAVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, guid);
        QCOMPARE(TGUIDVariantType::ToText(TGUIDVariantType::ToGuid(value)), guid);
    }

    void RefusesTextThatIsNotABracedGuid_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // mid(1, 36) drops the first and last of the 38 characters, which leaves correct digits
        // and hyphens without braces. The message quotes the text as it was given.
        QTest::newRow("without braces") << QVariant(SampleText.mid(1, 36))
                                        << "'6F9619FF-8B86-D011-B42D-00C04FC964FF' is not a valid GUID value";
        QTest::newRow("not hex") << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FG}"))
                                 << "'{6F9619FF-8B86-D011-B42D-00C04FC964FG}' is not a valid GUID value";
        // The message quotes the value's text form, so the integer 42 appears as '42' and the
        // empty string below as a bare pair of quotes.
        QTest::newRow("integer") << QVariant(42) << "'42' is not a valid GUID value";
        QTest::newRow("empty") << QVariant(QString()) << "'' is not a valid GUID value";
    }
    void RefusesTextThatIsNotABracedGuid()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        try {
            TGUIDVariantType::ToGuid(value);
            // Reached only when ToGuid returns normally, so a value that is wrongly accepted fails
            // here instead of passing unnoticed.
            QFAIL("no error raised");
        } catch (const EConvertError &ex) {
            QCOMPARE(ex.Message(), message);
        }
    }

    void CastsAGuidVariant_data()
    {
        QTest::addColumn<QMetaType>("target");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("to text") << QMetaType::fromType<QString>() << QVariant(SampleText);
        QTest::newRow("to bytes") << QMetaType::fromType<QByteArray>() << QVariant(SampleText.toLatin1());
        QTest::newRow("to GUID") << QMetaType::fromType<QUuid>()
                                 << TGUIDVariantType::Create(QUuid::fromString(SampleText));
    }
    void CastsAGuidVariant()
    {
        QFETCH(QMetaType, target);
        QFETCH(QVariant, expected);
        const QVariant result = TGUIDVariantType::Cast(TGUIDVariantType::Create(QUuid::fromString(SampleText)), target);
        // Checking the type first makes a result of the wrong type show up as such before the
        // values are compared.
        QCOMPARE(result.metaType(), target);
        QCOMPARE(result, expected);
    }

    // A GUID variant does convert to text, but text that starts with a brace is no integer, so the
    // cast has to raise an error and not return 0.
    void RefusesACastTheTextCannotMake()
    {
        try {
            TGUIDVariantType::Cast(TGUIDVariantType::Create(QUuid::fromString(SampleText)), QMetaType::fromType<int>());
            QFAIL("no error raised");
        } catch (const EVariantError &ex) {
            QCOMPARE(ex.Message(), QStringLiteral("Invalid variant type conversion"));
        }
    }

    // The order is exactly -1, 0 or 1, not just a sign. In the first-group row 01000000 is stored
    // as 00 00 00 01 and 00000002 as 02 00 00 00, so 00 against 02 gives -1, although text order
    // would put the left one higher.
    void ComparesByTheBytesInMemoryOrder_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << SampleText << SampleText << 0;
        // The first group is little-endian: its last text byte is stored first.
        QTest::newRow("first group low byte decides") << "{01000000-0000-0000-0000-000000000000}"
                                                      << "{00000002-0000-0000-0000-000000000000}" << -1;
        // The stored bytes are 00 01 against 01 00, so again the result is the opposite of text
        // order.
        QTest::newRow("second group low byte decides") << "{00000000-0100-0000-0000-000000000000}"
                                                       << "{00000000-0001-0000-0000-000000000000}" << -1;
        // FF counts as 255 and beats 1; read as a signed byte it would be -1 and the result would
        // flip.
        QTest::newRow("last bytes are unsigned") << "{00000000-0000-0000-0000-0000000000FF}"
                                                 << "{00000000-0000-0000-0000-000000000001}" << 1;
    }
    void ComparesByTheBytesInMemoryOrder()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        QCOMPARE(TGUIDVariantType::Compare(TGUIDVariantType::Create(QUuid::fromString(left)),
                                           TGUIDVariantType::Create(QUuid::fromString(right))),
                 order);
    }

    void RefusesToCompareWithAnotherKind_data()
    {
        QTest::addColumn<QVariant>("other");
        QTest::newRow("integer") << QVariant(1);
        // ToGuid accepts this same text, but Compare does not convert its operands: both have to
        // hold a GUID already.
        QTest::newRow("GUID text") << QVariant(SampleText);
        QTest::newRow("empty") << QVariant();
    }
    void RefusesToCompareWithAnotherKind()
    {
        QFETCH(QVariant, other);
        const QVariant guid = TGUIDVariantType::Create(QUuid::fromString(SampleText));
        // Both operand orders are tried, so the error may not depend on which side holds the GUID.
        for (const auto &[left, right] : {std::pair{guid, other}, std::pair{other, guid}}) {
            try {
                TGUIDVariantType::Compare(left, right);
                QFAIL("no error raised");
            } catch (const EVariantError &ex) {
                QCOMPARE(ex.Message(), QStringLiteral("Invalid variant operation"));
            }
        }
    }

    void StoresTheFirstThreeGroupsLittleEndian()
    {
        // 6F9619FF becomes FF19966F, 8B86 becomes 868B and D011 becomes 11D0, while the last eight
        // bytes keep their text order. toHex gives lower-case digits, hence toUpper.
        QCOMPARE(TGUIDVariantType::ToBytes(QUuid::fromString(SampleText)).toHex().toUpper(),
                 QByteArray("FF19966F868B11D0B42D00C04FC964FF"));
    }
};

QTEST_GUILESS_MAIN(TGUIDVariantTypeTest)
#include "TGUIDVariantTypeTest.moc"
