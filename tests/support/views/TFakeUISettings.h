// Fake UI settings for view tests: every setting held in memory, the editor ones published and
// announced by name as the settings object does; and a text popup that counts its calls.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "ui/IQeltTextPopup.h"
#include "ui/IUISettings.h"
#include "ui/TFont.h"

#include <memory>

namespace Tallowin::Test {

/// The UI settings with defaults; EditorFont, MenuFont, TabWidth, SmartTabs, WordWrap and
/// ImmediateEditor are published.
class TFakeUISettings : public TNotifyPropertyChanged, public IUISettings
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TFont *EditorFont READ EditorFont WRITE SetEditorFont)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool SmartTabs READ SmartTabs WRITE SetSmartTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(Tallowin::TFont *MenuFont READ MenuFont WRITE SetMenuFont)
    Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
public:
    // Gives the editor font a fixed-pitch face at size 10; the other two fonts keep TFont's
    // defaults. The body can dereference FEditorFont because member initializers run before it.
    TFakeUISettings();

    // The three font setters assign into a font this object owns and don't keep the caller's
    // pointer, so pointers handed out by the getters stay the same after a change. ApplicationFont
    // is announced like the others, though this class declares no Q_PROPERTY for it.
    void SetApplicationFont(TFont *value) override { Assign(FApplicationFont, value, "ApplicationFont"); }
    void SetMenuFont(TFont *value) override { Assign(FMenuFont, value, "MenuFont"); }
    void SetEditorFont(TFont *value) override { Assign(FEditorFont, value, "EditorFont"); }
    // The font getters return non-owning pointers, valid as long as this settings object lives.
    TFont *ApplicationFont() const override { return FApplicationFont.get(); }
    TFont *MenuFont() const override { return FMenuFont.get(); }
    TFont *EditorFont() const override { return FEditorFont.get(); }

    // Here and below, a setting whose getter returns a constant drops what its setter receives and
    // announces nothing.
    bool ShowFilter() const override { return false; }
    void SetShowFilter(bool) override {}
    bool CellSelect() const override { return false; }
    void SetCellSelect(bool) override {}
    bool ShowCellHints() const override { return false; }
    void SetShowCellHints(bool) override {}
    bool CellAutoHeight() const override { return false; }
    void SetCellAutoHeight(bool) override {}
    bool ShowImages() const override { return false; }
    void SetShowImages(bool) override {}
    bool ShowNullValues() const override { return false; }
    void SetShowNullValues(bool) override {}
    bool ShowHyperlinks() const override { return false; }
    void SetShowHyperlinks(bool) override {}
    bool ThumbTracking() const override { return false; }
    void SetThumbTracking(bool) override {}

    int MaxTextSize() const override { return 0; }
    TShowResults ShowResults() const override { return TShowResults::srGrid; }
    void SetMaxTextSize(int) override {}
    void SetShowResults(TShowResults) override {}

    bool WordWrap() const override { return FWordWrap; }
    // The text passed on is spelled like the Q_PROPERTY, so a listener can look the property up by
    // the name it receives.
    void SetWordWrap(bool value) override { Store(FWordWrap, value, "WordWrap"); }
    int TabWidth() const override { return FTabWidth; }
    void SetTabWidth(int value) override { Store(FTabWidth, value, "TabWidth"); }
    bool AutoSaveFiles() const override { return false; }
    void SetAutoSaveFiles(bool) override {}
    bool ShowEditButtons() const override { return false; }
    void SetShowEditButtons(bool) override {}
    bool HighlightSuspiciousValues() const override { return false; }
    void SetHighlightSuspiciousValues(bool) override {}
    bool LargeToolbarIcons() const override { return false; }
    void SetLargeToolbarIcons(bool) override {}
    bool SmartTabs() const override { return FSmartTabs; }
    void SetSmartTabs(bool value) override { Store(FSmartTabs, value, "SmartTabs"); }
    // Hands out the list GlobalHighlighters refers to, not one owned by this fake: a change a test
    // makes there outlives this object.
    TQeltSyntaxHighlighterList *Highlighters() const override;
    void SetHighlighters(TQeltSyntaxHighlighterList *) override {}
    bool ImmediateEditor() const override { return FImmediateEditor; }
    void SetImmediateEditor(bool value) override { Store(FImmediateEditor, value, "ImmediateEditor"); }

    TQeltHorzAlignment HorzAlignment() const override { return TQeltHorzAlignment::taDefault; }
    TQeltVertAlignment VertAlignment() const override { return TQeltVertAlignment::taVDefault; }
    void SetHorzAlignment(TQeltHorzAlignment) override {}
    void SetVertAlignment(TQeltVertAlignment) override {}
    bool AlignmentFixed() const override { return false; }
    void SetAlignmentFixed(bool) override {}

private:
    // Ignores a null value and one equal to the current font, without an announcement. Otherwise
    // the content is assigned first and name is announced after it, so a listener that reads the
    // getter finds the new font.
    void Assign(const std::unique_ptr<TFont> &font, TFont *value, const char *name);
    // T is deduced from both field and value, so the two must have the same type. On a fresh
    // object SetTabWidth(4) is silent because FTabWidth is already 4; SetTabWidth(8) stores 8 and
    // announces "TabWidth".
    template <class T> void Store(T &field, T value, const char *name)
    {
        if (field == value)
            return;
        // The field changes before the announcement; in the other order a listener reading the
        // getter would still see the old value.
        field = value;
        NotifyPropertyChanged(QString::fromLatin1(name));
    }

    // The fonts exist from construction on and are only assigned into, never replaced, which is
    // why Assign and the getters need no null check.
    std::unique_ptr<TFont> FApplicationFont = std::make_unique<TFont>();
    std::unique_ptr<TFont> FMenuFont = std::make_unique<TFont>();
    std::unique_ptr<TFont> FEditorFont = std::make_unique<TFont>();
    int FTabWidth = 4;
    bool FSmartTabs = true;
    bool FWordWrap = false;
    bool FImmediateEditor = false;
};

/// Counts the popups asked for.
class TFakeTextPopup : public IQeltTextPopup
{
public:
    // Shows nothing; a test compares Count before and after an action.
    void Popup() override { ++Count; }
    int Count = 0;
};

/// Register once per process a switchable instance (see UseUxGuide); null answers as missing.
void UseUISettings(std::shared_ptr<TFakeUISettings> settings);
// Takes the interface, so a test may pass its own popup class, while UseUISettings accepts only
// TFakeUISettings or a class derived from it.
void UseTextPopup(std::shared_ptr<IQeltTextPopup> popup);

} // namespace Tallowin::Test
