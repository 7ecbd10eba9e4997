// The user-interface part of the settings object that views read and bind to.
#pragma once

#include "ui/UISettingsTypes.h"

#include <string_view>

namespace Tallowin {

// Only pointers to these two classes appear below, so declaring them is enough; code that uses a
// font or the list itself must include the full type.
class TFont;
class TQeltSyntaxHighlighterList;

/// Fonts, grid, editor and toolbar settings. Implemented by the settings object of the
/// application shell (registered by main); each key also notifies its name. Fonts and the
/// highlighter list are owned by the settings: a setter copies. Main thread.
class IUISettings
{
public:
    // A constexpr static member is implicitly inline, so the header needs no separate definition
    // in a source file.
    static constexpr std::string_view InterfaceId = "{F263D053-1D41-4F9A-9A7F-8C962A04B33C}";

    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~IUISettings() = default;

    // Because the setter copies, the font passed in stays the caller's to free, and changing it
    // afterwards does not change the setting.
    virtual void SetApplicationFont(TFont *value) = 0;
    virtual void SetMenuFont(TFont *value) = 0;
    virtual void SetEditorFont(TFont *value) = 0;
    // The getters are const but hand out a non-const pointer to the settings' own font; callers
    // must not delete it.
    virtual TFont *ApplicationFont() const = 0;
    virtual TFont *MenuFont() const = 0;
    virtual TFont *EditorFont() const = 0;

    // Each switch is a pair of pure virtuals, so an implementation stays abstract until it
    // overrides both the getter and the setter.
    virtual bool ShowFilter() const = 0;
    virtual void SetShowFilter(bool value) = 0;
    virtual bool CellSelect() const = 0;
    virtual void SetCellSelect(bool value) = 0;
    virtual bool ShowCellHints() const = 0;
    virtual void SetShowCellHints(bool value) = 0;
    virtual bool CellAutoHeight() const = 0;
    virtual void SetCellAutoHeight(bool value) = 0;
    virtual bool ShowImages() const = 0;
    virtual void SetShowImages(bool value) = 0;
    virtual bool ShowNullValues() const = 0;
    virtual void SetShowNullValues(bool value) = 0;
    virtual bool ShowHyperlinks() const = 0;
    virtual void SetShowHyperlinks(bool value) = 0;
    virtual bool ThumbTracking() const = 0;
    virtual void SetThumbTracking(bool value) = 0;

    virtual int MaxTextSize() const = 0;
    virtual TShowResults ShowResults() const = 0;
    virtual void SetMaxTextSize(int value) = 0;
    virtual void SetShowResults(TShowResults value) = 0;

    virtual bool WordWrap() const = 0;
    virtual void SetWordWrap(bool value) = 0;
    virtual int TabWidth() const = 0;
    virtual void SetTabWidth(int value) = 0;
    virtual bool AutoSaveFiles() const = 0;
    virtual void SetAutoSaveFiles(bool value) = 0;
    virtual bool ShowEditButtons() const = 0;
    virtual void SetShowEditButtons(bool value) = 0;
    virtual bool HighlightSuspiciousValues() const = 0;
    virtual void SetHighlightSuspiciousValues(bool value) = 0;
    virtual bool LargeToolbarIcons() const = 0;
    virtual void SetLargeToolbarIcons(bool value) = 0;
    virtual bool SmartTabs() const = 0;
    virtual void SetSmartTabs(bool value) = 0;
    // Lends the settings' own list; ownership does not pass to the caller.
    virtual TQeltSyntaxHighlighterList *Highlighters() const = 0;
    virtual void SetHighlighters(TQeltSyntaxHighlighterList *value) = 0;
    virtual bool ImmediateEditor() const = 0;
    virtual void SetImmediateEditor(bool value) = 0;

    // The alignment types are passed by value and come in through ui/UISettingsTypes.h.
    virtual TQeltHorzAlignment HorzAlignment() const = 0;
    virtual TQeltVertAlignment VertAlignment() const = 0;
    virtual void SetHorzAlignment(TQeltHorzAlignment value) = 0;
    virtual void SetVertAlignment(TQeltVertAlignment value) = 0;
    virtual bool AlignmentFixed() const = 0;
    virtual void SetAlignmentFixed(bool value) = 0;
};

} // namespace Tallowin
