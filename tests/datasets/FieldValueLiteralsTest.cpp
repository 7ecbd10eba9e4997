// Field values as SQL literals and the values of key-field lists.
#include "datasets/FieldValueLiterals.h"

#include "datasets/TDLMemDataSet.h"

#include <QTest>

using namespace Tallowin;

class FieldValueLiteralsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Text, date and guid literals are quoted, while numbers and booleans are bare.
    void RendersLiterals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        using FT = TFieldType;
        QTest::newRow("null") << int(FT::ftLargeint) << QVariant() << "null";
        QTest::newRow("text with a quote") << int(FT::ftWideString) << QVariant("it's") << "'it''s'";
        QTest::newRow("8-bit text") << int(FT::ftString) << QVariant("a") << "'a'";
        QTest::newRow("empty text") << int(FT::ftWideString) << QVariant("") << "''";
        QTest::newRow("integer") << int(FT::ftLargeint) << QVariant(qint64(-42)) << "-42";
        QTest::newRow("boolean") << int(FT::ftBoolean) << QVariant(true) << "1";
        // Seventeen significant digits are enough for any double to read back as exactly the same
        // value; a plain 0.1 would hide the rounding.
        QTest::newRow("float") << int(FT::ftFloat) << QVariant(0.1) << "0.10000000000000001";
        // The ".0" keeps the literal a real in SQL, where a bare 3 would be an integer.
        QTest::newRow("whole float") << int(FT::ftFloat) << QVariant(3.0) << "3.0";
        QTest::newRow("date") << int(FT::ftDate) << QVariant("2024-02-29") << "'2024-02-29'";
        QTest::newRow("time") << int(FT::ftTime) << QVariant("13:05:09.007") << "'13:05:09.007'";
        QTest::newRow("date-time with a blank")
            << int(FT::ftDateTime) << QVariant("2024-02-29T13:05:09.007") << "'2024-02-29 13:05:09.007'";
        QTest::newRow("blob") << int(FT::ftBlob) << QVariant(QByteArray("\x0a\xff", 2)) << "x'0AFF'";
        // An empty but non-null array, so the literal is x'' and not null.
        QTest::newRow("empty blob") << int(FT::ftBlob) << QVariant(QByteArray("")) << "x''";
        QTest::newRow("guid") << int(FT::ftGuid) << QVariant("{00112233-4455-6677-8899-AABBCCDDEEFF}")
                              << "'{00112233-4455-6677-8899-AABBCCDDEEFF}'";
    }

    void RendersLiterals()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        TDLMemDataSet dataSet;
        TField *field = dataSet.AddField(QStringLiteral("F"), static_cast<TFieldType>(type), 10);
        dataSet.Open();
        dataSet.Append();
        // Byte arrays are assigned as bytes, keeping values such as 0xFF away from any text
        // conversion.
        if (value.typeId() == QMetaType::QByteArray)
            field->SetAsBytes(value.toByteArray());
        else
            field->SetAsVariant(value);
        dataSet.Post();
        QString text;
        QVERIFY(FieldValueToSQLLiteral(field, text));
        QCOMPARE(text, literal);
    }

    void ReadsKeyFieldValuesInOrder()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
        // The name contains the semicolon that separates names in a key-field list, so it can only
        // be listed quoted.
        dataSet.AddField(QStringLiteral("B;C"), TFieldType::ftWideString, 5);
        dataSet.Open();
        dataSet.AppendRecord({qint64(1), QStringLiteral("x")});
        // Values follow the order of the list, not of the fields: "B;C" comes first. The blank
        // after the separator is skipped.
        QCOMPARE(GetFieldValues(dataSet, QStringLiteral("\"B;C\"; A")), (QVariantList{QStringLiteral("x"), qint64(1)}));
        // Square brackets protect the semicolon just as double quotes do.
        QCOMPARE(GetFieldValues(dataSet, QStringLiteral("[B;C]")), (QVariantList{QStringLiteral("x")}));
        // An unknown name raises instead of yielding a null value.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetFieldValues(dataSet, QStringLiteral("Z")));
    }
};

QTEST_GUILESS_MAIN(FieldValueLiteralsTest)
#include "FieldValueLiteralsTest.moc"
