/*
 * Checks how a view model is turned into a form: a factory registered for its class is looked up
 * by TViewFactory::CreateView, a form is made, and the factory's bind method fills it and connects
 * properties. Small view models marked with class info stand for a splash screen and a main
 * window, and an about box has real two-way bindings. The factories must be registered before the
 * first CreateView call, which initTestCase does once for the whole run. Further tests build
 * TViewForm directly to check its default size, its borderless mode and its deletion after
 * Execute.
 */
#include "ui/views/TViewFactoryVcl.h"

#include "support/views/TFakeViewServices.h"
#include "ui/TPropertyBinding.h"
#include "ui/TViewModel.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TViewForm.h"
#include "ui/views/TViewPanel.h"

#include <QSizeGrip>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace Tallowin::Test {

// The class info entry is the sole difference from a plain view model; it is what keeps this
// view's form from becoming the application's main form.
class TSplashViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsSplashScreen", "true")
};

class TMainWindowViewModel : public TViewModel
{
    Q_OBJECT
    Q_CLASSINFO("IsMainViewModel", "true")
};

/// A small dialog's view model: a title and one option.
class TAboutViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(bool ShowAtStart READ ShowAtStart WRITE SetShowAtStart)
public:
    bool ShowAtStart() const { return FShowAtStart; }
    void SetShowAtStart(bool value)
    {
        // An equal value returns without a notification. With bindings in both directions this
        // ends the round trip: the check box sets the property, the notification sets the check
        // box, and nothing further is announced.
        if (FShowAtStart != value) {
            FShowAtStart = value;
            NotifyPropertyChanged(QStringLiteral("ShowAtStart"));
        }
    }

private:
    bool FShowAtStart = false;
};

} // namespace Tallowin::Test

namespace {

// Binds nothing, so what a test sees on such a form comes from the base factory alone. It serves
// several view models because the class is passed in.
class TEmptyFactory : public TViewFactoryVcl
{
public:
    explicit TEmptyFactory(const QMetaObject &viewModelClass) : FClass(viewModelClass) {}
    const QMetaObject &ViewModelClass() const override { return FClass; }
    void BindViewModelToView(TViewModel *, TViewModel *, QObject *) const override {}

private:
    // Held by reference, so the meta object must outlive the factory; the static meta objects
    // passed in initTestCase do.
    const QMetaObject &FClass;
};

/// The factory of the about box, as a product factory binds.
class TAboutViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TAboutViewModel::staticMetaObject; }
    void BindViewModelToView(TViewModel *viewModel, TViewModel *, QObject *view) const override
    {
        auto *form = qobject_cast<TViewForm *>(view);
        PropertyBinder().Add(viewModel, QStringLiteral("Title"), form, QStringLiteral("Caption"));
        auto *panel = new TViewPanel(form);
        panel->setObjectName(QStringLiteral("AboutView"));
        auto *label = new TQeltLabel(panel);
        label->SetCaption(QStringLiteral("Tallowin"));
        auto *check = new TQeltCheckBox(panel);
        check->setObjectName(QStringLiteral("ShowAtStartCheck"));
        check->SetCaption(QStringLiteral("&Show at start"));
        // Two one-way bindings make a two-way one. The direction from the widget names the event
        // that triggers it, here OnSelectedChange and for the check box OnClick; the direction
        // from the view model names none and follows its property notifications.
        PropertyBinder().Add(panel, QStringLiteral("Selected"), viewModel, QStringLiteral("Selected"),
                             QStringLiteral("OnSelectedChange"));
        PropertyBinder().Add(viewModel, QStringLiteral("Selected"), panel, QStringLiteral("Selected"));
        PropertyBinder().Add(check, QStringLiteral("Checked"), viewModel, QStringLiteral("ShowAtStart"),
                             QStringLiteral("OnClick"));
        PropertyBinder().Add(viewModel, QStringLiteral("ShowAtStart"), check, QStringLiteral("Checked"));
    }
};

} // namespace

class TViewFactoryVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        // TEmptyFactory needs a constructor argument, so a finished instance is handed over;
        // TAboutViewFactory needs none and can be registered by type.
        TViewFactory::RegisterViewFactoryClass(std::make_unique<TEmptyFactory>(TSplashViewModel::staticMetaObject));
        TViewFactory::RegisterViewFactoryClass(std::make_unique<TEmptyFactory>(TMainWindowViewModel::staticMetaObject));
        TViewFactory::RegisterViewFactoryClass<TAboutViewFactory>();
    }

    // The order of the three views is the point of the test: the splash comes first and is passed
    // over, the main window takes the role, and the about box, opened while the main form exists,
    // does not replace it.
    void MakesTheFirstFormThatIsNotTheSplashTheMainForm()
    {
        TSplashViewModel splash;
        std::unique_ptr<QObject> splashForm(TViewFactory::CreateView(&splash));
        QCOMPARE(ApplicationMainForm(), nullptr);

        TMainWindowViewModel mainViewModel;
        auto *mainForm = qobject_cast<TViewForm *>(TViewFactory::CreateView(&mainViewModel));
        QCOMPARE(ApplicationMainForm(), mainForm);
        QCOMPARE(mainForm->objectName(), QStringLiteral("TMainWindowViewModel"));
        // The main form stores its placement without being told to, under the view model's class
        // name as the key.
        QVERIFY(mainForm->PersistPlacement());
        QCOMPARE(mainForm->EffectivePlacementKey(), QStringLiteral("TMainWindowViewModel"));

        TAboutViewModel about;
        std::unique_ptr<QObject> aboutForm(TViewFactory::CreateView(&about));
        QCOMPARE(ApplicationMainForm(), mainForm);
        const Qt::WindowFlags flags = qobject_cast<TViewForm *>(aboutForm.get())->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        // This form has no smart pointer, so it is deleted by hand, while its view model is still
        // alive. The other two forms are declared after their view models and therefore also go
        // first.
        delete mainForm;
    }

    void BindsARealViewToARealViewModel()
    {
        TAboutViewModel about;
        // Set before the view exists, so the window title checked below proves that a binding
        // copies the current value when it is made, not just later changes.
        about.SetTitle(QStringLiteral("About Tallowin"));
        std::unique_ptr<QObject> view(TViewFactory::CreateView(&about));
        auto *form = qobject_cast<TViewForm *>(view.get());
        QCOMPARE(about.ViewContainer(), form);
        QCOMPARE(form->windowTitle(), QStringLiteral("About Tallowin"));
        form->show();
        auto *check = form->findChild<TQeltCheckBox *>(QStringLiteral("ShowAtStartCheck"));
        // Clicks near the left edge at half height, a point inside the check box whatever its
        // width.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
        QVERIFY(about.ShowAtStart());
        about.SetShowAtStart(false);
        QVERIFY(!check->Checked());
        auto *panel = form->findChild<TViewPanel *>(QStringLiteral("AboutView"));
        about.SetSelected(true);
        QVERIFY(panel->Selected());
        panel->SetSelected(false);
        QVERIFY(!about.Selected());
        about.SetTitle(QStringLiteral("About"));
        QCOMPARE(form->windowTitle(), QStringLiteral("About"));
    }

    void SizesTheViewFormFromTheLayoutMetricsOnceThereIsAMainForm()
    {
        auto guide = std::make_shared<TFakeUxGuide>(8, 13);
        UseUxGuide(guide);
        QWidget mainForm;
        guide->SetMainForm(&mainForm);
        TViewForm form;
        // With base units of 8 by 13 this is 50 * 8 = 400 wide and 5 * 13 = 65 high.
        QCOMPARE(form.size(), QSize(400, 65));
        QCOMPARE(form.objectName(), QStringLiteral("ViewForm"));
        QCOMPARE(form.EffectivePlacementKey(), QString());
        // Without a guide there are no units to size from, so the form takes four fifths of the
        // primary screen's width, for instance 1536 of 1920.
        UseUxGuide({});
        TViewForm early;
        QCOMPARE(early.width(), QGuiApplication::primaryScreen()->geometry().width() * 4 / 5);
    }

    void HidesTheBorderButStaysResizable()
    {
        TViewForm form;
        form.SetHideBorder(true);
        form.resize(300, 200);
        form.show();
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        auto *grip = form.findChild<QSizeGrip *>();
        QVERIFY(grip && grip->isVisible());
        // QRect::bottomRight() is the last pixel inside the rectangle, so a grip in the corner of
        // a 300 by 200 form ends at (299, 199).
        QCOMPARE(grip->geometry().bottomRight(), QPoint(299, 199));
        form.SetHideBorder(false);
        QVERIFY(!form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!grip->isVisible());
    }

    void FreesAnExecutedForm()
    {
        // QPointer turns null when the form is destroyed, so the test can watch the deletion
        // without owning the form.
        QPointer<TViewForm> form = new TViewForm;
        PressKeyOnNextModalWindow(Qt::Key_Escape); // no cancel button: Esc does nothing
        // Must be set up before Execute, which blocks until the window closes. With the window as
        // context, the timer's call is dropped if the window is destroyed earlier.
        OnNextModalWindow([](QWidget *window) { QTimer::singleShot(50, window, &QWidget::close); });
        form->Execute(nullptr);
        // Polls with the event loop running, so a deletion that is deferred until after Execute
        // returns is also seen.
        QTRY_VERIFY(form.isNull());
    }
};

QTEST_MAIN(TViewFactoryVclTest)
#include "TViewFactoryVclTest.moc"
