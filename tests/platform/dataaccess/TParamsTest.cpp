// Statement parameters: names, types taken from values, lookup and copying by name.
#include "platform/dataaccess/TParams.h"

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QTest>

using namespace Tallowin;

class TParamsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row for each kind of value, with the field type a parameter without a type takes from
    // it.
    void TakesTheTypeFromTheFirstValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        using FT = TFieldType;
        QTest::newRow("text") << QVariant("a") << int(FT::ftWideString);
        QTest::newRow("int") << QVariant(1) << int(FT::ftInteger);
        QTest::newRow("int64") << QVariant(qint64(1)) << int(FT::ftLargeint);
        QTest::newRow("double") << QVariant(1.5) << int(FT::ftFloat);
        QTest::newRow("bytes") << QVariant(QByteArray("x")) << int(FT::ftBlob);
        QTest::newRow("bool") << QVariant(true) << int(FT::ftBoolean);
        QTest::newRow("null stays unknown") << QVariant() << int(FT::ftUnknown);
    }

    void TakesTheTypeFromTheFirstValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        TParam param(QStringLiteral(":p"));
        param.SetValue(value);
        QCOMPARE(int(param.DataType()), type);
        // Setting a value binds the parameter even when that value is null, as in the last row.
        QVERIFY(param.Bound());
        param.SetValue(QStringLiteral("later"));
        // The first type found is kept, so a later text does not turn an integer parameter into a
        // text one. Only after a null is the type still open, and the text then decides it.
        QCOMPARE(int(param.DataType()), type == int(TFieldType::ftUnknown) ? int(TFieldType::ftWideString) : type);
    }

    void FindsParametersIgnoringCase()
    {
        TParams params;
        params.Add(QStringLiteral(":Id"), 5);
        // Gives a type but no value, so this parameter shows up as an invalid QVariant in Values
        // below.
        params.CreateParam(TFieldType::ftWideString, QStringLiteral("@name"));
        // A parameter may have no name; it still counts and keeps its place in the order.
        params.Add(QString(), 7);
        QCOMPARE(params.Count(), 3);
        QCOMPARE(params.ParamByName(QStringLiteral(":ID")).Value(), QVariant(5));
        QVERIFY(params.FindParam(QStringLiteral("@NAME")) != nullptr);
        QVERIFY(params.FindParam(QStringLiteral(":x")) == nullptr);
        // FindParam answers an unknown name with null, while ParamByName throws and names the
        // parameter.
        try {
            params.ParamByName(QStringLiteral(":x"));
            QFAIL("no error");
        } catch (const EDatabaseError &error) {
            QCOMPARE(error.Message(), QStringLiteral("Parameter ':x' not found"));
        }
        QCOMPARE(params.Values(), (QVariantList{5, QVariant(), 7}));
    }

    void CopiesAndAssignsValuesByName()
    {
        TParams source;
        source.Add(QStringLiteral(":a"), 1);
        source.Add(QStringLiteral(":b"), QStringLiteral("two"));
        TParams copy(source);
        // The copy has parameters of its own, so changing one does not reach the source.
        copy[0].SetValue(9);
        QCOMPARE(source[0].Value(), QVariant(1));
        TParams target;
        target.CreateParam(TFieldType::ftLargeint, QStringLiteral(":B"));
        target.CreateParam(TFieldType::ftLargeint, QStringLiteral(":c"));
        // Values go by name and regardless of case, not by position: ":B" is first in the target
        // but takes the value of ":b", second in the source. ":a" has no counterpart and is passed
        // over; ":c" finds no value and stays unbound.
        target.AssignValues(source);
        QCOMPARE(target[0].Value(), QVariant(QStringLiteral("two")));
        QVERIFY(target[1].IsNull());
        QVERIFY(!target[1].Bound());
    }
};

QTEST_GUILESS_MAIN(TParamsTest)
#include "TParamsTest.moc"
