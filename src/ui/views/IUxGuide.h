// The layout metrics every dialog and page asks for its control sizes and gaps: fixed dialog-unit
// recommendations turned into pixels by two base units measured on the main form's font.
#pragma once

#include <QFont>

#include <string_view>

class QWidget;

namespace Tallowin {

/// Control sizes and spacings in pixels. H(n) = MulDiv(n, HorzBaseUnits, 4), V(n) = MulDiv(n,
/// VertBaseUnits, 8). Implementations also implement INotifyPropertyChanged and announce
/// "BaseUnits" when the units change (reach it with dynamic_cast). Main thread.
class IUxGuide
{
public:
    static constexpr std::string_view InterfaceId = "{3F0A8C52-71D4-4E2B-B9A6-58C1D7E34F20}";

    virtual ~IUxGuide() = default;

    virtual int GetCommandButtonWidth() = 0;
    virtual int GetCommandButtonHeight() = 0;
    virtual int GetCheckBoxHeight() = 0;
    virtual int GetToggleSwitchHeight() = 0;
    virtual int GetToggleSwitchWidth() = 0;
    virtual int GetComboBoxHeight() = 0;
    virtual int GetOptionButtonHeight() = 0;
    virtual int GetTextBoxHeight() = 0;
    virtual int GetTextLabelHeight() = 0;
    virtual int GetScreenTextHeight() = 0;
    virtual int GetProgressBarHeight() = 0;
    virtual int GetRadioButtonHeight() = 0;
    virtual int GetSliderHeight() = 0;
    virtual int GetSpacingDialogBoxMarginVert() = 0;
    virtual int GetSpacingDialogBoxMarginHorz() = 0;
    virtual int GetSpacingTextParagraphVert() = 0;
    virtual int GetSpacingTextLabelVert() = 0;
    virtual int GetSpacingTextLabelHorz() = 0;
    virtual int GetSpacingRelatedControlsHorz() = 0;
    virtual int GetSpacingRelatedControlsVert() = 0;
    virtual int GetSpacingUnrelatedControlsHorz() = 0;
    virtual int GetSpacingUnrelatedControlsVert() = 0;
    virtual int GetSpacingFirstControlInGroupBoxVert() = 0;
    virtual int GetSpacingBetweenControlsInGroupBoxVert() = 0;
    virtual int GetSpacingLastControlInGroupBoxVert() = 0;
    virtual int GetSpacingBetweenButtonsVert() = 0;
    virtual int GetSpacingBetweenButtonsHorz() = 0;
    virtual int GetSpacingFromLeftEdgeOfGroupBoxHorz() = 0;
    virtual int GetSpacingSmallestSpaceBetweenControlsHorz() = 0;
    virtual int GetSpacingSmallestSpaceBetweenControlsVert() = 0;
    virtual int GetSpacingTextLabelBesideControlVert() = 0;
    virtual int GetSpacingCheckBoxBesideButtonVert() = 0;
    virtual int GetDefaultMemoHeight() = 0;
    virtual int GetDefaultGridHeight() = 0;
    virtual int GetDefaultSplitterWidth() = 0;
    virtual int GetDefaultSplitterHeight() = 0;
    /// Measure first while no main form has been measured.
    virtual int GetHorzBaseUnits() = 0;
    virtual int GetVertBaseUnits() = 0;
    /// The registered main form's font; else the application main form's; else the application font.
    virtual QFont GetMainFont() = 0;
    /// The registered main form; null before the main window registers itself.
    virtual QWidget *GetMainForm() = 0;
    /// Stores the form; measures nothing by itself.
    virtual void SetMainForm(QWidget *form) = 0;
    /// Re-measures and announces "BaseUnits" when either unit changed.
    virtual void CheckModified() = 0;
};

/// The registered IUxGuide; throws the registry's "Service factory not found for " when none is.
IUxGuide &UxGuide();

/// Runs relayout routines again whenever the base units change. Main thread.
class IUxGuideNotify
{
public:
    using TRelayoutProc = void (*)(QObject *target);

    virtual ~IUxGuideNotify() = default;

    /// Runs proc with target once at once, then keeps it for every change.
    virtual void Add(QObject *target, TRelayoutProc proc) = 0;
    /// Removes every entry with that target and routine.
    virtual void Remove(QObject *target, TRelayoutProc proc) = 0;
};

} // namespace Tallowin
