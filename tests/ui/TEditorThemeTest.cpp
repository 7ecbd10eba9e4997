/*
 * Checks the colours that the two editor themes report, first with no skin and then with a skin
 * made up by the test. The skin reaches a theme through one provider function shared by the whole
 * process, so each test installs the provider it needs before it reads a colour. The data rows of
 * the second test hold the skin's input colours and the colours a theme must derive from them.
 * Both tests go through the public getters alone.
 */
#include "ui/IEditorTheme.h"

#include <QTest>

using namespace Tallowin;

class TEditorThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FallsBackToTheSystemColoursWithoutASkin()
    {
        // An empty provider stands for having no skin, whatever was installed before.
        SetEditorSkinColorsProvider({});
        const TEditorTheme plain;
        const TEditorThemeDX skinned;
        // Both themes are read through the interface, so one list of expectations holds for the
        // two classes.
        for (const IEditorTheme *theme :
             {static_cast<const IEditorTheme *>(&plain), static_cast<const IEditorTheme *>(&skinned)}) {
            QCOMPARE(theme->GetColor(), SystemWindow);
            QCOMPARE(theme->GetFontColor(), SystemWindowText);
            QCOMPARE(theme->GetGutterColor(), SystemButtonFace);
            QCOMPARE(theme->GetGutterFontColor(), SystemWindowText);
            // Without a skin the two line colours are a fixed grey and not one of the system
            // colours.
            QCOMPARE(theme->GetGutterBorderColor(), TColor::FromRGB(0xC0, 0xC0, 0xC0));
            QCOMPARE(theme->GetRightEdgeColor(), TColor::FromRGB(0xC0, 0xC0, 0xC0));
            QCOMPARE(theme->GetGutterGradientEndColor(), SystemButtonFace);
            QCOMPARE(theme->GetGutterGradientStartColor(), SystemWindow);
        }
        // The gradient is the one point where the themes differ without a skin: the plain one has
        // it, the skinned one and the shared EditorTheme() do not.
        QVERIFY(plain.GetGutterGradient());
        QVERIFY(!skinned.GetGutterGradient());
        QVERIFY(!EditorTheme().GetGutterGradient());
    }

    void FollowsTheSkin_data()
    {
        QTest::addColumn<TColor>("content");
        QTest::addColumn<TColor>("header");
        QTest::addColumn<TColor>("background");
        QTest::addColumn<TColor>("gutter");
        QTest::addColumn<TColor>("gutterFont");
        // Half-way to black on a dark skin, to white on a light one.
        QTest::newRow("dark") << TColor::FromRGB(0x40, 0x40, 0x40) << TColor::FromRGB(0x60, 0x60, 0x60)
                              << TColor::FromRGB(0x20, 0x20, 0x20) << TColor::FromRGB(0x30, 0x30, 0x30)
                              << TColor::FromRGB(0xC0, 0xC0, 0xC0);
        // Each channel goes half-way to 255, rounded up: content 0xF0 is 240, (240 + 255) / 2 =
        // 247.5, which gives 248 or 0xF8. The gutter font lies 63 away from black here and 63 away
        // from white in the dark row.
        QTest::newRow("light") << TColor::FromRGB(0xF0, 0xF0, 0xF0) << TColor::FromRGB(0xE0, 0xE0, 0xE0)
                               << TColor::FromRGB(0xF8, 0xF8, 0xF8) << TColor::FromRGB(0xF0, 0xF0, 0xF0)
                               << TColor::FromRGB(0x3F, 0x3F, 0x3F);
    }
    void FollowsTheSkin()
    {
        QFETCH(TColor, content);
        QFETCH(TColor, header);
        QFETCH(TColor, background);
        QFETCH(TColor, gutter);
        QFETCH(TColor, gutterFont);
        // The channels all differ, so a getter that mixed up text and line, or red and blue, would
        // show.
        const TColor text = TColor::FromRGB(1, 2, 3);
        const TColor line = TColor::FromRGB(4, 5, 6);
        // The lambda reads this function's locals by reference, which is why the last statement
        // replaces it with an empty provider.
        SetEditorSkinColorsProvider([&] { return TEditorSkinColors{content, text, header, line}; });
        const TEditorThemeDX theme;
        QCOMPARE(theme.GetColor(), background);
        QCOMPARE(theme.GetFontColor(), text);
        QCOMPARE(theme.GetGutterColor(), gutter);
        QCOMPARE(theme.GetGutterFontColor(), gutterFont);
        QCOMPARE(theme.GetGutterBorderColor(), line);
        QCOMPARE(theme.GetRightEdgeColor(), line);
        QVERIFY(!theme.GetGutterGradient());
        // The gradient end does not follow the skin: it stays the system colour in both rows.
        QCOMPARE(theme.GetGutterGradientEndColor(), SystemButtonFace);
        SetEditorSkinColorsProvider({});
    }
};

QTEST_GUILESS_MAIN(TEditorThemeTest)
#include "TEditorThemeTest.moc"
