/*
 * Derives the colours of the side-by-side diff view from one background and one text colour. From
 * measures the background's luminance once, takes its blend strengths from that, and mixes neutral
 * parts towards the text colour and change colours towards three fixed hues. ColorOf and
 * InlineColorOf then pick from the finished palette by row kind.
 */
#include "compare/views/TDiffPalette.h"

namespace Tallowin {

namespace {

const QColor HueRed(224, 32, 32);
const QColor HueGreen(48, 176, 48);
const QColor HueBlue(32, 138, 224);

} // namespace

int Luminance(const QColor &color)
{
    // The weights add up to 1000, so a grey gives its own value: (30, 30, 30) gives 30.
    return (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
}

QColor MixColors(const QColor &c1, const QColor &c2, int percent)
{
    // Integer division truncates: white taken 14 percent towards HueRed has red (255 * 86 + 224 *
    // 14) / 100 = 250. Keep percent within 0 to 100, or a channel can leave 0 to 255 and the
    // QColor becomes invalid.
    const auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

TDiffPalette TDiffPalette::From(const QColor &back, const QColor &text)
{
    const bool light = Luminance(back) >= 128;
    const int tint = light ? 14 : 26;
    const int strong = light ? 34 : 50;

    TDiffPalette p;
    p.Back = back;
    p.Text = text;
    p.Gutter = MixColors(back, text, 8);
    p.GutterText = MixColors(back, text, 45);
    p.GutterActive = text;
    p.Header = MixColors(back, text, 12);
    p.HeaderText = text;
    p.Divider = MixColors(back, text, 25);
    p.Filler = MixColors(back, text, 10);
    p.DeleteBack = MixColors(back, HueRed, tint);
    p.DeleteInline = MixColors(back, HueRed, strong);
    p.InsertBack = MixColors(back, HueGreen, tint);
    p.InsertInline = MixColors(back, HueGreen, strong);
    p.ModifyBack = MixColors(back, HueBlue, tint);
    p.ModifyInline = MixColors(back, HueBlue, strong);
    p.InlineText = light ? QColor(Qt::black) : QColor(Qt::white);
    p.CurrentRow = MixColors(back, text, 85);
    // Copies Filler, so it has to come after Filler is set.
    p.MapBack = p.Filler;
    p.MapViewport = MixColors(back, text, 35);
    p.ScrollBack = MixColors(back, text, 6);
    p.ScrollThumb = MixColors(back, text, 22);
    p.ScrollThumbHot = MixColors(back, text, 34);
    p.ScrollArrow = MixColors(back, text, 55);
    return p;
}

TDiffPalette TDiffPalette::Light()
{
    return From(QColor(255, 255, 255), QColor(31, 31, 31));
}

TDiffPalette TDiffPalette::Dark()
{
    return From(QColor(30, 30, 30), QColor(220, 220, 220));
}

QColor TDiffPalette::ColorOf(TDiffLineKind kind) const
{
    return ByKind(kind, ModifyBack, DeleteBack, InsertBack);
}

QColor TDiffPalette::InlineColorOf(TDiffLineKind kind) const
{
    return ByKind(kind, ModifyInline, DeleteInline, InsertInline);
}

QColor TDiffPalette::ByKind(TDiffLineKind kind, const QColor &modify, const QColor &remove, const QColor &insert) const
{
    switch (kind) {
    case TDiffLineKind::dlkModify:
        return modify;
    case TDiffLineKind::dlkDelete:
        return remove;
    case TDiffLineKind::dlkInsert:
        return insert;
    case TDiffLineKind::dlkEqual:
        break;
    }
    return Back;
}

} // namespace Tallowin
