/*
 * Checks how a look-and-feel name becomes a painter, which colours that painter answers and
 * whether it can draw a grid header. The name and colour tests are data driven: Qt runs each of
 * these slots once per row that its _data slot adds, and the slot fetches the columns by name.
 * Expected colours are held as a palette role or a fixed value and are resolved against the
 * painter's own palette only when compared. The override test touches state that belongs to the
 * whole process, so it has to hold whatever ran before it.
 */
#include "ui/views/TSkinPainter.h"

#include "ui/views/SkinThemes.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

using namespace Tallowin;

namespace {

// What the table reads from: a palette entry, or a fixed colour of the skin.
struct TExpected
{
    // NoRole says that Fixed holds the expected colour; with another role Fixed is ignored.
    QPalette::ColorRole Role = QPalette::NoRole;
    QRgb Fixed = 0;
};

// Stores the role rather than a colour, so a row stays right when a shade in the skin's palette
// changes.
TExpected FromPalette(QPalette::ColorRole role)
{
    return {role, 0};
}

// The value is written without alpha, as in 0x202020: QColor built from a QRgb ignores that part
// and is opaque.
TExpected Fixed(QRgb rgb)
{
    return {QPalette::NoRole, rgb};
}

} // namespace

// A test column carries its values as metatypes. The macro specialises a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TExpected)

