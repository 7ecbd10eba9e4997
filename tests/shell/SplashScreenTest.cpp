/*
 * Walks the splash window through start-up's calls: ShowSplashScreen creates it hidden,
 * DisplaySplashScreen paints it, and CloseSplashScreen or the first modal message ends it. Two
 * further cases check how PositionSplashScreen centres a form and how SelectLanguage treats an
 * empty setting. The splash, the modal handler, the screen list and the settings belong to the
 * whole process, so initTestCase has to install the fakes first and cleanup resets what a row may
 * have left.
 */
#include "shell/SplashScreen.h"

#include "SettingsTestSupport.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TallowinFolders.h"
#include "shell/TTallowinSettings.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TLocalizer.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TScreenList.h"
#include "ui/views/TViewFactoryVcl.h"
#include "ui/views/TWindowPlacement.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The splash view until the about box has its own: an empty window of a known size.
class TStandInSplashFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TTallowinHelpAboutViewModel::staticMetaObject; }
    void BindViewModelToView(TViewModel *, TViewModel *, QObject *view) const override
    {
        // The cast is unchecked, so the view handed in has to be a QWidget.
        static_cast<QWidget *>(view)->resize(400, 300);
    }
};

// Two monitors side by side, the second one higher.
class TTwoMonitors : public IScreenList
{
public:
    std::vector<TMonitor> Monitors() const override
    {
        // The second monitor starts at x 1920, where the first ends, so a position tells which one
        // was used. Work areas are 40 pixels shorter than the bounds, so centring in the wrong
        // rectangle shows: a height of 300 gives y 390 in 1080 but 370 in 1040.
        return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
    }
};

// Uses the program's own encoder, so the rows hold the same text that a saved placement would.
QString MainWindowPlacement(const QRect &normalRect)
{
    TWindowPlacement placement;
    placement.SetNormalRect(normalRect);
    return EncodePlacement(placement);
}

int CountOf(const QByteArray &text, const char *what)
{
    return static_cast<int>(text.count(what));
}

} // namespace

