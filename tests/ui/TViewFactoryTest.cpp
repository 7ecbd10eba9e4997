#include "ui/TViewFactory.h"

#include "foundation/ECustomException.h"

#include <QObject>
#include <QTest>

using namespace Tallowin;

namespace Tallowin::Test {

class TFirstViewModel : public QObject
{
    Q_OBJECT
};

class TSecondViewModel : public QObject
{
    Q_OBJECT
};

class TDerivedViewModel : public TFirstViewModel
{
    Q_OBJECT
};

} // namespace Tallowin::Test

namespace {

using namespace Tallowin::Test;

template <class TViewModelClass> class TFixtureViewFactory : public TViewFactory
{
public:
    const QMetaObject &ViewModelClass() const override { return TViewModelClass::staticMetaObject; }
};

} // namespace

class TViewFactoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RegistersOneFactoryPerViewModelClass()
    {
        QVERIFY(!TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject));
        auto first = std::make_unique<TFixtureViewFactory<TFirstViewModel>>();
        const TViewFactory *firstFactory = first.get();
        TViewFactory::RegisterViewFactoryClass(std::move(first));
        TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TSecondViewModel>>();
        TViewFactory::RegisterViewFactoryClass(nullptr);

        QCOMPARE(TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject), firstFactory);
        QCOMPARE(&TViewFactory::FindViewFactory(TSecondViewModel::staticMetaObject)->ViewModelClass(),
                 &TSecondViewModel::staticMetaObject);
        // A descendant view model has a class of its own: it needs a factory of its own.
        QVERIFY(!TViewFactory::FindViewFactory(TDerivedViewModel::staticMetaObject));
    }

    void RefusesASecondFactoryForTheSameViewModelClass()
    {
        const TViewFactory *registered = TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject);
        QVERIFY(registered);
        QString message;
        try {
            TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TFirstViewModel>>();
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("View factory already registered for TFirstViewModel"));
        QCOMPARE(TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject), registered);
    }
};

QTEST_GUILESS_MAIN(TViewFactoryTest)
#include "TViewFactoryTest.moc"
