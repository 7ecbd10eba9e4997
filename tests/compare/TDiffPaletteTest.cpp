/*
 * Checks that a palette built from just a background and a text colour derives the rest by fixed
 * mixing, and that each kind of row is given the right colour. Qt Test runs a function ending in
 * _data first and then its partner once per row of that table. The tables hold the expected
 * colours as plain numbers, so a mistake in the mixing cannot appear on both sides of a
 * comparison. A row picks its colour by name, through a table of pointers to members.
 */
#include "compare/views/TDiffPalette.h"

#include <QtTest>

using namespace Tallowin;

namespace {

using TMember = QColor TDiffPalette::*;

// Ties a colour's name, as the data rows spell it, to its member. A colour that is missing here
// cannot be looked up, and its row then fails.
struct TNamedMember
{
    const char *Name;
    TMember Member;
};

// Every colour of the palette, in its order.
const TNamedMember Members[] = {
    {"Back", &TDiffPalette::Back},
    {"Text", &TDiffPalette::Text},
    {"Gutter", &TDiffPalette::Gutter},
    {"GutterText", &TDiffPalette::GutterText},
    {"GutterActive", &TDiffPalette::GutterActive},
    {"Header", &TDiffPalette::Header},
    {"HeaderText", &TDiffPalette::HeaderText},
    {"Divider", &TDiffPalette::Divider},
    {"Filler", &TDiffPalette::Filler},
    {"DeleteBack", &TDiffPalette::DeleteBack},
    {"DeleteInline", &TDiffPalette::DeleteInline},
    {"InsertBack", &TDiffPalette::InsertBack},
    {"InsertInline", &TDiffPalette::InsertInline},
    {"ModifyBack", &TDiffPalette::ModifyBack},
    {"ModifyInline", &TDiffPalette::ModifyInline},
    {"InlineText", &TDiffPalette::InlineText},
    {"CurrentRow", &TDiffPalette::CurrentRow},
    {"MapBack", &TDiffPalette::MapBack},
    {"MapViewport", &TDiffPalette::MapViewport},
    {"ScrollBack", &TDiffPalette::ScrollBack},
    {"ScrollThumb", &TDiffPalette::ScrollThumb},
    {"ScrollThumbHot", &TDiffPalette::ScrollThumbHot},
    {"ScrollArrow", &TDiffPalette::ScrollArrow},
};

QColor Grey(int v)
{
    return QColor(v, v, v);
}

} // namespace

class TDiffPaletteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DerivesEveryColour_data();
    void DerivesEveryColour();
    void PresetsFollowTheRule();
    void ChoosesTintsByLuminance_data();
    void ChoosesTintsByLuminance();
    void MapsRowKindsToColours();
};

void TDiffPaletteTest::DerivesEveryColour_data()
{
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("expected");

    // Worked out by hand: channel = (back (100 - p) + other p) div 100, tints (14, 34) on a light
    // background and (26, 50) on a dark one.
    const QColor white = Grey(255), ink = Grey(31);
    // Gutter's 237 is what p = 8 gives: (255 * 92 + 31 * 8) div 100 = 23708 div 100. For
    // DeleteBack the other colour is (224, 32, 32) with p = 14: red is (21930 + 3136) div 100 =
    // 250, green and blue are (21930 + 448) div 100 = 223.
    const QList<QPair<QString, QColor>> light = {
        {"Back", white},
        {"Text", ink},
        {"Gutter", Grey(237)},
        {"GutterText", Grey(154)},
        {"GutterActive", ink},
        {"Header", Grey(228)},
        {"HeaderText", ink},
        {"Divider", Grey(199)},
        {"Filler", Grey(232)},
        {"DeleteBack", QColor(250, 223, 223)},
        {"DeleteInline", QColor(244, 179, 179)},
        {"InsertBack", QColor(226, 243, 226)},
        {"InsertInline", QColor(184, 228, 184)},
        {"ModifyBack", QColor(223, 238, 250)},
        {"ModifyInline", QColor(179, 215, 244)},
        {"InlineText", QColor(0, 0, 0)},
        {"CurrentRow", Grey(64)},
        {"MapBack", Grey(232)},
        {"MapViewport", Grey(176)},
        {"ScrollBack", Grey(241)},
        {"ScrollThumb", Grey(205)},
        {"ScrollThumbHot", Grey(178)},
        {"ScrollArrow", Grey(131)},
    };
    for (const auto &[name, colour] : light)
        QTest::addRow("light %s", qPrintable(name)) << white << ink << name << colour;

    const QColor dark = Grey(30), paper = Grey(220);
    // The same shares of the text colour now lighten the background: p = 8 gives (30 * 92 + 220 *
    // 8) div 100 = 45 for Gutter. The tints take the larger shares, so DeleteBack's red is (30 *
    // 74 + 224 * 26) div 100 = 80.
    const QList<QPair<QString, QColor>> darkRows = {
        {"Back", dark},
        {"Text", paper},
        {"Gutter", Grey(45)},
        {"GutterText", Grey(115)},
        {"GutterActive", paper},
        {"Header", Grey(52)},
        {"HeaderText", paper},
        {"Divider", Grey(77)},
        {"Filler", Grey(49)},
        {"DeleteBack", QColor(80, 30, 30)},
        {"DeleteInline", QColor(127, 31, 31)},
        {"InsertBack", QColor(34, 67, 34)},
        {"InsertInline", QColor(39, 103, 39)},
        {"ModifyBack", QColor(30, 58, 80)},
        {"ModifyInline", QColor(31, 84, 127)},
        {"InlineText", QColor(255, 255, 255)},
        {"CurrentRow", Grey(191)},
        {"MapBack", Grey(49)},
        {"MapViewport", Grey(96)},
        {"ScrollBack", Grey(41)},
        {"ScrollThumb", Grey(71)},
        {"ScrollThumbHot", Grey(94)},
        {"ScrollArrow", Grey(134)},
    };
    for (const auto &[name, colour] : darkRows)
        QTest::addRow("dark %s", qPrintable(name)) << dark << paper << name << colour;
}

