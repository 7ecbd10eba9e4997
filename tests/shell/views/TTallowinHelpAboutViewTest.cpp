// The about box offscreen: its size at three screen densities, its pictures, the tagline clicks,
// Esc and Enter, and the version line of a program without version information.

#include "shell/views/TTallowinHelpAboutView.h"

#include "shell/SplashScreen.h"
#include "shell/TTallowinHelpAboutViewModel.h"
#include "shell/TVersion.h"
#include "shell/views/TTallowinHelpAboutViewFactory.h"
#include "ui/views/TUxGuide.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Tallowin;

namespace {

// The about box's form with its view model bound (the view model frees itself on close).
struct TAboutBox
{
    // Both are guarded pointers: they turn null when their object is destroyed elsewhere, as
    // happens to the view model when the form closes.
    QPointer<QWidget> Form;
    QPointer<TViewModel> ViewModel;
    // Not owned: the view is found inside the form and goes with it.
    TTallowinHelpAboutView *View = nullptr;

    // The density source is set first, since the form is built for the density it reports.
    explicit TAboutBox(int dpi)
    {
        SetScreenDpiSource([dpi]() { return dpi; });
        std::unique_ptr<TViewModel> created;
        Form = qobject_cast<QWidget *>(CreateViewModelWithView(TTallowinHelpAboutViewModel::staticMetaObject, created));
        // The raw pointer leaves the unique_ptr because the view model frees itself on close; a
        // second owner would delete it twice.
        ViewModel = created.release();
        View = Form->findChild<TTallowinHelpAboutView *>();
    }
    ~TAboutBox()
    {
        // A box the test has closed may have lost its view model by now. The guarded pointer then
        // reads null, and deleting null does nothing.
        delete Form.data();
        delete ViewModel.data();
        SetScreenDpiSource(nullptr);
    }
};

} // namespace

// The private slots are the tests, and a slot ending in _data supplies the rows for its namesake.
// Q_OBJECT in a source file needs the .moc include at the end.
class TTallowinHelpAboutViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A program without version information.
        SetProgramVersionSource([]() { return TVersionValues(); });
        // Registered once before the first test, because TAboutBox looks the view up through the
        // factory.
        TViewFactory::RegisterViewFactoryClass<TTallowinHelpAboutViewFactory>();
    }

    void TheCardScalesWithTheScreen_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scale");
        // The sizes fit 460 x 340 scaled by 1 + scale / 4, plus 2 pixels that do not scale. At 144
        // dpi, scale 2 gives 690 + 2 by 510 + 2.
        QTest::newRow("96") << 96 << QSize(462, 342) << 0;
        QTest::newRow("120") << 120 << QSize(577, 427) << 1;
        QTest::newRow("144") << 144 << QSize(692, 512) << 2;
        QTest::newRow("240") << 240 << QSize(1152, 852) << 6;
        // 300 / 96 is 3.125, but scale 8 stands for a factor of 3, so the width is 1380 + 2.
        QTest::newRow("300") << 300 << QSize(1382, 1022) << 8;
    }
    void TheCardScalesWithTheScreen()
    {
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        QFETCH(int, scale);
        TAboutBox box(dpi);
        QVERIFY(box.View);
        QCOMPARE(TTallowinHelpAboutView::ScaleIndexForDpi(dpi), scale);
        QCOMPARE(box.View->OuterPanel()->size(), size);
        QCOMPARE(box.Form->size(), size);
    }

    void AtHighDensityTheLargestPicturesAreStretched()
    {
        // The factor here is 2.5: the 200 pixel high header picture fills 100 * 2.5 = 250, and the
        // 256 pixel logo fills 128 * 2.5 = 320.
        TAboutBox box(240);
        QCOMPARE(box.View->AboutHeader()->pixmap().size(), QSize(840, 200));
        QCOMPARE(box.View->AboutHeader()->height(), 250);
        QCOMPARE(box.View->AboutLogo()->pixmap().size(), QSize(256, 256));
        QCOMPARE(box.View->AboutLogo()->size(), QSize(320, 320));
        // The second box replaces the density source while the first still lives.
        TAboutBox normal(96);
        QCOMPARE(normal.View->AboutHeader()->pixmap().size(), QSize(420, 100));
        QCOMPARE(normal.View->AboutLogo()->size(), QSize(128, 128));
    }

    void TheCardShowsTitleVersionAndATagline()
    {
        TAboutBox box(96);
        QCOMPARE(box.View->Title(), QStringLiteral("Professional Edition"));
        // The version source returns empty values, so this text is what the view shows without
        // them.
        QCOMPARE(box.View->Version(), QStringLiteral("Version: 5.3 (debug) (x86)"));
        QCOMPARE(TTallowinHelpAboutView::Taglines().size(), 40);
        for (const char *quoted :
             {"Discover the Power of SQLite.", "The Spirit of SQLite.", "The one and only SQLite."})
            QVERIFY(TTallowinHelpAboutView::Taglines().contains(QLatin1String(quoted)));
        // The test does not fix which tagline comes up, only that it is one from the list.
        QVERIFY(TTallowinHelpAboutView::Taglines().contains(box.View->DescriptionLabel()->text()));
        // Never skinned, no caption, no frame.
        QCOMPARE(box.Form->property("Tag").toInt(), 9999);
        QVERIFY(box.Form->windowTitle().isEmpty());
        QVERIFY(box.Form->windowFlags() & Qt::FramelessWindowHint);
    }

    void TheFourthTaglineClickCloses()
    {
        TAboutBox box(96);
        box.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.Form));
        QLabel *tagline = box.View->DescriptionLabel();
        // Three clicks each leave the box open with a tagline from the list; the fourth one closes
        // it.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(tagline, Qt::LeftButton);
            QVERIFY(box.Form->isVisible());
            QVERIFY(TTallowinHelpAboutView::Taglines().contains(tagline->text()));
        }
        QTest::mouseClick(tagline, Qt::LeftButton);
        // The form hides at once, but the view model may go later in the event loop, so the check
        // below polls for it.
        QVERIFY(!box.Form->isVisible());
        // Closing freed the view model through the binding.
        QTRY_VERIFY(box.ViewModel.isNull());
    }

    void AClickElsewhereClosesAtOnce()
    {
        TAboutBox box(96);
        box.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.Form));
        QTest::mouseClick(box.View->AboutLogo(), Qt::LeftButton);
        QVERIFY(!box.Form->isVisible());
    }

    void EscClosesAndEnterDoesNot()
    {
        TAboutBox box(96);
        box.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.Form));
        // Enter is tried first, while the box is open; after Esc it would prove nothing.
        QTest::keyClick(box.Form, Qt::Key_Return);
        QVERIFY(box.Form->isVisible());
        QTest::keyClick(box.Form, Qt::Key_Escape);
        QVERIFY(!box.Form->isVisible());
    }

    void TheWindowIsCutToTheOuterPanel()
    {
        TAboutBox box(96);
        box.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.Form));
        QCOMPARE(box.Form->mask().boundingRect().size(), QSize(462, 342));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TTallowinHelpAboutViewTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TTallowinHelpAboutViewTest.moc"
