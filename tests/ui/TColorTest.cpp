/*
 * Checks how a colour is judged dark or light, how two colours are blended and how the special
 * colour values behave. Plain colours are written blue, green, red from the high byte down, so
 * 0xFF0000 is blue. The table-driven tests take their rows from the slot with the _data suffix,
 * and Qt Test runs the test once for each row. System colours are looked up through a resolver
 * that is set outside the colour itself, so the test that installs one clears it again at its end.
 */
#include "ui/TColor.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;

class TColorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Several row names carry the weighted sum 30 × R + 59 × G + 11 × B; below 16500 counts as
    // dark. Gray has 128 in each channel, so its sum is 128 × 100 = 12800.
    void TellsDarkFromLight_data()
    {
        QTest::addColumn<qint32>("color");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black") << qint32(0x000000) << true;
        QTest::newRow("white") << qint32(0xFFFFFF) << false;
        QTest::newRow("blue gives 2805") << qint32(0xFF0000) << true;
        QTest::newRow("red gives 7650") << qint32(0x0000FF) << true;
        QTest::newRow("green gives 15045") << qint32(0x00FF00) << true;
        QTest::newRow("gray gives 12800") << qint32(0x808080) << true;
        QTest::newRow("silver gives 19200") << qint32(0xC0C0C0) << false;
        // 30 × 25 + 59 × 250 + 11 × 90 = 16490; with B 91 it is 16501.
        QTest::newRow("16490 is dark") << qint32(0x5AFA19) << true;
        QTest::newRow("16501 is light") << qint32(0x5BFA19) << false;
    }
    void TellsDarkFromLight()
    {
        QFETCH(qint32, color);
        QFETCH(bool, dark);
        QCOMPARE(IsDarkColor(TColor(color)), dark);
    }

    void CountsASumOfExactly16500AsLight()
    {
        // R 200 (6000), G 150 (8850), B 150 (1650): 16500.
        QVERIFY(!IsDarkColor(TColor::FromRGB(200, 150, 150)));
        // One step less red gives 5970 + 8850 + 1650 = 16470, just below the limit.
        QVERIFY(IsDarkColor(TColor::FromRGB(199, 150, 150)));
    }

    void Blends_data()
    {
        QTest::addColumn<qint32>("foreground");
        QTest::addColumn<qint32>("background");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<qint32>("blended");
        QTest::newRow("white over black") << qint32(0xFFFFFF) << qint32(0x000000) << 192 << qint32(0xC0C0C0);
        QTest::newRow("black over white") << qint32(0x000000) << qint32(0xFFFFFF) << 192 << qint32(0x3F3F3F);
        QTest::newRow("alpha 0 is the background") << qint32(0x123456) << qint32(0xABCDEF) << 0 << qint32(0xABCDEF);
        QTest::newRow("alpha 255 is the foreground") << qint32(0x123456) << qint32(0xABCDEF) << 255 << qint32(0x123456);
        // Alpha counts out of 255: blue becomes 255 × 128 / 255 = 128 (0x80), red 255 × 127 / 255
        // = 127 (0x7F).
        QTest::newRow("128 is almost the midpoint") << qint32(0xFF0000) << qint32(0x0000FF) << 128 << qint32(0x80007F);
    }
    void Blends()
    {
        QFETCH(qint32, foreground);
        QFETCH(qint32, background);
        QFETCH(int, alpha);
        QFETCH(qint32, blended);
        QCOMPARE(BlendColors(TColor(foreground), TColor(background), alpha).Value, blended);
    }

    void RaisesARangeErrorForASystemColourThatDoesNotResolve()
    {
        SetSystemColorResolver({});
        QVERIFY_THROWS_EXCEPTION(ECustomException, BlendColors(SystemWindow, White, 10));
        QVERIFY_THROWS_EXCEPTION(ECustomException, IsDarkColor(SystemWindowText));

        // Answers for one index only, so the other system colour must still raise the error while
        // a resolver is set.
        SetSystemColorResolver([](int index) -> std::optional<quint32> {
            if (index == SystemWindow.SystemColorIndex())
                return 0xFFFFFF;
            return std::nullopt;
        });
        QCOMPARE(BlendColors(SystemWindow, Black, 255), White);
        QVERIFY(!IsDarkColor(SystemWindow));
        QVERIFY_THROWS_EXCEPTION(ECustomException, IsDarkColor(SystemWindowText));
        SetSystemColorResolver({});
    }

    void KeepsNoColourAndDefaultAsValuesOfTheirOwn()
    {
        QVERIFY(!NoColor.IsSystemColor());
        QVERIFY(!DefaultColor.IsSystemColor());
        QVERIFY(SystemButtonFace.IsSystemColor());
        QCOMPARE(SystemButtonFace.SystemColorIndex(), 15);
        // A meta type of its own lets a QVariant tell a colour from a plain integer.
        QVERIFY(QMetaType::fromType<TColor>() != QMetaType::fromType<qint32>());
        QCOMPARE(QVariant::fromValue(NoColor).value<TColor>(), NoColor);
    }
};

QTEST_GUILESS_MAIN(TColorTest)
#include "TColorTest.moc"