void TDiffPaletteTest::DerivesEveryColour()
{
    QFETCH(QColor, back);
    QFETCH(QColor, text);
    QFETCH(QString, name);
    QFETCH(QColor, expected);
    const TDiffPalette palette = TDiffPalette::From(back, text);
    // A linear search turns the row's name back into a pointer to member. The check after it must
    // come before the dereference, because an unknown name leaves the iterator at the end of the
    // table.
    const auto it = std::find_if(std::begin(Members), std::end(Members),
                                 [&](const TNamedMember &m) { return name == QLatin1String(m.Name); });
    QVERIFY(it != std::end(Members));
    QCOMPARE(palette.*(it->Member), expected);
}

void TDiffPaletteTest::PresetsFollowTheRule()
{
    const TDiffPalette light = TDiffPalette::Light();
    // The presets must equal what From gives for these two greys, so a change to a single preset
    // colour fails here.
    QCOMPARE(light, TDiffPalette::From(Grey(255), Grey(31)));
    QCOMPARE(light.Back, QColor(Qt::white));
    QCOMPARE(light.DeleteBack, QColor(250, 223, 223));
    QCOMPARE(light.InlineText, QColor(Qt::black));

    const TDiffPalette dark = TDiffPalette::Dark();
    QCOMPARE(dark, TDiffPalette::From(Grey(30), Grey(220)));
    QCOMPARE(Luminance(dark.Back), 30);
    // 26 and 50 are the dark shares for the row tint and the stronger inline tint. Using 14 and 34
    // here would mean that the background was taken for a light one.
    QCOMPARE(dark.DeleteBack, MixColors(Grey(30), QColor(224, 32, 32), 26));
    QCOMPARE(dark.DeleteInline, MixColors(Grey(30), QColor(224, 32, 32), 50));
    QCOMPARE(dark.InlineText, QColor(Qt::white));
}

void TDiffPaletteTest::ChoosesTintsByLuminance_data()
{
    QTest::addColumn<QColor>("back");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<QColor>("deleteBack");
    QTest::addColumn<QColor>("inlineText");
    // This row and the next pin the border between light and dark. At 128 red is (128 * 86 + 224 *
    // 14) div 100 = 141. At 127 the dark share applies and red is (127 * 74 + 224 * 26) div 100 =
    // 152.
    QTest::newRow("exactly 128 counts as light") << Grey(128) << 128 << QColor(141, 114, 114) << QColor(Qt::black);
    QTest::newRow("127 counts as dark") << QColor(127, 128, 128) << 127 << QColor(152, 103, 103) << QColor(Qt::white);
    // Luminance weighs the channels unequally: full green counts as 149 and full blue as 29, so
    // one lands on the light side and the other on the dark side although both have a single
    // channel at 255.
    QTest::newRow("pure green is light") << QColor(0, 255, 0) << 149 << QColor(31, 223, 4) << QColor(Qt::black);
    QTest::newRow("pure blue is dark") << QColor(0, 0, 255) << 29 << QColor(58, 8, 197) << QColor(Qt::white);
}

void TDiffPaletteTest::ChoosesTintsByLuminance()
{
    QFETCH(QColor, back);
    QFETCH(int, luminance);
    QFETCH(QColor, deleteBack);
    QFETCH(QColor, inlineText);
    QCOMPARE(Luminance(back), luminance);
    // The text colour plays no part in the two colours checked below, so black serves for light
    // and dark backgrounds alike.
    const TDiffPalette palette = TDiffPalette::From(back, QColor(Qt::black));
    QCOMPARE(palette.DeleteBack, deleteBack);
    QCOMPARE(palette.InlineText, inlineText);
}

void TDiffPaletteTest::MapsRowKindsToColours()
{
    const TDiffPalette p = TDiffPalette::Light();
    QCOMPARE(p.ColorOf(TDiffLineKind::dlkEqual), p.Back);
    QCOMPARE(p.ColorOf(TDiffLineKind::dlkModify), p.ModifyBack);
    QCOMPARE(p.ColorOf(TDiffLineKind::dlkDelete), p.DeleteBack);
    QCOMPARE(p.ColorOf(TDiffLineKind::dlkInsert), p.InsertBack);
    // An equal row has no inline tint of its own and falls back to the plain background.
    QCOMPARE(p.InlineColorOf(TDiffLineKind::dlkEqual), p.Back);
    QCOMPARE(p.InlineColorOf(TDiffLineKind::dlkModify), p.ModifyInline);
    QCOMPARE(p.InlineColorOf(TDiffLineKind::dlkDelete), p.DeleteInline);
    QCOMPARE(p.InlineColorOf(TDiffLineKind::dlkInsert), p.InsertInline);
}

// The guiless main creates no GUI application, which QColor as a plain value type does not need.
// The moc include has to follow the class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TDiffPaletteTest)
#include "TDiffPaletteTest.moc"
