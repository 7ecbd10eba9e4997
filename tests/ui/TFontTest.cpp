/*
 * Checks a font object through its setters, its Qt properties and its change announcements,
 * together with the rounding of MulDiv. An observer that appends each announced property name to a
 * list shows which setters really changed something. The size tests pin the link between point
 * size and pixel height, where setting one has to move the other.
 */
#include "ui/TFont.h"

#include <QMetaProperty>
#include <QTest>

using namespace Tallowin;

class TFontTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void PublishesExactlyTheStoredProperties()
    {
        const QMetaObject &meta = TFont::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset leaves out what the base class declares, such as objectName.
        // The list is compared in order, so moving a property declaration breaks this test as well
        // as adding one.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            names << QString::fromLatin1(meta.property(i).name());
        QCOMPARE(names, (QStringList{"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Size", "Style",
                                     "Quality"}));
    }

    void KeepsSizeAndHeightTogether_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        // The heights are negative and match 96 pixels per inch with 72 points per inch: 8 * 96 /
        // 72 = 10.67 gives 11, 10 * 96 / 72 = 13.33 gives 13.
        QTest::newRow("8 pt") << 8 << -11;
        QTest::newRow("9 pt") << 9 << -12;
        QTest::newRow("10 pt") << 10 << -13;
        QTest::newRow("12 pt") << 12 << -16;
    }
    void KeepsSizeAndHeightTogether()
    {
        QFETCH(int, size);
        QFETCH(int, height);
        TFont font;
        font.SetSize(size);
        QCOMPARE(font.Height(), height);
        // The size has to survive the rounding of the height: 13 pixels alone would be 9.75
        // points, yet 10 must come back.
        QCOMPARE(font.Size(), size);
    }

    void AnnouncesAChangeOnlyWhenTheValueDiffers()
    {
        TFont font;
        QStringList changes;
        font.AddObserver(
            TPropertyChangedEvent{nullptr, "test", [&](QObject *, const QString &name) { changes << name; }});
        // Setting the name the font already has must stay silent, as must the second bold below;
        // one entry is left for three calls.
        font.SetName(font.Name());
        font.SetStyle(TFont::TFontStyle::fsBold);
        font.SetStyle(TFont::TFontStyle::fsBold);
        QCOMPARE(changes, QStringList{QStringLiteral("Style")});
    }

    void AssignTakesEveryAttributeAndAnnouncesNothingTheSecondTime()
    {
        TFont source;
        source.SetName(QStringLiteral("Mono"));
        source.SetSize(14);
        // Two flags are combined, so the style has to travel as a set and not as a single value.
        source.SetStyle(TFont::TFontStyles(TFont::TFontStyle::fsBold) | TFont::TFontStyle::fsStrikeOut);
        source.SetColor(TColor(0x00112233));
        source.SetPitch(TFont::TFontPitch::fpFixed);
        TFont target;
        QStringList changes;
        target.AddObserver(
            TPropertyChangedEvent{nullptr, "test", [&](QObject *, const QString &name) { changes << name; }});
        target.Assign(source);
        QVERIFY(target == source);
        // Which names the first Assign announces, and in what order, is left open; only silence
        // would be wrong.
        QVERIFY(!changes.isEmpty());
        changes.clear();
        // Every attribute is equal by now, so a second Assign finds nothing to announce.
        target.Assign(source);
        QVERIFY(changes.isEmpty());
    }

    void SettersNotifyTheirNameOnAChange()
    {
        TFont font;
        QStringList changes;
        font.AddObserver(
            TPropertyChangedEvent{nullptr, "test", [&](QObject *, const QString &name) { changes << name; }});
        font.SetName(font.Name());
        font.SetQuality(TFont::TFontQuality::fqClearType);
        font.SetOrientation(90);
        // The names come in the order of the calls, and the unchanged font name adds none.
        QCOMPARE(changes, (QStringList{"Quality", "Orientation"}));
    }

    void PublishesTheColourAsItsNumber()
    {
        TFont font;
        // The number keeps red in its lowest byte: 0x00332211 is red 0x11, green 0x22 and blue
        // 0x33. It is written and read as a plain qint32, not as a TColor.
        QVERIFY(font.setProperty("Color", QVariant(qint32(0x00332211))));
        QCOMPARE(font.Color(), TColor::FromRGB(0x11, 0x22, 0x33));
        QCOMPARE(font.property("Color").value<qint32>(), qint32(0x00332211));
    }

    void RoundsMulDivHalvesAwayFromZero_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");
        // 12 * 13 = 156 and 156 / 8 = 19.5, which goes up to 20. The negative row must give -20;
        // adding a half and rounding down would give -19.
        QTest::newRow("19.5") << 12 << 13 << 8 << 20;
        QTest::newRow("-19.5") << -12 << 13 << 8 << -20;
        QTest::newRow("exact") << 50 << 8 << 4 << 100;
        // A zero denominator yields -1 instead of a division error, as in the Windows function of
        // the same name. The result alone does not tell it from a true quotient of -1.
        QTest::newRow("by zero") << 1 << 1 << 0 << -1;
    }
    void RoundsMulDivHalvesAwayFromZero()
    {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(MulDiv(number, numerator, denominator), result);
    }
};

QTEST_GUILESS_MAIN(TFontTest)
#include "TFontTest.moc"