// The splash window as start-up drives it, and the language selection.
class SplashScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        StartApplicationSettings();
        TViewFactory::RegisterViewFactoryClass<TStandInSplashFactory>();
        // With fixed screens the expected positions don't depend on the desktop that runs the
        // test.
        SetScreenList(std::make_shared<TTwoMonitors>());
    }

    void cleanup()
    {
        CloseSplashScreen(QStringLiteral("cleanup"));
        // Handlers set by the cases capture local variables by reference and must not outlive
        // them. This follows the close because giving up the splash puts the earlier handler back.
        TModalNotifier::Instance().SetHandler(nullptr);
        // Without this the "none" row would still find the placement stored by the row before it.
        ApplicationSettings()->SetPlacements({});
    }

    void TheNoSplashSwitchIsTheExactArgumentInAnyCase_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("splash");
        QTest::newRow("-NS") << QStringList{QStringLiteral("-NS")} << false;
        QTest::newRow("-Ns") << QStringList{QStringLiteral("-Ns")} << false;
        QTest::newRow("-ns after a file") << QStringList{QStringLiteral("data.db"), QStringLiteral("-ns")} << false;
        // This row and the next rule out a looser match: the letters alone are not enough, the
        // whole argument has to be -ns.
        QTest::newRow("--ns") << QStringList{QStringLiteral("--ns")} << true;
        QTest::newRow("/ns") << QStringList{QStringLiteral("/ns")} << true;
        QTest::newRow("a file only") << QStringList{QStringLiteral("data.db")} << true;
        QTest::newRow("none") << QStringList() << true;
    }
    void TheNoSplashSwitchIsTheExactArgumentInAnyCase()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, splash);
        ShowSplashScreen(arguments);
        QCOMPARE(SplashForm() != nullptr, splash);
        if (splash) {
            // Created, kept on top and not shown until the main view model displays it.
            QVERIFY(!SplashForm()->isVisible());
            QVERIFY(SplashForm()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        }
    }

    void WithoutSplashDisplayAndCloseDoNothing()
    {
        int earlierCalls = 0;
        // Set before ShowSplashScreen, so that a takeover by the splash would show in the count
        // below.
        TModalNotifier::Instance().SetHandler([&earlierCalls](QWidget *) { ++earlierCalls; });
        ShowSplashScreen({QStringLiteral("-ns")});
        DisplaySplashScreen();
        CloseSplashScreen(QStringLiteral("test"));
        QCOMPARE(SplashForm(), nullptr);
        // The application's handler was never taken over, so it is still the one called.
        TModalNotifier::Instance().Handler()(nullptr);
        QCOMPARE(earlierCalls, 1);
    }

    void DisplayPaintsOnceThenStopsUpdates()
    {
        ShowSplashScreen({});
        DisplaySplashScreen();
        QVERIFY(SplashForm()->isVisible());
        // With updates off the window keeps the picture of its first paint while start-up goes on.
        QVERIFY(!SplashForm()->updatesEnabled());
    }

    void AModalMessageClosesTheSplashFirstThenTheEarlierHandlerRuns()
    {
        bool splashGoneWhenCalled = false;
        int earlierCalls = 0;
        TModalNotifier::Instance().SetHandler([&](QWidget *) {
            ++earlierCalls;
            splashGoneWhenCalled = SplashForm() == nullptr;
        });
        ShowSplashScreen({});
        DisplaySplashScreen();
        // A QPointer turns null when its widget is destroyed, so it tells a deleted splash from
        // one that is merely hidden.
        QPointer<QWidget> splash = SplashForm();

        bool splashGoneWhileShown = false;
        // Has to be armed before AskYesNo, which doesn't return until its window closes; the close
        // in here lets the test go on.
        OnNextModalWindow([&](QWidget *window) {
            splashGoneWhileShown = splash.isNull();
            window->close();
        });
        TMessageBoxDialog().AskYesNo(QStringLiteral("Tallowin"), QStringLiteral("A question at start-up"),
                                     TMsgDlgType::mtConfirmation);

        QVERIFY(splash.isNull());
        QVERIFY(splashGoneWhileShown);
        QCOMPARE(earlierCalls, 1);
        QVERIFY(splashGoneWhenCalled);
        // The earlier handler is back in its place.
        TModalNotifier::Instance().Handler()(nullptr);
        QCOMPARE(earlierCalls, 2);
    }

    void CloseTwiceChecksTheStartupTimeOnce_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("slowLines");
        // The limit lies between 13 and 15 seconds. The test closes twice, so a second measurement
        // would be noticed: 13 seconds would grow to 26 and log a line, and 15 would log two lines
        // instead of one.
        QTest::newRow("15 seconds") << 15 << 1;
        QTest::newRow("13 seconds") << 13 << 0;
    }
    void CloseTwiceChecksTheStartupTimeOnce()
    {
        QFETCH(int, seconds);
        QFETCH(int, slowLines);
        QTemporaryDir folder;
        const QString logPath = folder.filePath(QStringLiteral("run.log"));
        SetDiagnosticsLogPath(logPath);
        auto now = std::make_shared<QDateTime>(QDate(2026, 12, 17), QTime(6, 0));
        // The logger reads its time through the shared pointer, so moving *now forward stands in
        // for waiting.
        auto logger = std::make_shared<TFileLogger>([now]() { return *now; });
        TLogging::RegisterLogger(logger);
        TLogging::SetEnabled(true);

        ShowSplashScreen({});
        DisplaySplashScreen();
        *now = now->addSecs(seconds);
        CloseSplashScreen(QStringLiteral("TTallowinMainViewPanel.SplashTimerTimer"));
        *now = now->addSecs(seconds);
        CloseSplashScreen(QStringLiteral("TTallowinMainViewModel.OpenDatabase"));

        TLogging::UnregisterLogger(logger);
        TLogging::SetEnabled(false);
        SetDiagnosticsLogPath(QString());
        // Compared last, because a failing QCOMPARE leaves the function and would keep the logger
        // registered for the next row.
        QCOMPARE(CountOf(ReadFile(logPath), "Slow startup detected: "), slowLines);
    }

    void TheSplashIsCentredOnTheMainWindowsMonitor_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QPoint>("position");
        // Works out to x 1920 + 440 = 2360 and y 362, measured in the full bounds of the monitor
        // that holds the main window.
        QTest::newRow("on the second monitor") << MainWindowPlacement(QRect(2000, 100, 800, 600)) << true
                                               << QPoint(1920 + (1280 - 400) / 2, (1024 - 300) / 2);
        QTest::newRow("on the first monitor")
            << MainWindowPlacement(QRect(100, 100, 800, 600)) << true << QPoint((1920 - 400) / 2, (1080 - 300) / 2);
        QTest::newRow("none") << QString() << false << QPoint();
        QTest::newRow("too short") << MainWindowPlacement(QRect(2000, 100, 800, 600)).left(86) << false << QPoint();
        QTest::newRow("not hexadecimal") << QString(88, QLatin1Char('x')) << false << QPoint();
    }
    void TheSplashIsCentredOnTheMainWindowsMonitor()
    {
        QFETCH(QString, placement);
        QFETCH(bool, moved);
        QFETCH(QPoint, position);
        if (!placement.isEmpty())
            ApplicationSettings()->SetPlacements({QStringLiteral("TTallowinMainViewModel=") + placement});
        QWidget form;
        form.resize(400, 300);
        // Equal to none of the centred positions, so an unusable placement is seen to leave the
        // form alone.
        const QPoint before(7, 9);
        form.move(before);
        PositionSplashScreen(&form);
        QCOMPARE(form.pos(), moved ? position : before);
    }

    void AnEmptyLanguageBecomesEnglish_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty") << ""
                               << "English";
        QTest::newRow("chosen") << "Deutsch"
                                << "Deutsch";
    }
    void AnEmptyLanguageBecomesEnglish()
    {
        QFETCH(QString, setting);
        QFETCH(QString, language);
        ApplicationSettings()->SetLanguage(setting);
        SelectLanguage();
        QCOMPARE(ApplicationSettings()->Language(), language);
        QCOMPARE(Localizer().Language(), language);
        QCOMPARE(Localizer().CurrentLanguage(), language);
        // No language files are installed, so English stays the sole entry even while Deutsch is
        // selected.
        QCOMPARE(Localizer().Languages(), QStringList{QStringLiteral("English")});
        // Without language files a text is its English key, marked when the language is another.
        QCOMPARE(Localizer().Localize(QStringLiteral("Ready")),
                 language == QLatin1String("English") ? QStringLiteral("Ready") : QStringLiteral("###READY###"));
        // The localizer is shared by the process, so English is put back for whatever runs next.
        ApplicationSettings()->SetLanguage(QStringLiteral("English"));
        SelectLanguage();
    }

    void cleanupTestCase() { FinalizeSettings(); }
};

QTEST_MAIN(SplashScreenTest)
#include "SplashScreenTest.moc"
