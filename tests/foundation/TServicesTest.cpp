/*
 * Tests a registry that finds services by interface identifier. Small interfaces and classes
 * declared here are registered once in initTestCase, and the tests look them up by identifier or
 * by type. The registry lives outside the test object, so registrations stay in place for later
 * tests and their order decides which class serves an interface. One interface is left without a
 * factory and another has a factory that yields nothing, which gives two ways for a lookup to
 * fail.
 */
#include "foundation/TServices.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;

namespace {

class ISvcAlpha
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-00000000000A}";
    virtual ~ISvcAlpha() = default;
    virtual QString Who() const = 0;
};

class ISvcBeta
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-00000000000B}";
    virtual ~ISvcBeta() = default;
    virtual QString Who() const = 0;
};

class ISvcGamma
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-00000000000C}";
    virtual ~ISvcGamma() = default;
    virtual QString Who() const = 0;
};

// Stays unregistered on purpose; registering an implementer would break the tests for a missing
// service.
class ISvcUnserved
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-0000000000FF}";
    virtual ~ISvcUnserved() = default;
};

class ISvcNullService
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-0000000000EE}";
    virtual ~ISvcNullService() = default;
};

class TSvcFirst : public ISvcAlpha
{
public:
    QString Who() const override { return QStringLiteral("first"); }
};

// Implements two interfaces; the second one sits at an offset inside the object.
class TSvcSecond : public ISvcAlpha, public ISvcBeta
{
public:
    TSvcSecond() { ++Created; }
    QString Who() const override { return QStringLiteral("second"); }
    // Counts constructions and is not lowered on destruction, so tests compare against a value
    // taken beforehand.
    static inline int Created = 0;
};

class TSvcBase : public ISvcGamma
{
public:
    QString Who() const override { return QStringLiteral("base"); }
};

// Implements ISvcGamma only through its ancestor.
class TSvcDerived : public TSvcBase
{
public:
    QString Who() const override { return QStringLiteral("derived"); }
};

class TSvcNothing : public ISvcNullService
{};

class ISvcShared
{
public:
    static constexpr std::string_view InterfaceId = "{6A0C1D10-0000-4000-8000-0000000000DD}";
    virtual ~ISvcShared() = default;
};

class TSvcShared : public ISvcShared
{};

} // namespace

class TServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the other tests. TSvcFirst has to be registered before TSvcSecond,
    // because both implement ISvcAlpha and the earlier one is expected to serve it.
    void initTestCase()
    {
        RegisterServiceFactory<TSvcFirst, ISvcAlpha>();
        RegisterServiceFactory<TSvcSecond, ISvcAlpha, ISvcBeta>();
        RegisterServiceFactory<TSvcDerived, ISvcGamma>();
        // The custom creator returns an empty pointer: a factory matches the identifier, but no
        // service results.
        RegisterServiceFactory<TSvcNothing, ISvcNullService>([] { return std::shared_ptr<TSvcNothing>(); });
        // A null factory is put in as well, and every later lookup has to work regardless.
        RegisterServiceFactory(nullptr);
    }

    void FirstRegisteredImplementerServes_data()
    {
        QTest::addColumn<QString>("interfaceId");
        QTest::addColumn<QString>("who");
        QTest::newRow("two implementers: the first wins")
            << QString::fromLatin1(ISvcAlpha::InterfaceId.data(), ISvcAlpha::InterfaceId.size())
            << QStringLiteral("first");
        QTest::newRow("second interface of a class")
            << QString::fromLatin1(ISvcBeta::InterfaceId.data(), ISvcBeta::InterfaceId.size())
            << QStringLiteral("second");
        QTest::newRow("implemented through an ancestor")
            << QString::fromLatin1(ISvcGamma::InterfaceId.data(), ISvcGamma::InterfaceId.size())
            << QStringLiteral("derived");
        // Identifiers match without regard to case: the registered one ends in a capital B, this
        // one is in lower case throughout.
        QTest::newRow("identifier in lower case")
            << QStringLiteral("{6a0c1d10-0000-4000-8000-00000000000b}") << QStringLiteral("second");
    }
    void FirstRegisteredImplementerServes()
    {
        QFETCH(QString, interfaceId);
        QFETCH(QString, who);
        // The view passed on the next line does not own its characters, so the bytes need a named
        // variable that outlives the call.
        const QByteArray id = interfaceId.toLatin1();
        std::shared_ptr<void> service = GetService(std::string_view(id.constData(), id.size()));
        QVERIFY(service);
        // Every served interface here has Who() at the same place; the pointer is the interface's own.
        const QString actual =
            interfaceId.endsWith(QLatin1String("A}"))   ? static_cast<ISvcAlpha *>(service.get())->Who()
            : interfaceId.endsWith(QLatin1String("C}")) ? static_cast<ISvcGamma *>(service.get())->Who()
                                                        : static_cast<ISvcBeta *>(service.get())->Who();
        QCOMPARE(actual, who);
    }

    void TypedLookupPointsAtTheInterface()
    {
        std::shared_ptr<ISvcBeta> beta = GetRequiredService<ISvcBeta>();
        QVERIFY(beta);
        QCOMPARE(beta->Who(), QStringLiteral("second"));
        // Casting back to TSvcSecond works only if the pointer was adjusted to the ISvcBeta part,
        // which is not at the start of the object.
        QVERIFY(dynamic_cast<TSvcSecond *>(beta.get()));
        QCOMPARE(GetService<ISvcGamma>()->Who(), QStringLiteral("derived"));
    }

    void EachCallCreatesANewServiceByDefault()
    {
        const int before = TSvcSecond::Created;
        std::shared_ptr<ISvcBeta> one = GetService<ISvcBeta>();
        std::shared_ptr<ISvcBeta> two = GetService<ISvcBeta>();
        QVERIFY(one.get() != two.get());
        // Measured against the earlier count, since lookups in other tests create instances too.
        QCOMPARE(TSvcSecond::Created, before + 2);
    }

    // Whether a factory matches must be decided without building its service; otherwise passing
    // over TSvcSecond would raise the count.
    void LookupDoesNotCreateServicesOfFactoriesThatDoNotMatch()
    {
        const int before = TSvcSecond::Created;
        QVERIFY(GetService<ISvcAlpha>()); // served by the first factory
        QVERIFY(GetService<ISvcGamma>()); // TSvcSecond's factory is passed over
        QCOMPARE(TSvcSecond::Created, before);
    }

    void SharedCreatorHandsOutOneInstance()
    {
        auto instance = std::make_shared<TSvcShared>();
        // The lambda keeps a shared pointer to the instance, so the registered factory keeps it
        // alive after this test ends.
        RegisterServiceFactory<TSvcShared, ISvcShared>([instance] { return instance; });
        QCOMPARE(GetService<ISvcShared>().get(), static_cast<ISvcShared *>(instance.get()));
        QCOMPARE(GetService<ISvcShared>().get(), GetService<ISvcShared>().get());
    }

    void MissingServiceIsEmptyOrAnError_data()
    {
        QTest::addColumn<bool>("factoryGivesNothing");
        QTest::newRow("no factory implements it") << false;
        QTest::newRow("the factory creates nothing") << true;
    }
    // Both causes look alike to a caller: GetService returns an empty pointer, and
    // GetRequiredService raises the same message with the identifier as it was passed in.
    void MissingServiceIsEmptyOrAnError()
    {
        QFETCH(bool, factoryGivesNothing);
        const std::string_view id = factoryGivesNothing ? ISvcNullService::InterfaceId : ISvcUnserved::InterfaceId;
        QVERIFY(!GetService(id));
        QString message;
        try {
            GetRequiredService(id);
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("Service factory not found for ") +
                              QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())));
        QVERIFY_THROWS_EXCEPTION(ECustomException, GetRequiredService<ISvcUnserved>());
    }

    // Uses a factory directly, without registering it. Asked for an interface it does not
    // implement, it returns an empty pointer instead of raising an error.
    void FactoryNamesItsClass()
    {
        TServiceFactoryFor<TSvcSecond, ISvcAlpha, ISvcBeta> factory;
        QCOMPARE(factory.ClassName(), QStringLiteral("TSvcSecond"));
        QVERIFY(factory.Implements(ISvcBeta::InterfaceId));
        QVERIFY(!factory.Implements(ISvcGamma::InterfaceId));
        QVERIFY(!factory.CreateService(ISvcGamma::InterfaceId));
    }
};

QTEST_GUILESS_MAIN(TServicesTest)
#include "TServicesTest.moc"
