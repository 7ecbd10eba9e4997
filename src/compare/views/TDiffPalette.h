// The colours of the side-by-side diff view and its scroll bars, all derived from a background
// and a text colour so that the light and the dark look follow one rule.
#pragma once

#include "compare/TTextComparison.h"

#include <QColor>

namespace Tallowin {

/// Which base colours the diff view asks for.
enum class TDiffThemeMode : quint8 { dtmAuto, dtmLight, dtmDark };

/// (299 R + 587 G + 114 B) div 1000.
int Luminance(const QColor &color);
/// Channel by channel (c1 (100 - percent) + c2 percent) div 100.
QColor MixColors(const QColor &c1, const QColor &c2, int percent);

/// The 23 colours a diff view paints with. A value type; callers pass resolved colours (the
/// QColor of a palette role, never a role itself).
struct TDiffPalette
{
    QColor Back;
    QColor Text;
    QColor Gutter;
    QColor GutterText;
    QColor GutterActive;
    QColor Header;
    QColor HeaderText;
    QColor Divider;
    QColor Filler;
    QColor DeleteBack;
    QColor DeleteInline;
    QColor InsertBack;
    QColor InsertInline;
    QColor ModifyBack;
    QColor ModifyInline;
    QColor InlineText;
    QColor CurrentRow;
    QColor MapBack;
    QColor MapViewport;
    QColor ScrollBack;
    QColor ScrollThumb;
    QColor ScrollThumbHot;
    QColor ScrollArrow;

    /// The palette derived from a background and a text colour; a background of luminance 128 or
    /// more counts as light.
    static TDiffPalette From(const QColor &back, const QColor &text);
    /// From(white, (31, 31, 31)).
    static TDiffPalette Light();
    /// From((30, 30, 30), (220, 220, 220)).
    static TDiffPalette Dark();

    /// The row background of kind (Back for dlkEqual).
    QColor ColorOf(TDiffLineKind kind) const;
    /// The highlight of changed characters of kind (Back for dlkEqual).
    QColor InlineColorOf(TDiffLineKind kind) const;

    friend bool operator==(const TDiffPalette &, const TDiffPalette &) = default;

private:
    /// modify, remove or insert for their kinds, Back for dlkEqual.
    QColor ByKind(TDiffLineKind kind, const QColor &modify, const QColor &remove, const QColor &insert) const;
};

} // namespace Tallowin
