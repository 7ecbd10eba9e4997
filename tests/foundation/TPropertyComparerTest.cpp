/*
 * Checks how QObject properties are compared through TPropertyComparer, both by a comparer
 * registered for QPoint and by the base rules that serve types without one. The registration
 * happens once in initTestCase and stays in effect for the whole run, so the later tests count on
 * it. Lookups go through GetComparer with a QMetaType, where an invalid one asks for the base
 * comparer. Whole objects are compared with ObjectsEqual and ListDifferentProperties, single
 * properties with SameProperty.
 */
#include "foundation/TPropertyComparer.h"

#include "TObjectModelFixtures.h"
#include "foundation/TRtti.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Positions count as the same when they lie in the same column.
class TColumnComparer : public TPropertyComparer
{
public:
    // The type returned here is the key: GetComparer finds this comparer when asked for QPoint.
    QMetaType GetTypeInfo() const override { return QMetaType::fromType<QPoint>(); }
    bool SameProperty(const QObject &source, const QObject &target, const QString &propertyName) const override
    {
        // Held in a local so that constData() stays valid through both property() calls below.
        const QByteArray name = propertyName.toLatin1();
        // A missing property gives an invalid QVariant, which converts to QPoint(0, 0), so two
        // missing ones would count as the same column.
        return source.property(name.constData()).toPoint().x() == target.property(name.constData()).toPoint().x();
    }
};

} // namespace

class TPropertyComparerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TPropertyComparer::RegisterComparer(std::make_shared<TColumnComparer>()); }

    void RegisteredComparerDecidesForItsType_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QStringList>("differences");
        // x is 1 on both sides, so the differing y (2 against 3) must not show up; an exact QPoint
        // comparison would fail this row.
        QTest::newRow("same column, other row") << QPoint(1, 2) << QPoint(1, 3) << QStringList();
        QTest::newRow("other column") << QPoint(1, 2) << QPoint(2, 2) << QStringList{QStringLiteral("Position")};
    }
    void RegisteredComparerDecidesForItsType()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QStringList, differences);
        TFixtureUnsupported x;
        TFixtureUnsupported y;
        x.SetPosition(a);
        y.SetPosition(b);
        QCOMPARE(ObjectsEqual(&x, &y), differences.isEmpty());
        QStringList names;
        ListDifferentProperties(&x, &y, names);
        QCOMPARE(names, differences);
    }

    void RefusesASecondComparerForOneType()
    {
        // initTestCase has already registered this type, so a second instance must be refused; the
        // lookup afterwards shows that QPoint is still served by a TColumnComparer.
        QCOMPARE(ExceptionChain([] { TPropertyComparer::RegisterComparer(std::make_shared<TColumnComparer>()); }),
                 QStringList{QStringLiteral("Property comparer already registered")});
        QVERIFY(dynamic_cast<const TColumnComparer *>(&TPropertyComparer::GetComparer(QMetaType::fromType<QPoint>())));
    }

    void UnregisteredTypesGetTheBaseComparer()
    {
        const TPropertyComparer &comparer = TPropertyComparer::GetComparer(QMetaType::fromType<QString>());
        // An invalid type marks the base comparer, which belongs to no particular type.
        QVERIFY(!comparer.GetTypeInfo().isValid());
        QVERIFY(dynamic_cast<const TColumnComparer *>(&comparer) == nullptr);
    }

    void BaseComparerRules_data()
    {
        QTest::addColumn<QString>("propertyName");
        QTest::addColumn<bool>("same");
        QTest::newRow("read-only property counts as equal") << QStringLiteral("Computed") << true;
        QTest::newRow("unknown property counts as equal") << QStringLiteral("Missing") << true;
        QTest::newRow("different strings") << QStringLiteral("Name") << false;
        QTest::newRow("equal integers") << QStringLiteral("Size") << true;
        // Joined with line breaks, the lists {"x", "y"} and {"x\ny"} give the same text, so
        // comparing them as text would miss that one has two entries and the other has one.
        QTest::newRow("string lists with the same joined text but other lines") << QStringLiteral("Tags") << false;
    }
    void BaseComparerRules()
    {
        QFETCH(QString, propertyName);
        QFETCH(bool, same);
        TFixtureItem a;
        TFixtureItem b;
        a.SetName(QStringLiteral("a"));
        b.SetName(QStringLiteral("b"));
        a.Computed();
        a.SetTags({QStringLiteral("x"), QStringLiteral("y")});
        b.SetTags({QStringLiteral("x\ny")});
        const TPropertyComparer &comparer = TPropertyComparer::GetComparer(QMetaType());
        QCOMPARE(comparer.SameProperty(a, b, propertyName), same);
    }

    void ObjectPropertiesCompareTheReferencedObjects_data()
    {
        QTest::addColumn<QString>("targetName");
        QTest::addColumn<bool>("same");
        QTest::newRow("distinct but equal targets") << QStringLiteral("t") << true;
        QTest::newRow("targets that differ") << QStringLiteral("u") << false;
    }
    void ObjectPropertiesCompareTheReferencedObjects()
    {
        QFETCH(QString, targetName);
        QFETCH(bool, same);
        // Declared before the links so that the targets are destroyed after the links that point
        // to them.
        TFixtureItem t1;
        TFixtureItem t2;
        t1.SetName(QStringLiteral("t"));
        // The targets are separate objects in both rows: with "t" their contents agree, with "u"
        // the names differ. Comparing pointers would fail the first row.
        t2.SetName(targetName);
        TFixtureLink a;
        TFixtureLink b;
        a.SetTarget(&t1);
        b.SetTarget(&t2);
        QCOMPARE(TPropertyComparer::GetComparer(QMetaType()).SameProperty(a, b, QStringLiteral("Target")), same);
    }

    void UnsupportedTypeWithoutComparerRaises()
    {
        TFixtureUnsupported a;
        TFixtureUnsupported b;
        // The registered comparer serves Position; the base rules alone do not.
        const TPropertyComparer &base = TPropertyComparer::GetComparer(QMetaType());
        QCOMPARE(ExceptionChain([&] { base.SameProperty(a, b, QStringLiteral("Position")); }),
                 QStringList{QStringLiteral("Unsupported property type")});
    }
};

QTEST_GUILESS_MAIN(TPropertyComparerTest)
#include "TPropertyComparerTest.moc"
