/*
 * Checks a single view model: when its setters notify, that its properties can be reached by name,
 * what its class info says about it, and how it treats the pointer to its view container. The
 * notification tests are driven by tables in which an empty list of names means silence. The class
 * questions are answered from a meta object, so no view model is created for them.
 */
#include "ui/TViewModel.h"

#include "TRecorder.h"

#include <QTest>

using namespace Tallowin;

namespace ViewModelFixtures {

// The class info entry is what marks the class; it has no other difference from its base.
class TMainModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsMainViewModel", "true")
public:
    using TViewModel::TViewModel;
};

class TSplashModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsSplashScreen", "true")
public:
    using TViewModel::TViewModel;
};

/// Inherits the main window's answer.
class TDerivedMainModel : public TMainModel
{
    Q_OBJECT
public:
    using TMainModel::TMainModel;
};

using Tallowin::Test::TRecorder;

} // namespace ViewModelFixtures

using namespace ViewModelFixtures;

class TViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void NotifiesTitleOnlyWhenTextDiffers_data()
    {
        QTest::addColumn<QString>("title");
        // The names expected from the observer, in order; an empty list means that the setter must
        // stay silent.
        QTest::addColumn<QStringList>("names");

        QTest::newRow("same text") << "Query" << QStringList();
        // Titles are compared with regard to case, so going from "Query" to "query" counts as a
        // change.
        QTest::newRow("other letter case") << "query" << QStringList{"Title"};
        QTest::newRow("other text") << "Data" << QStringList{"Title"};
        QTest::newRow("empty") << "" << QStringList{"Title"};
    }
    void NotifiesTitleOnlyWhenTextDiffers()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        TViewModel model;
        // The starting title is set before the observer is attached, so it does not show up among
        // the recorded names.
        model.SetTitle(QStringLiteral("Query"));
        TRecorder recorder;
        model.AddObserver(&recorder, &TRecorder::Changed);
        model.SetTitle(title);
        QCOMPARE(recorder.Names, names);
        QCOMPARE(model.Title(), title);
    }

    void NotifiesSelectedOnlyWhenValueDiffers_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("names");

        // A new view model starts unselected, so assigning false is no change.
        QTest::newRow("unchanged") << false << QStringList();
        QTest::newRow("selected") << true << QStringList{"Selected"};
    }
    void NotifiesSelectedOnlyWhenValueDiffers()
    {
        QFETCH(bool, value);
        QFETCH(QStringList, names);
        TViewModel model;
        TRecorder recorder;
        model.AddObserver(&recorder, &TRecorder::Changed);
        model.SetSelected(value);
        QCOMPARE(recorder.Names, names);
        QCOMPARE(model.Selected(), value);
    }

    void PublishesTitleAndSelectedByName()
    {
        TViewModel model;
        // For a name that is not a declared property, setProperty would store a dynamic property
        // and return false, so the check fails if the property is renamed.
        QVERIFY(model.setProperty("Title", QStringLiteral("Tab")));
        QVERIFY(model.setProperty("Selected", true));
        QCOMPARE(model.Title(), QStringLiteral("Tab"));
        QVERIFY(model.Selected());
    }

    void AnswersClassQuestionsFromTheClass_data()
    {
        // The column carries a pointer, since a QMetaObject is static data of its class and
        // outlives the test.
        QTest::addColumn<const QMetaObject *>("viewModelClass");
        QTest::addColumn<bool>("splash");
        QTest::addColumn<bool>("main");

        QTest::newRow("base") << &TViewModel::staticMetaObject << false << false;
        QTest::newRow("main window") << &TMainModel::staticMetaObject << false << true;
        QTest::newRow("splash window") << &TSplashModel::staticMetaObject << true << false;
        // Qt searches the base classes for class info as well, so the descendant counts as a main
        // window without repeating the entry.
        QTest::newRow("descendant of the main window's") << &TDerivedMainModel::staticMetaObject << false << true;
    }
    void AnswersClassQuestionsFromTheClass()
    {
        QFETCH(const QMetaObject *, viewModelClass);
        QFETCH(bool, splash);
        QFETCH(bool, main);
        QCOMPARE(TViewModel::IsSplashScreen(*viewModelClass), splash);
        QCOMPARE(TViewModel::IsMainViewModel(*viewModelClass), main);
    }

    void ForgetsViewContainerWhenItIsDestroyed()
    {
        TViewModel model;
        {
            // The container lives in an inner scope, so it is destroyed while the model still
            // exists.
            QObject container;
            model.SetViewContainer(&container);
            QCOMPARE(model.ViewContainer(), &container);
        }
        // The model must have reset its pointer by itself; otherwise it would still hold the
        // address of the destroyed container.
        QCOMPARE(model.ViewContainer(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TViewModelTest)
#include "TViewModelTest.moc"
