// The percent text of the progress bar.

#include "ui/views/TQeltProgressBar.h"

#include <QTest>

using namespace Tallowin;

// The text is (position - min) / (max - min) as a whole percentage. It is empty when the range is
// empty or reversed, in marquee mode, and when percent text is off.
class TQeltProgressBarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ShowsThePercentReached_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("marquee");
        QTest::addColumn<bool>("percentText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one of three") << 0 << 3 << 1.0 << false << true << "33%";
        QTest::newRow("two of three") << 0 << 3 << 2.0 << false << true << "67%";
        QTest::newRow("offset range") << 10 << 20 << 15.0 << false << true << "50%";
        // One eighth is 12.5 % and gives 12, while three eighths is 37.5 % and gives 38: an exact
        // half goes to the even neighbour.
        QTest::newRow("half rounds down to even") << 0 << 8 << 1.0 << false << true << "12%";
        QTest::newRow("half rounds up to even") << 0 << 8 << 3.0 << false << true << "38%";
        QTest::newRow("fractional position") << 0 << 1000 << 0.5 << false << true << "0%";
        QTest::newRow("max equals min") << 5 << 5 << 5.0 << false << true << "";
        QTest::newRow("max below min") << 5 << 2 << 3.0 << false << true << "";
        QTest::newRow("marquee") << 0 << 3 << 1.0 << true << true << "";
        QTest::newRow("percent text off") << 0 << 3 << 1.0 << false << false << "";
    }
    void ShowsThePercentReached()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(double, position);
        QFETCH(bool, marquee);
        QFETCH(bool, percentText);
        QFETCH(QString, shown);
        TQeltProgressBar bar;
        bar.SetPercentText(percentText);
        bar.SetMin(min);
        bar.SetMax(max);
        bar.SetPosition(position);
        bar.SetMarquee(marquee);
        QCOMPARE(bar.ShownText(), shown);
        QCOMPARE(bar.text(), shown);
        // Visibility follows the setting alone, so a marquee bar has visible but empty text.
        QCOMPARE(bar.isTextVisible(), percentText);
        // The position reads back as it was given, including 0.5 and a value in a reversed range.
        QCOMPARE(bar.Position(), position);
    }

    void MarqueeIsTheBusyIndicatorUntilSwitchedOff()
    {
        TQeltProgressBar bar;
        bar.SetMax(4);
        bar.SetPosition(2);
        bar.SetMarquee(true);
        // Qt draws a busy indicator when minimum and maximum are both zero, so marquee mode gives
        // up the real range for a while.
        QCOMPARE(bar.maximum(), 0);
        QCOMPARE(bar.minimum(), 0);
        bar.SetMarquee(false);
        QVERIFY(bar.maximum() > bar.minimum());
        // The position 2 of 4 must come back after the marquee. Only the ratio is compared, so the
        // bar is free to use a finer integer scale inside.
        QCOMPARE(double(bar.value() - bar.minimum()) / (bar.maximum() - bar.minimum()), 0.5);
    }
};

QTEST_MAIN(TQeltProgressBarTest)
#include "TQeltProgressBarTest.moc"