// The painters of the look-and-feel names and the colour table the theme preview reads.
class TSkinPainterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ChoosesThePainterOfAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("painter");
        QTest::addColumn<QString>("style");
        QTest::newRow("Office is the standard painter") << "Office"
                                                        << "DeepWhite"
                                                        << "fusion";
        QTest::newRow("an unknown name too") << "Sepia"
                                             << "DeepWhite"
                                             << "fusion";
        QTest::newRow("a simple style too") << "Flat"
                                            << "DeepWhite"
                                            << "fusion";
        // The name goes in as "native" and comes back as "Native": the painter reports its own
        // spelling, not the caller's.
        QTest::newRow("native in any case") << "native"
                                            << "Native"
                                            << "";
        QTest::newRow("DeepBlack") << "DeepBlack"
                                   << "DeepBlack"
                                   << "fusion";
        QTest::newRow("DeepWhite") << "DeepWhite"
                                   << "DeepWhite"
                                   << "fusion";
    }
    void ChoosesThePainterOfAName()
    {
        QFETCH(QString, name);
        QFETCH(QString, painter);
        QFETCH(QString, style);
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(name);
        // A failed QVERIFY leaves the slot, so the lines below can rely on a painter being there.
        QVERIFY(skin);
        QCOMPARE(skin->Name(), painter);
        QVERIFY(skin->Style());
        // Native draws with the desktop's style, which is the first the platform offers.
        const QString expectedStyle = style.isEmpty() ? QStyleFactory::keys().value(0).toLower() : style;
        // Both sides are lowered because style names differ in case: Qt's key is "Fusion", the
        // table says "fusion".
        QCOMPARE(skin->Style()->name().toLower(), expectedStyle);
    }

    // Differs from an unknown name such as "Sepia", which gets the DeepWhite painter: here the
    // caller gets null and must check for it.
    void NoPainterForAnEmptyName() { QVERIFY(!GetSkinPainter(QString())); }

    // Earlier tests may already have asked for DeepBlack, and the list of applied overrides
    // outlives them. The test therefore expects exactly one entry in the end, not one more than at
    // the start.
    void OverridesAreAppliedOnceForTwoCalls()
    {
        const QPalette before = QApplication::palette();
        QVERIFY(GetSkinPainter(QStringLiteral("DeepBlack")));
        QVERIFY(GetSkinPainter(QStringLiteral("DeepBlack")));
        QCOMPARE(AppliedSkinColorOverrides().count(QStringLiteral("DeepBlack")), 1);
        // A second call finds them applied.
        QVERIFY(!ApplySkinColorOverrides(QStringLiteral("DeepBlack")));
        // Asking for a painter changes nothing the application shows.
        QCOMPARE(QApplication::palette(), before);
    }

    void AnswersTheColourTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("item");
        QTest::addColumn<TExpected>("expected");
        // The item travels as an int and is cast back in the test, so TSkinColor needs no
        // metatype. The number also goes into the row's tag, which keeps the tags of one painter
        // apart.
        const auto rows = [](const char *name, const QList<QPair<TSkinColor, TExpected>> &table) {
            for (const auto &[item, expected] : table)
                QTest::addRow("%s %d", name, int(item)) << QString::fromLatin1(name) << int(item) << expected;
        };
        // On the dark skin the backgrounds of content and grid rows are fixed, while the text
        // colours follow the palette.
        rows("DeepBlack", {{TSkinColor::SizeGripArea, FromPalette(QPalette::Window)},
                           {TSkinColor::PanelContent, FromPalette(QPalette::Window)},
                           {TSkinColor::DefaultContent, Fixed(0x000000)},
                           {TSkinColor::GridContent, Fixed(0x000000)},
                           {TSkinColor::DefaultContentText, FromPalette(QPalette::Text)},
                           {TSkinColor::GridContentText, FromPalette(QPalette::Text)},
                           {TSkinColor::Header, FromPalette(QPalette::Button)},
                           {TSkinColor::HeaderText, FromPalette(QPalette::ButtonText)},
                           {TSkinColor::GridEvenRow, Fixed(0x202020)},
                           {TSkinColor::GridOddRow, Fixed(0x000000)},
                           {TSkinColor::ScrollBarBackground, Fixed(0x1A1A1A)},
                           {TSkinColor::ScrollThumb, Fixed(0x4A4A4A)}});
        // The reverse of DeepBlack: content backgrounds follow the palette and the text is a fixed
        // 0x0E0E0E. Only the scroll bar colours are fixed in both.
        rows("DeepWhite", {{TSkinColor::SizeGripArea, FromPalette(QPalette::Window)},
                           {TSkinColor::PanelContent, FromPalette(QPalette::Window)},
                           {TSkinColor::DefaultContent, FromPalette(QPalette::Base)},
                           {TSkinColor::GridContent, FromPalette(QPalette::Base)},
                           {TSkinColor::DefaultContentText, Fixed(0x0E0E0E)},
                           {TSkinColor::GridContentText, Fixed(0x0E0E0E)},
                           {TSkinColor::Header, FromPalette(QPalette::Button)},
                           {TSkinColor::HeaderText, FromPalette(QPalette::ButtonText)},
                           {TSkinColor::GridEvenRow, FromPalette(QPalette::AlternateBase)},
                           {TSkinColor::GridOddRow, FromPalette(QPalette::Base)},
                           {TSkinColor::ScrollBarBackground, Fixed(0xE8E8E8)},
                           {TSkinColor::ScrollThumb, Fixed(0xBDBDBD)}});
        // No fixed colour at all, so the native painter follows its palette throughout.
        rows("Native", {{TSkinColor::SizeGripArea, FromPalette(QPalette::Window)},
                        {TSkinColor::PanelContent, FromPalette(QPalette::Window)},
                        {TSkinColor::DefaultContent, FromPalette(QPalette::Base)},
                        {TSkinColor::GridContent, FromPalette(QPalette::Base)},
                        {TSkinColor::DefaultContentText, FromPalette(QPalette::Text)},
                        {TSkinColor::GridContentText, FromPalette(QPalette::Text)},
                        {TSkinColor::Header, FromPalette(QPalette::Button)},
                        {TSkinColor::HeaderText, FromPalette(QPalette::ButtonText)},
                        {TSkinColor::GridEvenRow, FromPalette(QPalette::AlternateBase)},
                        {TSkinColor::GridOddRow, FromPalette(QPalette::Base)},
                        {TSkinColor::ScrollBarBackground, FromPalette(QPalette::Window)},
                        {TSkinColor::ScrollThumb, FromPalette(QPalette::Mid)}});
    }
    void AnswersTheColourTable()
    {
        QFETCH(QString, name);
        QFETCH(int, item);
        QFETCH(TExpected, expected);
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(name);
        QVERIFY(skin);
        // For DeepBlack's GridEvenRow the role is NoRole, so #202020 is wanted; for Native's the
        // role is AlternateBase and the painter's palette supplies the colour.
        const QColor want =
            expected.Role == QPalette::NoRole ? QColor(expected.Fixed) : skin->Palette().color(expected.Role);
        QCOMPARE(skin->Color(TSkinColor(item)), want);
        // Our skins' palettes are the ones the application installs for them.
        if (name != QLatin1String("Native"))
            QCOMPARE(skin->Palette(), SkinPalette(name));
    }

    // The upper 24 pixel rows take the header, the lower 24 show what the painter does after
    // DrawHeader has returned.
    void DrawsHeadersWithItsStyleInTheHeaderColours()
    {
        const std::unique_ptr<TSkinPainter> skin = GetSkinPainter(QStringLiteral("DeepBlack"));
        QImage image(120, 48, QImage::Format_RGB32);
        // Magenta serves as a marker: a pixel that still has it was not painted.
        image.fill(Qt::magenta);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            skin->DrawHeader(painter, QRect(0, 0, 120, 24), QStringLiteral("Column 1"), nullptr);
            // The painter still paints outside the header afterwards.
            painter.fillRect(QRect(0, 24, 120, 24), Qt::green);
        }
        // The middle of the lower half is green only if DrawHeader left no clipping or
        // transformation behind that keeps the later fill away.
        QCOMPARE(QColor(image.pixel(60, 36)), QColor(Qt::green));
        // The header's face is the header colour (the style shades it a little), and nothing of the
        // background is left.
        const QColor face(image.pixel(60, 4));
        const QColor header = skin->Color(TSkinColor::Header);
        // The limit holds for each channel by itself: 0x30 against 0x20 differs by 16 and passes,
        // 0x31 fails.
        QVERIFY2(qAbs(face.red() - header.red()) <= 16 && qAbs(face.green() - header.green()) <= 16 &&
                     qAbs(face.blue() - header.blue()) <= 16,
                 qPrintable(face.name() + QLatin1String(" for ") + header.name()));
        // Walks the full width at half the header's height, so a gap at the left or right edge is
        // found as well.
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(image.pixel(x, 12) != QColor(Qt::magenta).rgb());
    }
};

// The macro's main creates the application object that styles and palettes need. The class with
// Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TSkinPainterTest)
#include "TSkinPainterTest.moc"
