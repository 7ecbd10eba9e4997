/*
 * Checks the registry that finds a view factory by view model class, and the creation and binding
 * of views through it. The registered factories and the main view model are static state that
 * outlives a single test, and Qt Test runs the slots in the order they are declared. Later tests
 * build on earlier registrations, so reordering the slots or running one alone can change the
 * result. The fixture factories log their bind calls to one shared list, which the third test
 * compares in order.
 */
#include "ui/TViewFactory.h"

#include "foundation/ECustomException.h"
#include "ui/TViewModel.h"

#include <QObject>
#include <QTest>

using namespace Tallowin;

namespace Tallowin::Test {

// A plain QObject is enough here, because these classes serve only for registration and lookup by
// meta object and no view is created for them.
class TFirstViewModel : public QObject
{
    Q_OBJECT
};

class TSecondViewModel : public QObject
{
    Q_OBJECT
};

// Has its own meta object although it adds no members, which is what sets it apart from its base
// in a lookup.
class TDerivedViewModel : public TFirstViewModel
{
    Q_OBJECT
};

class TTabViewModel : public TViewModel
{
    Q_OBJECT
};

class TMainViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsMainViewModel", "true")
};

// A second class with the same mark, to show that a later main view model does not replace the
// first.
class TOtherMainViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsMainViewModel", "true")
};

class TDerivedTabViewModel : public TTabViewModel
{
    Q_OBJECT
};

} // namespace Tallowin::Test

namespace {

using namespace Tallowin::Test;

/// The calls every factory saw: "view model class:main view model class or none".
QStringList &Binds()
{
    // The bind method is const, so the log is kept outside the factories. It is shared by the
    // instances of the template and must be cleared before a test compares it.
    static QStringList binds;
    return binds;
}

template <class TViewModelClass> class TFixtureViewFactory : public TViewFactory
{
public:
    const QMetaObject &ViewModelClass() const override { return TViewModelClass::staticMetaObject; }
    QObject *CreateViewContainer(TViewModel *viewModel) const override
    {
        // The view model becomes the parent, so the container is deleted together with it and the
        // tests need no cleanup.
        auto *container = new QObject(viewModel);
        container->setObjectName(QStringLiteral("container"));
        return container;
    }
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override
    {
        // className() includes the namespaces, so the last part after a colon is taken:
        // "Tallowin::Test::TTabViewModel" becomes "TTabViewModel". A null main view model is
        // logged as "none".
        Binds() << QStringLiteral("%1:%2:%3")
                       .arg(QString::fromLatin1(viewModel->metaObject()->className()).section(':', -1),
                            mainViewModel
                                ? QString::fromLatin1(mainViewModel->metaObject()->className()).section(':', -1)
                                : QStringLiteral("none"),
                            view->objectName());
    }
};

} // namespace

class TViewFactoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RegistersOneFactoryPerViewModelClass()
    {
        // Expects that nothing is registered for this class yet, so this must stay ahead of the
        // tests that register or look up TFirstViewModel.
        QVERIFY(!TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject));
        auto first = std::make_unique<TFixtureViewFactory<TFirstViewModel>>();
        // The address is taken before the move, since the unique_ptr is null afterwards.
        const TViewFactory *firstFactory = first.get();
        TViewFactory::RegisterViewFactoryClass(std::move(first));
        TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TSecondViewModel>>();
        // Registering null must neither throw nor disturb the two factories registered above.
        TViewFactory::RegisterViewFactoryClass(nullptr);

        QCOMPARE(TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject), firstFactory);
        QCOMPARE(&TViewFactory::FindViewFactory(TSecondViewModel::staticMetaObject)->ViewModelClass(),
                 &TSecondViewModel::staticMetaObject);
        // A descendant view model has a class of its own: it needs a factory of its own.
        QVERIFY(!TViewFactory::FindViewFactory(TDerivedViewModel::staticMetaObject));
    }

    void RefusesASecondFactoryForTheSameViewModelClass()
    {
        // Relies on the factory that the previous test left in the registry.
        const TViewFactory *registered = TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject);
        QVERIFY(registered);
        QString message;
        try {
            TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TFirstViewModel>>();
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        // If nothing was thrown, the message is still empty and this comparison fails. The text
        // names the class without its namespaces.
        QCOMPARE(message, QStringLiteral("View factory already registered for TFirstViewModel"));
        QCOMPARE(TViewFactory::FindViewFactory(TFirstViewModel::staticMetaObject), registered);
    }

    void PassesTheMainViewModelToEveryLaterBind()
    {
        TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TTabViewModel>>();
        TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TMainViewModel>>();
        TViewFactory::RegisterViewFactoryClass<TFixtureViewFactory<TOtherMainViewModel>>();
        // The order in which these get their views is what is tested: one before there is a main
        // view model, then two marked as main, then one more.
        TTabViewModel early;
        TMainViewModel mainViewModel;
        TOtherMainViewModel secondMain;
        TTabViewModel late;
        QObject tabSheet;
        tabSheet.setObjectName(QStringLiteral("sheet"));
        Binds().clear();

        QObject *earlyView = TViewFactory::CreateView(&early);
        QCOMPARE(early.ViewContainer(), earlyView);
        QCOMPARE(TViewFactory::MainViewModel(), nullptr);
        TViewFactory::CreateView(&mainViewModel);
        // Also marked as main, but the first one stays in place, so this bind still receives
        // TMainViewModel.
        TViewFactory::CreateView(&secondMain);
        // InitializeView takes a view that already exists, so no container is made and the log
        // shows "sheet" instead of "container".
        TViewFactory::InitializeView(&late, &tabSheet);
        QCOMPARE(late.ViewContainer(), &tabSheet);
        QCOMPARE(TViewFactory::MainViewModel(), &mainViewModel);
        // The second entry shows that the main view model is already recorded when its own view is
        // bound, so it receives itself.
        QCOMPARE(Binds(), (QStringList{QStringLiteral("TTabViewModel:none:container"),
                                       QStringLiteral("TMainViewModel:TMainViewModel:container"),
                                       QStringLiteral("TOtherMainViewModel:TMainViewModel:container"),
                                       QStringLiteral("TTabViewModel:TMainViewModel:sheet")}));
    }

    void RefusesASubclassOfARegisteredViewModelClass()
    {
        TDerivedTabViewModel derived;
        QObject sheet;
        QString message;
        try {
            // The base class got its factory in the previous test, yet the lookup goes by the
            // exact class and fails for the descendant.
            TViewFactory::InitializeView(&derived, &sheet);
        } catch (const ECustomException &e) {
            message = e.Message();
        }
        QCOMPARE(message, QStringLiteral("View factory class not found for TDerivedTabViewModel"));
        // The view container is set before the factory is looked up, so it remains set after the
        // exception.
        QCOMPARE(derived.ViewContainer(), &sheet);
        QVERIFY_THROWS_EXCEPTION(ECustomException, TViewFactory::CreateView(&derived));
    }
};

QTEST_GUILESS_MAIN(TViewFactoryTest)
#include "TViewFactoryTest.moc"
