#include "ui/TFont.h"

#include <QTest>

using namespace Tallowin;

namespace {
class TNames : public QObject
{
    Q_OBJECT
public:
    explicit TNames(TFont &font) { font.AddObserver(this, &TNames::Changed); }
    void Changed(QObject *, const QString &name) { Names.append(name); }
    QStringList Names;
};
} // namespace

class TFontTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void SizeAndHeightDescribeOneQuantity_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("9 points") << 9 << -12;
        QTest::newRow("10 points") << 10 << -13;
        QTest::newRow("12 points") << 12 << -16;
    }
    void SizeAndHeightDescribeOneQuantity()
    {
        QFETCH(int, size);
        QFETCH(int, height);
        TFont font;
        font.SetSize(size);
        QCOMPARE(font.Height(), height);
        TFont other;
        other.SetHeight(height);
        QCOMPARE(other.Size(), size);
    }

    void AssignTakesEveryAttributeAndNotifiesOnce()
    {
        TFont source;
        source.SetName(QStringLiteral("Mono"));
        source.SetSize(14);
        source.SetStyle(TFontStyles(TFontStyle::fsBold) | TFontStyle::fsStrikeOut);
        source.SetColor(0x00112233);
        source.SetPitch(TFontPitch::fpFixed);
        TFont target;
        TNames seen(target);
        target.Assign(source);
        QVERIFY(target == source);
        QCOMPARE(seen.Names, QStringList{"Font"});
        target.Assign(source);
        QCOMPARE(seen.Names.size(), 1);
    }

    void SettersNotifyTheirNameOnAChange()
    {
        TFont font;
        TNames seen(font);
        font.SetName(font.Name());
        font.SetQuality(TFontQuality::fqClearType);
        font.SetOrientation(90);
        QCOMPARE(seen.Names, (QStringList{"Quality", "Orientation"}));
    }
};

QTEST_GUILESS_MAIN(TFontTest)
#include "TFontTest.moc"
