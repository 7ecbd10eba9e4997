// The layout-metrics service: the formulas on the two base units, the measuring of the main
// form's font, the relayout list and the screen-scaling routines.
#pragma once

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "ui/views/IUxGuide.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// The formulas of IUxGuide over the two base units, with their floors. Descendants give the
/// units, the main form and its font; the change notifications are passed to an owned notifier.
class TUxGuideMetrics : public IUxGuide, public INotifyPropertyChanged
{
public:
    TUxGuideMetrics();

    int GetCommandButtonWidth() override;
    int GetCommandButtonHeight() override;
    int GetCheckBoxHeight() override;
    int GetToggleSwitchHeight() override;
    int GetToggleSwitchWidth() override;
    int GetComboBoxHeight() override;
    int GetOptionButtonHeight() override;
    int GetTextBoxHeight() override;
    int GetTextLabelHeight() override;
    int GetScreenTextHeight() override;
    int GetProgressBarHeight() override;
    int GetRadioButtonHeight() override;
    int GetSliderHeight() override;
    int GetSpacingDialogBoxMarginVert() override;
    int GetSpacingDialogBoxMarginHorz() override;
    int GetSpacingTextParagraphVert() override;
    int GetSpacingTextLabelVert() override;
    int GetSpacingTextLabelHorz() override;
    int GetSpacingRelatedControlsHorz() override;
    int GetSpacingRelatedControlsVert() override;
    int GetSpacingUnrelatedControlsHorz() override;
    int GetSpacingUnrelatedControlsVert() override;
    int GetSpacingFirstControlInGroupBoxVert() override;
    int GetSpacingBetweenControlsInGroupBoxVert() override;
    int GetSpacingLastControlInGroupBoxVert() override;
    int GetSpacingBetweenButtonsVert() override;
    int GetSpacingBetweenButtonsHorz() override;
    int GetSpacingFromLeftEdgeOfGroupBoxHorz() override;
    int GetSpacingSmallestSpaceBetweenControlsHorz() override;
    int GetSpacingSmallestSpaceBetweenControlsVert() override;
    int GetSpacingTextLabelBesideControlVert() override;
    int GetSpacingCheckBoxBesideButtonVert() override;
    int GetDefaultMemoHeight() override;
    int GetDefaultGridHeight() override;
    int GetDefaultSplitterWidth() override;
    int GetDefaultSplitterHeight() override;
    /// Outside the interface: H(4).
    int GetSpacingFirstControlInGroupBoxHorz();

    void NotifyPropertyChanged(QObject *sender, const QString &propertyName) override;
    void AddObserver(const TPropertyChangedEvent &handler) override;
    void RemoveObserver(const TPropertyChangedEvent &handler) override;

protected:
    /// The character height of a font, for the toggle switch.
    virtual int FontCharHeight(const QFont &font) = 0;
    /// Announces "BaseUnits".
    void NotifyBaseUnits();

private:
    int H(int n);
    int V(int n);

    // The observers (owned).
    std::unique_ptr<TNotifyPropertyChanged> FNotifier;
};

/// What measuring a font gives: the advance of the 52 letters A-Z a-z, and the character height.
struct TFontMeasure
{
    int TextExtent = 0;
    int CharHeight = 0;
};

/// The one layout-metrics service of the process. Re-measures when the main form's font, its
/// screen or that screen's DPI changes (events in place of polling). Main thread.
class TUxGuide : public QObject, public TUxGuideMetrics
{
    Q_OBJECT
public:
    using TMeasure = std::function<TFontMeasure(const QFont &font)>;

    /// measure defaults to QFontMetrics on the font.
    explicit TUxGuide(TMeasure measure = {});
    ~TUxGuide() override;

    int GetHorzBaseUnits() override;
    int GetVertBaseUnits() override;
    QFont GetMainFont() override;
    QWidget *GetMainForm() override { return FMainForm.data(); }
    void SetMainForm(QWidget *form) override;
    void CheckModified() override;

    /// QFontMetrics: the advance of the 52 letters and ascent plus descent.
    static TFontMeasure MeasureFont(const QFont &font);
    /// (extent / 26 + 1) / 2 rounded, halves to even.
    static int HorzBaseUnitsFromExtent(int extent);

protected:
    int FontCharHeight(const QFont &font) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void WatchScreen();

    TMeasure FMeasure;
    int FVertBaseUnits = 0;
    int FHorzBaseUnits = 0;
    bool FMainFormCreated = false;
    QPointer<QWidget> FMainForm;
    QMetaObject::Connection FScreenConnection;
    QMetaObject::Connection FDpiConnection;
};

/// Registers the service factory of the one TUxGuide (created then, released at process end).
void RegisterUxGuide();

/// The relayout list on the registered IUxGuide: runs every routine again, first to last, when
/// the base units change. Owned by its creator; main thread.
class TUxGuideNotify : public QObject, public IUxGuideNotify
{
    Q_OBJECT
public:
    /// Observes guide (the registered service when null) from now until destruction.
    explicit TUxGuideNotify(std::shared_ptr<IUxGuide> guide = {}, QObject *parent = nullptr);
    ~TUxGuideNotify() override;

    void Add(QObject *target, TRelayoutProc proc) override;
    void Remove(QObject *target, TRelayoutProc proc) override;

private:
    struct TNotifyItem
    {
        QPointer<QObject> Target;
        QObject *TargetKey = nullptr;
        TRelayoutProc Proc = nullptr;
    };

    void GuideChanged(QObject *sender, const QString &propertyName);

    std::shared_ptr<IUxGuide> FGuide;
    std::vector<TNotifyItem> FObservers;
};

/// The screen-scaling routines, on the horizontal DPI of the screen read once per process.
int ScalePercentForDpi(int dpi);
int SmallIconSizeForDpi(int dpi);
int LargeIconSizeForDpi(int dpi);
/// Sets the source of the screen DPI (the primary screen's logical DPI by default) and forgets
/// the value read; for tests.
void SetScreenDpiSource(std::function<int()> source);
/// The horizontal DPI of the screen, read once through the source.
int ScreenDpi();
int ScaleForScreenDpi(int value);
int SmallIconSize();
int LargeIconSize();

} // namespace Tallowin
