// The colours of the code editors (background, text, gutter, right edge), which follow the skin.
#pragma once

#include "ui/TColor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Tallowin {

/// What a code editor takes its own colours from. Main thread.
class IEditorTheme
{
public:
    static constexpr const char *IID = "{9FC1A6E4-FBC4-4E89-809E-24E85BFFC3C9}";
    virtual ~IEditorTheme() = default;
    virtual TColor GetColor() const = 0;
    virtual TColor GetFontColor() const = 0;
    virtual TColor GetGutterColor() const = 0;
    virtual TColor GetGutterFontColor() const = 0;
    virtual TColor GetGutterBorderColor() const = 0;
    virtual TColor GetRightEdgeColor() const = 0;
    virtual bool GetGutterGradient() const = 0;
    virtual TColor GetGutterGradientEndColor() const = 0;
    virtual TColor GetGutterGradientStartColor() const = 0;
};

/// The theme of the system colours (resolved by the views through their palette).
class TEditorTheme : public IEditorTheme
{
public:
    TColor GetColor() const override { return SystemWindow; }
    TColor GetFontColor() const override { return SystemWindowText; }
    TColor GetGutterColor() const override { return SystemButtonFace; }
    TColor GetGutterFontColor() const override { return SystemWindowText; }
    TColor GetGutterBorderColor() const override;
    TColor GetRightEdgeColor() const override;
    bool GetGutterGradient() const override { return true; }
    TColor GetGutterGradientEndColor() const override { return SystemButtonFace; }
    TColor GetGutterGradientStartColor() const override { return SystemWindow; }
};

/// The colours a skin gives the editors.
struct TEditorSkinColors
{
    TColor Content;
    TColor ContentText;
    TColor Header;
    TColor GridLine;
};

/// Where the editor theme reads the active skin's colours: empty while no skin is painted.
using TEditorSkinColorsProvider = std::function<std::optional<TEditorSkinColors>()>;
void SetEditorSkinColorsProvider(TEditorSkinColorsProvider provider);

/// The theme of the active skin: without a skin every colour falls back to `TEditorTheme`'s;
/// the gutter gradient is always off.
class TEditorThemeDX : public TEditorTheme
{
public:
    TColor GetColor() const override;
    TColor GetFontColor() const override;
    TColor GetGutterColor() const override;
    TColor GetGutterFontColor() const override;
    TColor GetGutterBorderColor() const override;
    TColor GetRightEdgeColor() const override;
    bool GetGutterGradient() const override { return false; }
};

/// The process-wide editor theme: a `TEditorThemeDX` from start-up.
IEditorTheme &EditorTheme();

} // namespace Tallowin
