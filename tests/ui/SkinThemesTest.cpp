/*
 * Checks how a theme mode is read from a name, resolved against the desktop and turned into a
 * skin, and what a skin does to the application's palette and style. The desktop's answer comes
 * from a replaceable reader and is cached, so a test that installs a reader then resets the cache,
 * since an old answer would hide the new reader, and later puts the empty reader back and resets
 * again. Palette, style and applied overrides are shared too; the test that leaves its palette
 * behind comes last, and slots run in declaration order.
 */
#include "ui/views/SkinThemes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>

using namespace Tallowin;

class SkinThemesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void NamesThemeModes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::newRow("Light") << "Light" << int(TThemeMode::Light);
        QTest::newRow("dark in lower case") << "dark" << int(TThemeMode::Dark);
        QTest::newRow("SYSTEM") << "SYSTEM" << int(TThemeMode::System);
        QTest::newRow("unknown gives the default") << "Sepia" << int(TThemeMode::Dark);
        QTest::newRow("empty gives the default") << "" << int(TThemeMode::Dark);
    }
    void NamesThemeModes()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QCOMPARE(int(StringToThemeMode(name, TThemeMode::Dark)), mode);
        // The fallback is Light here, unlike the line before, so for Dark and System a name that
        // could not be read back would show as a wrong mode instead of passing as the default.
        QCOMPARE(StringToThemeMode(ThemeModeToString(TThemeMode(mode)), TThemeMode::Light), TThemeMode(mode));
    }

    void ChoosesTheSkinForTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("desktop");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("skin");
        // The desktop is set to the opposite of the mode in this row and the next, so a skin
        // chosen by the desktop would fail: a fixed mode does not ask it.
        QTest::newRow("light") << int(TThemeMode::Light) << int(TSystemAppsTheme::Dark) << "L"
                               << "D"
                               << "L";
        QTest::newRow("dark") << int(TThemeMode::Dark) << int(TSystemAppsTheme::Light) << "L"
                              << "D"
                              << "D";
        // An empty skin name for the mode gives the built-in skin of that lightness, not the name
        // set for the other mode.
        QTest::newRow("dark, no dark skin") << int(TThemeMode::Dark) << int(TSystemAppsTheme::Light) << "L"
                                            << ""
                                            << "DeepBlack";
        QTest::newRow("light, no light skin") << int(TThemeMode::Light) << int(TSystemAppsTheme::Light) << ""
                                              << "D"
                                              << "DeepWhite";
        QTest::newRow("system, dark desktop") << int(TThemeMode::System) << int(TSystemAppsTheme::Dark) << "L"
                                              << "D"
                                              << "D";
        QTest::newRow("system, light desktop") << int(TThemeMode::System) << int(TSystemAppsTheme::Light) << "L"
                                               << "D"
                                               << "L";
        QTest::newRow("system, unknown counts as light")
            << int(TThemeMode::System) << int(TSystemAppsTheme::Unknown) << "L"
            << "D"
            << "L";
    }
    void ChoosesTheSkinForTheMode()
    {
        QFETCH(int, mode);
        QFETCH(int, desktop);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        QFETCH(QString, skin);
        SetSystemAppsThemeReader([desktop] { return TSystemAppsTheme(desktop); });
        ResetSystemThemeCache();
        QCOMPARE(SkinNameForThemeMode(TThemeMode(mode), light, dark), skin);
        SetSystemAppsThemeReader({});
        ResetSystemThemeCache();
    }

    void CachesTheDesktopAnswerUntilReset()
    {
        int reads = 0;
        SetSystemAppsThemeReader([&reads] {
            ++reads;
            return TSystemAppsTheme::Dark;
        });
        ResetSystemThemeCache();
        QCOMPARE(ResolveThemeMode(TThemeMode::System), TThemeMode::Dark);
        QCOMPARE(ResolveThemeMode(TThemeMode::System), TThemeMode::Dark);
        QCOMPARE(reads, 1);
        ResetSystemThemeCache();
        ResolveThemeMode(TThemeMode::System);
        QCOMPARE(reads, 2);
        // The lambda refers to the local counter, so the reader has to be out before reads ends;
        // the reset drops the Dark it left in the cache.
        SetSystemAppsThemeReader({});
        ResetSystemThemeCache();
    }

    void ClassifiesSkins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("DeepBlack") << "DeepBlack" << true << "DeepBlack";
        QTest::newRow("DeepWhite") << "DeepWhite" << false << "DeepWhite";
        // The lightness test goes by the name as given and does not know the old one; an old name
        // has to pass through NormalizeSkinName before IsDarkSkin can answer for it.
        QTest::newRow("old name") << "OstrelBlack" << false << "DeepBlack";
        QTest::newRow("old name in other case") << "ostrelblack" << false << "DeepBlack";
        QTest::newRow("other style") << "Native" << false << "Native";
    }
    void ClassifiesSkins()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, normalized);
        QCOMPARE(IsDarkSkin(name), dark);
        QCOMPARE(NormalizeSkinName(name), normalized);
    }

    void TheLightnessRule()
    {
        QVERIFY(IsDarkColor(QColor(0, 0, 0)));
        QVERIFY(!IsDarkColor(QColor(255, 255, 255)));
        // 30 x 165 + 59 x 165 + 11 x 165 = 16500: not below.
        QVERIFY(!IsDarkColor(QColor(165, 165, 165)));
        // 30 x 164 + 59 x 165 + 11 x 165 = 16470, so one step less of red already falls below the
        // bound of 16500.
        QVERIFY(IsDarkColor(QColor(164, 165, 165)));
    }

    void ListsTheStylesAndSkins()
    {
        // The entry must be gone afterwards: the function replaces the list and does not append to
        // it.
        QStringList list = {QStringLiteral("stale")};
        ListBarStyles(list);
        QCOMPARE(list, QStringList({"Flat", "Standard", "Ultra Flat", "Office", "Native", "DeepBlack", "DeepWhite"}));
    }

    void ListsTheSkinsOfAMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("desktop");
        QTest::addColumn<QStringList>("skins");
        const QStringList light = {"Flat", "Standard", "Ultra Flat", "Office", "Native", "DeepWhite"};
        const QStringList dark = {"DeepBlack"};
        QTest::newRow("light") << int(TThemeMode::Light) << int(TSystemAppsTheme::Dark) << light;
        QTest::newRow("dark") << int(TThemeMode::Dark) << int(TSystemAppsTheme::Light) << dark;
        QTest::newRow("system on a dark desktop") << int(TThemeMode::System) << int(TSystemAppsTheme::Dark) << dark;
        QTest::newRow("system on a light desktop") << int(TThemeMode::System) << int(TSystemAppsTheme::Light) << light;
    }
    void ListsTheSkinsOfAMode()
    {
        QFETCH(int, mode);
        QFETCH(int, desktop);
        QFETCH(QStringList, skins);
        SetSystemAppsThemeReader([desktop] { return TSystemAppsTheme(desktop); });
        ResetSystemThemeCache();
        QStringList list = {QStringLiteral("stale")};
        ListSkinsForThemeMode(TThemeMode(mode), list);
        // The reader is put back before the first comparison, because a failing QCOMPARE returns
        // from the function at once.
        SetSystemAppsThemeReader({});
        ResetSystemThemeCache();
        QCOMPARE(list, skins);
        for (const QString &name : std::as_const(list))
            QCOMPARE(IsDarkSkinName(name), IsDarkSkin(name));
    }

    void AppliesTheOverridesOncePerSkinAndLeavesTheApplicationAlone()
    {
        const QPalette before = QApplication::palette();
        // Taken before the first call, because overrides stay applied for the whole process: the
        // call reports true only if DeepBlack is not in this list yet.
        const QStringList applied = AppliedSkinColorOverrides();
        const bool first = ApplySkinColorOverrides(QStringLiteral("deepblack"));
        QCOMPARE(first, !applied.contains(QStringLiteral("DeepBlack")));
        // The skin counts as applied under its proper spelling, so the call with "deepblack" above
        // already covers it.
        QVERIFY(!ApplySkinColorOverrides(QStringLiteral("DeepBlack")));
        QVERIFY(!ApplySkinColorOverrides(QStringLiteral("Office")));
        QVERIFY(!ApplySkinColorOverrides(QString()));
        QCOMPARE(AppliedSkinColorOverrides().count(QStringLiteral("DeepBlack")), 1);
        QVERIFY(!AppliedSkinColorOverrides().contains(QStringLiteral("Office")));
        QCOMPARE(QApplication::palette(), before);
    }

    void InstallsOurPalettesOnly()
    {
        InstallSkinPalette(QStringLiteral("DeepBlack"));
        QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0, 0, 0));
        QCOMPARE(QApplication::palette().color(QPalette::AlternateBase), QColor(0x20, 0x20, 0x20));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        InstallSkinPalette(QStringLiteral("Native"));
        // Native has no palette of ours, so the call changes nothing and the black of DeepBlack is
        // still there.
        QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(0, 0, 0));
        InstallSkinPalette(QStringLiteral("DeepWhite"));
        QCOMPARE(QApplication::palette().color(QPalette::Text), QColor(0x0E, 0x0E, 0x0E));
    }
};

// Unlike the guiless main of the other tests this makes a QApplication, which the palette and
// style calls need.
QTEST_MAIN(SkinThemesTest)
#include "SkinThemesTest.moc"
