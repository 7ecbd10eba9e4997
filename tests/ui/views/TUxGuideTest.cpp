/*
 * Checks that a measured font extent and height become pixel sizes for controls and spacing, that
 * observers and relayout routines hear of a change in those units, and that the screen's dpi picks
 * a scale and icon sizes. Apart from one test with real font metrics, the guides take their
 * numbers from a TInjected struct, so a test edits a field and calls CheckModified to have the
 * guide measure again. A guide has no units until SetMainForm has given it a form.
 */
#include "ui/views/TUxGuide.h"

#include <QTest>
#include <QWidget>

using namespace Tallowin;

namespace {

/// Measures what the test says: the extent and height follow the font's pixel size.
struct TInjected
{
    int Extent = 364;
    int Height = 13;
    int Calls = 0;
};

// The lambda ignores the font and reads the struct by reference when it is called, so a field set
// after the guide was built counts at the next measurement. The struct must outlive the guide; the
// tests keep to this by declaring it first.
TUxGuide::TMeasure MeasureFrom(TInjected &injected)
{
    return [&injected](const QFont &) {
        ++injected.Calls;
        return TFontMeasure{injected.Extent, injected.Height};
    };
}

// Relayout is a plain function and cannot capture a local counter, so its runs are counted here;
// the test sets this to zero before it counts.
int RelayoutRuns = 0;
void Relayout(QObject *)
{
    ++RelayoutRuns;
}

} // namespace

class TUxGuideTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TurnsTheMeasuredUnitsIntoSizes_data()
    {
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<int>("pixels");
        QTest::newRow("364 gives 8, button 100") << 364 << 13 << "CommandButtonWidth" << 100;
        QTest::newRow("base 8") << 364 << 13 << "HorzBaseUnits" << 8;
        QTest::newRow("small font: button floor 75") << 100 << 8 << "CommandButtonWidth" << 75;
        QTest::newRow("label 13") << 364 << 13 << "TextLabelHeight" << 13;
        // 21 is the height 13 plus a fixed 8, the same 8 that remains when nothing has been
        // measured. The memo below is ten such boxes, 10 * 21 = 210.
        QTest::newRow("text box 21") << 364 << 13 << "TextBoxHeight" << 21;
        QTest::newRow("memo 210") << 364 << 13 << "DefaultMemoHeight" << 210;
        // 12 * 13 / 8 = 19.5 rounds to 20, which the floor lifts to 24. At height 20 the next row
        // gets 12 * 20 / 8 = 30, so the floor no longer matters.
        QTest::newRow("button height: 20 below the floor 24") << 364 << 13 << "CommandButtonHeight" << 24;
        QTest::newRow("button height above the floor") << 364 << 20 << "CommandButtonHeight" << 30;
        QTest::newRow("splitter floor 5") << 50 << 8 << "DefaultSplitterWidth" << 5;
        QTest::newRow("splitter 4 of 8") << 1000 << 20 << "DefaultSplitterHeight" << 10;
        QTest::newRow("toggle switch 27") << 364 << 15 << "ToggleSwitchWidth" << 27;
        // Horizontal distances fit quarters of the base width, 7 * 8 / 4 = 14, and vertical ones
        // eighths of the base height, 11 * 13 / 8 = 17.875, rounded to 18.
        QTest::newRow("margin H(7)") << 364 << 13 << "SpacingDialogBoxMarginHorz" << 14;
        QTest::newRow("group box V(11)") << 364 << 13 << "SpacingFirstControlInGroupBoxVert" << 18;
    }
    void TurnsTheMeasuredUnitsIntoSizes()
    {
        QFETCH(int, extent);
        QFETCH(int, height);
        QFETCH(QString, metric);
        QFETCH(int, pixels);
        TInjected injected{extent, height};
        TUxGuide guide(MeasureFrom(injected));
        QWidget form;
        guide.SetMainForm(&form);
        // A metric name without an entry here makes at() throw, so a new row with a new name needs
        // its getter added to this map.
        const std::map<QString, std::function<int()>> metrics{
            {"CommandButtonWidth", [&] { return guide.GetCommandButtonWidth(); }},
            {"CommandButtonHeight", [&] { return guide.GetCommandButtonHeight(); }},
            {"HorzBaseUnits", [&] { return guide.GetHorzBaseUnits(); }},
            {"TextLabelHeight", [&] { return guide.GetTextLabelHeight(); }},
            {"TextBoxHeight", [&] { return guide.GetTextBoxHeight(); }},
            {"DefaultMemoHeight", [&] { return guide.GetDefaultMemoHeight(); }},
            {"DefaultSplitterWidth", [&] { return guide.GetDefaultSplitterWidth(); }},
            {"DefaultSplitterHeight", [&] { return guide.GetDefaultSplitterHeight(); }},
            {"ToggleSwitchWidth", [&] { return guide.GetToggleSwitchWidth(); }},
            {"SpacingDialogBoxMarginHorz", [&] { return guide.GetSpacingDialogBoxMarginHorz(); }},
            {"SpacingFirstControlInGroupBoxVert", [&] { return guide.GetSpacingFirstControlInGroupBoxVert(); }},
        };
        QCOMPARE(metrics.at(metric)(), pixels);
    }

    // With both units zero, sizes shrink to their fixed part or floor: the text box is 0 + 8 = 8
    // and the button 75 by 24. The untouched call counter proves that the getters do not measure
    // on their own.
    void MeasuresNothingBeforeAMainFormIsRegistered()
    {
        TInjected injected;
        TUxGuide guide(MeasureFrom(injected));
        QCOMPARE(guide.GetHorzBaseUnits(), 0);
        QCOMPARE(guide.GetVertBaseUnits(), 0);
        QCOMPARE(guide.GetTextBoxHeight(), 8);
        QCOMPARE(guide.GetCommandButtonWidth(), 75);
        QCOMPARE(guide.GetCommandButtonHeight(), 24);
        QCOMPARE(guide.GetDefaultSplitterWidth(), 5);
        QCOMPARE(injected.Calls, 0);
        QCOMPARE(guide.GetMainForm(), nullptr);
    }

    void AnnouncesBaseUnitsOncePerRealChange()
    {
        TInjected injected;
        TUxGuide guide(MeasureFrom(injected));
        QStringList changes;
        guide.AddObserver(TPropertyChangedEvent{nullptr, "test", [&](QObject *, const QString &n) { changes << n; }});
        QWidget form;
        guide.SetMainForm(&form);
        guide.CheckModified();
        QCOMPARE(changes, QStringList{QStringLiteral("BaseUnits")});
        guide.CheckModified();
        QCOMPARE(changes.size(), 1);
        // The guide cannot notice this by itself; the next CheckModified finds 16 instead of 13
        // and announces once more.
        injected.Height = 16;
        guide.CheckModified();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(guide.GetVertBaseUnits(), 16);
    }

    // There is no CheckModified call here: setFont makes Qt send the form a font change event, and
    // the guide must react before setFont returns, because the count is compared right after it.
    void MeasuresAgainWhenTheMainFormsFontChanges()
    {
        TUxGuide guide; // real QFontMetrics
        QWidget form;
        QFont font = form.font();
        font.setPixelSize(12);
        form.setFont(font);
        guide.SetMainForm(&form);
        const int before = guide.GetHorzBaseUnits();
        QVERIFY(before > 0);
        int changes = 0;
        guide.AddObserver(TPropertyChangedEvent{nullptr, "test", [&](QObject *, const QString &) { ++changes; }});
        font.setPixelSize(24);
        form.setFont(font);
        QCOMPARE(changes, 1);
        QVERIFY(guide.GetHorzBaseUnits() > before);
        QCOMPARE(guide.GetVertBaseUnits(), QFontMetrics(font).ascent() + QFontMetrics(font).descent());
    }

    // Add runs the routine at once, so two adds give 2 runs. The same pair added twice stays two
    // registrations, so one change brings the count to 4. A single Remove drops both, and the last
    // change leaves it at 4.
    void RunsRelayoutRoutinesWhenAddedAndOnEveryChange()
    {
        TInjected injected;
        auto guide = std::make_shared<TUxGuide>(MeasureFrom(injected));
        QWidget form;
        guide->SetMainForm(&form);
        guide->CheckModified();
        TUxGuideNotify notify(guide);
        QObject target;
        RelayoutRuns = 0;
        notify.Add(&target, &Relayout);
        notify.Add(&target, &Relayout);
        QCOMPARE(RelayoutRuns, 2);
        injected.Extent = 500;
        guide->CheckModified();
        QCOMPARE(RelayoutRuns, 4);
        notify.Remove(&target, &Relayout);
        injected.Extent = 600;
        guide->CheckModified();
        QCOMPARE(RelayoutRuns, 4);
    }

    // 144 / 96 is exactly 150 percent, while 145 / 96 is about 151 and goes up to the next step of
    // 25, 175. 300 dpi would be 312.5 and is held at 300. From 144 dpi on, the icons in these rows
    // stay at 32 and 48.
    void ScalesByTheScreenDpi_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("small");
        QTest::addColumn<int>("large");
        QTest::newRow("96") << 96 << 100 << 16 << 24;
        QTest::newRow("120") << 120 << 125 << 24 << 32;
        QTest::newRow("144") << 144 << 150 << 32 << 48;
        QTest::newRow("145") << 145 << 175 << 32 << 48;
        QTest::newRow("264") << 264 << 275 << 32 << 48;
        QTest::newRow("300") << 300 << 300 << 32 << 48;
    }
    void ScalesByTheScreenDpi()
    {
        QFETCH(int, dpi);
        QFETCH(int, percent);
        QFETCH(int, small);
        QFETCH(int, large);
        // ScalePercentForDpi gets the dpi as an argument, while the calls after it depend on this
        // source; scaling 100 gives back the percentage itself. The empty source at the end
        // replaces the lambda.
        SetScreenDpiSource([dpi] { return dpi; });
        QCOMPARE(ScalePercentForDpi(dpi), percent);
        QCOMPARE(ScaleForScreenDpi(100), percent);
        QCOMPARE(SmallIconSize(), small);
        QCOMPARE(LargeIconSize(), large);
        SetScreenDpiSource({});
    }
};

QTEST_MAIN(TUxGuideTest)
#include "TUxGuideTest.moc"
