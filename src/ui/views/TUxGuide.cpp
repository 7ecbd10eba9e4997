/*
 * Derives control sizes and gaps from two base units, measured on the main form's font, and has
 * forms laid out again when the units change. Font, show and screen events of the main form lead
 * to a new measurement; if a unit differs, both are stored and the observers are told, among them
 * the relayout list, which runs its routines again. The screen-scaling routines at the end are
 * independent of this and work from a DPI value that is read once and kept.
 */
#include "ui/views/TUxGuide.h"

#include "foundation/TServices.h"
#include "ui/TFont.h"
#include "ui/views/TApplicationForms.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Tallowin {

// --- the formulas ---

TUxGuideMetrics::TUxGuideMetrics() : FNotifier(std::make_unique<TNotifyPropertyChanged>()) {}

// Counts in quarters of the horizontal base unit: with a unit of 8, H(7) is 14 pixels. Until a
// main form has been measured the unit is 0, and so is the result.
int TUxGuideMetrics::H(int n)
{
    return MulDiv(n, GetHorzBaseUnits(), 4);
}

// Counts in eighths of the vertical base unit, so V(8) is the measured character height itself,
// and with a unit of 16, V(7) is 14.
int TUxGuideMetrics::V(int n)
{
    return MulDiv(n, GetVertBaseUnits(), 8);
}

int TUxGuideMetrics::GetCommandButtonWidth()
{
    // The floor applies to small fonts and before the first measurement: a horizontal unit of 4
    // gives 50, raised to 75, while a unit of 8 gives 100.
    return std::max(H(50), 75);
}
int TUxGuideMetrics::GetCommandButtonHeight()
{
    return std::max(V(12), 24);
}
int TUxGuideMetrics::GetCheckBoxHeight()
{
    return V(10);
}
int TUxGuideMetrics::GetToggleSwitchHeight()
{
    // Measures the main font on each call instead of using the stored unit, so it gives a height
    // even before a main form is set.
    return FontCharHeight(GetMainFont());
}
int TUxGuideMetrics::GetToggleSwitchWidth()
{
    // Keeps a width to height ratio of 9 to 5: a height of 15 gives 27.
    return MulDiv(GetToggleSwitchHeight(), 9, 5);
}
int TUxGuideMetrics::GetComboBoxHeight()
{
    // The 8 pixels are fixed and do not grow with the font: a label height of 16 gives 24.
    return GetTextLabelHeight() + 8;
}
int TUxGuideMetrics::GetOptionButtonHeight()
{
    return V(10);
}
int TUxGuideMetrics::GetTextBoxHeight()
{
    return GetTextLabelHeight() + 8;
}
int TUxGuideMetrics::GetTextLabelHeight()
{
    return V(8);
}
int TUxGuideMetrics::GetScreenTextHeight()
{
    return V(8);
}
int TUxGuideMetrics::GetProgressBarHeight()
{
    return V(8);
}
int TUxGuideMetrics::GetRadioButtonHeight()
{
    return V(10);
}
int TUxGuideMetrics::GetSliderHeight()
{
    return V(15);
}
int TUxGuideMetrics::GetSpacingDialogBoxMarginVert()
{
    return V(7);
}
int TUxGuideMetrics::GetSpacingDialogBoxMarginHorz()
{
    return H(7);
}
int TUxGuideMetrics::GetSpacingTextParagraphVert()
{
    return V(7);
}
int TUxGuideMetrics::GetSpacingTextLabelVert()
{
    return V(3);
}
int TUxGuideMetrics::GetSpacingTextLabelHorz()
{
    return H(3);
}
int TUxGuideMetrics::GetSpacingRelatedControlsHorz()
{
    return H(2);
}
int TUxGuideMetrics::GetSpacingRelatedControlsVert()
{
    return V(2);
}
int TUxGuideMetrics::GetSpacingUnrelatedControlsHorz()
{
    return H(5);
}
int TUxGuideMetrics::GetSpacingUnrelatedControlsVert()
{
    return V(5);
}
int TUxGuideMetrics::GetSpacingFirstControlInGroupBoxVert()
{
    return V(11);
}
int TUxGuideMetrics::GetSpacingBetweenControlsInGroupBoxVert()
{
    return V(2);
}
int TUxGuideMetrics::GetSpacingLastControlInGroupBoxVert()
{
    return V(7);
}
int TUxGuideMetrics::GetSpacingBetweenButtonsVert()
{
    return V(4);
}
int TUxGuideMetrics::GetSpacingBetweenButtonsHorz()
{
    return H(4);
}
int TUxGuideMetrics::GetSpacingFromLeftEdgeOfGroupBoxHorz()
{
    return H(6);
}
int TUxGuideMetrics::GetSpacingSmallestSpaceBetweenControlsHorz()
{
    return H(2);
}
int TUxGuideMetrics::GetSpacingSmallestSpaceBetweenControlsVert()
{
    return V(2);
}
int TUxGuideMetrics::GetSpacingTextLabelBesideControlVert()
{
    return V(3);
}
int TUxGuideMetrics::GetSpacingCheckBoxBesideButtonVert()
{
    return V(2);
}
int TUxGuideMetrics::GetDefaultMemoHeight()
{
    return 10 * GetTextBoxHeight();
}
int TUxGuideMetrics::GetDefaultGridHeight()
{
    return 10 * GetTextBoxHeight();
}
int TUxGuideMetrics::GetDefaultSplitterWidth()
{
    // Half the horizontal unit, but at least 5 pixels: a unit of 8 gives 4, raised to 5, and a
    // unit of 12 gives 6.
    return std::max(MulDiv(4, GetHorzBaseUnits(), 8), 5);
}
int TUxGuideMetrics::GetDefaultSplitterHeight()
{
    return GetDefaultSplitterWidth();
}
int TUxGuideMetrics::GetSpacingFirstControlInGroupBoxHorz()
{
    return H(4);
}

void TUxGuideMetrics::NotifyPropertyChanged(QObject *sender, const QString &propertyName)
{
    FNotifier->NotifyPropertyChanged(sender, propertyName);
}

void TUxGuideMetrics::AddObserver(const TPropertyChangedEvent &handler)
{
    FNotifier->AddObserver(handler);
}

void TUxGuideMetrics::RemoveObserver(const TPropertyChangedEvent &handler)
{
    FNotifier->RemoveObserver(handler);
}

void TUxGuideMetrics::NotifyBaseUnits()
{
    FNotifier->NotifyPropertyChanged(QStringLiteral("BaseUnits"));
}

// --- measuring ---

TUxGuide::TUxGuide(TMeasure measure) : FMeasure(measure ? std::move(measure) : TMeasure(&TUxGuide::MeasureFont))
{
    CheckModified();
}

TUxGuide::~TUxGuide() = default;

TFontMeasure TUxGuide::MeasureFont(const QFont &font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
            metrics.ascent() + metrics.descent()};
}

int TUxGuide::HorzBaseUnitsFromExtent(int extent)
{
    // Halves go to the even number in the default rounding mode: an extent of 312 gives 6.5 and so
    // 6, while 364 gives 7.5 and so 8. Dividing as double keeps the fraction that decides this.
    return int(std::nearbyint((double(extent) / 26.0 + 1.0) / 2.0));
}

int TUxGuide::GetHorzBaseUnits()
{
    // Measures on demand until a main form has been measured once; after that the stored value is
    // returned and events keep it current. The first read can therefore itself notify the
    // observers.
    if (!FMainFormCreated)
        CheckModified();
    return FHorzBaseUnits;
}

int TUxGuide::GetVertBaseUnits()
{
    if (!FMainFormCreated)
        CheckModified();
    return FVertBaseUnits;
}

QFont TUxGuide::GetMainFont()
{
    if (FMainForm)
        return FMainForm->font();
    if (QWidget *mainForm = ApplicationMainForm())
        return mainForm->font();
    return QApplication::font();
}

// Only moves the watching from the old form to the new one and does not measure. Once units exist
// they stay until the new form's next font, show or screen event, or a call of CheckModified. A
// null form ends the watching and keeps the last units.
void TUxGuide::SetMainForm(QWidget *form)
{
    if (FMainForm == form)
        return;
    if (FMainForm)
        FMainForm->removeEventFilter(this);
    QObject::disconnect(FScreenConnection);
    QObject::disconnect(FDpiConnection);
    FMainForm = form;
    if (form) {
        form->installEventFilter(this);
        WatchScreen();
    }
}

void TUxGuide::CheckModified()
{
    if (!FMainForm)
        return;
    // Set before measuring and notifying, so an observer that reads the units from its handler
    // gets the stored values and does not start another measurement.
    FMainFormCreated = true;
    const TFontMeasure measure = FMeasure(FMainForm->font());
    const int horz = HorzBaseUnitsFromExtent(measure.TextExtent);
    const int vert = measure.CharHeight;
    // Repeated show events with an unchanged font end here, without a relayout. Otherwise both
    // units are stored before the notification, so observers never see a new one beside an old
    // one.
    if (horz == FHorzBaseUnits && vert == FVertBaseUnits)
        return;
    FHorzBaseUnits = horz;
    FVertBaseUnits = vert;
    NotifyBaseUnits();
}

int TUxGuide::FontCharHeight(const QFont &font)
{
    return FMeasure(font).CharHeight;
}

bool TUxGuide::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FMainForm) {
        switch (event->type()) {
        case QEvent::FontChange:
            CheckModified();
            break;
        case QEvent::Show:
        // A new native window can bring a new QWindow, so the screen connections have to be made
        // again.
        case QEvent::WinIdChange:
            WatchScreen();
            CheckModified();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TUxGuide::WatchScreen()
{
    QWindow *window = FMainForm ? FMainForm->windowHandle() : nullptr;
    // There is no QWindow before the native window exists; the show event calls this again.
    if (!window)
        return;
    // Without this, each show of the form would add another pair of connections.
    QObject::disconnect(FScreenConnection);
    QObject::disconnect(FDpiConnection);
    // Holds one DPI connection at a time and moves it to the screen the window is on now.
    auto watchDpi = [this](QScreen *screen) {
        QObject::disconnect(FDpiConnection);
        if (screen)
            FDpiConnection = connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { CheckModified(); });
    };
    FScreenConnection = connect(window, &QWindow::screenChanged, this, [this, watchDpi](QScreen *screen) {
        watchDpi(screen);
        CheckModified();
    });
    watchDpi(window->screen());
}

void RegisterUxGuide()
{
    static const std::shared_ptr<TUxGuide> instance = std::make_shared<TUxGuide>();
    // The factory hands out the same instance on each call, so all users share one set of units
    // and observers.
    RegisterServiceFactory<TUxGuide, IUxGuide>([] { return instance; });
}

IUxGuide &UxGuide()
{
    // The service is one shared instance for the process; the reference stays valid.
    return *GetRequiredService<IUxGuide>();
}

// --- the relayout list ---

TUxGuideNotify::TUxGuideNotify(std::shared_ptr<IUxGuide> guide, QObject *parent)
    : QObject(parent), FGuide(guide ? std::move(guide) : GetRequiredService<IUxGuide>())
{
    // A guide that cannot notify is accepted too; its routines then run only once, in Add.
    if (auto *notifier = dynamic_cast<INotifyPropertyChanged *>(FGuide.get()))
        notifier->AddObserver(TPropertyChangedEvent::FromMethod(this, &TUxGuideNotify::GuideChanged));
}

TUxGuideNotify::~TUxGuideNotify()
{
    if (auto *notifier = dynamic_cast<INotifyPropertyChanged *>(FGuide.get()))
        notifier->RemoveObserver(TPropertyChangedEvent::FromMethod(this, &TUxGuideNotify::GuideChanged));
}

void TUxGuideNotify::Add(QObject *target, TRelayoutProc proc)
{
    // Runs the routine at once, so the target is laid out for the current units without waiting
    // for a change. Adding the same pair twice makes it run twice on each change.
    proc(target);
    FObservers.push_back({target, target, proc});
}

void TUxGuideNotify::Remove(QObject *target, TRelayoutProc proc)
{
    // Going backwards keeps the indexes still to be visited valid after an erase, and removes
    // duplicates too. The raw key still matches when the QPointer has already become null.
    for (auto i = FObservers.size(); i-- > 0;)
        if (FObservers[i].TargetKey == target && FObservers[i].Proc == proc)
            FObservers.erase(FObservers.begin() + qsizetype(i));
}

void TUxGuideNotify::GuideChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    // A routine may add or remove entries while it runs, so the loop walks a copy. An entry
    // removed meanwhile still runs in this pass, but a destroyed target is skipped.
    const std::vector<TNotifyItem> items = FObservers;
    for (const TNotifyItem &item : items)
        if (item.Target)
            item.Proc(item.Target);
}

// --- screen scaling ---

namespace {

struct TScreenMetrics
{
    std::function<int()> Source;
    bool Read = false;
    int Dpi = 96;
};

TScreenMetrics &ScreenMetrics()
{
    static TScreenMetrics metrics;
    return metrics;
}

} // namespace

int ScreenDpi()
{
    TScreenMetrics &metrics = ScreenMetrics();
    if (!metrics.Read) {
        // Marked as read even if there is neither a source nor a screen; the 96 then stays until a
        // source is set.
        metrics.Read = true;
        if (metrics.Source) {
            metrics.Dpi = metrics.Source();
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            metrics.Dpi = qRound(screen->logicalDotsPerInchX());
        }
    }
    return metrics.Dpi;
}

int ScalePercentForDpi(int dpi)
{
    if (dpi <= 96)
        return 100;
    // 97..120 → 125, then 25 more for every further 24 dots per inch, up to 300.
    return std::min(300, 125 + (dpi - 97) / 24 * 25);
}

// Each size holds up to and including its limit: 96 gives 16, 97 to 120 give 24, and 121 or more
// give 32.
int SmallIconSizeForDpi(int dpi)
{
    return dpi <= 96 ? 16 : dpi <= 120 ? 24 : 32;
}

int LargeIconSizeForDpi(int dpi)
{
    return dpi <= 96 ? 24 : dpi <= 120 ? 32 : 48;
}

void SetScreenDpiSource(std::function<int()> source)
{
    ScreenMetrics().Source = std::move(source);
    ScreenMetrics().Read = false;
}

int ScaleForScreenDpi(int value)
{
    // At 120 DPI the scale is 125 percent, so 16 becomes 20; at 144 DPI it is 150 percent and 16
    // becomes 24.
    return MulDiv(value, ScalePercentForDpi(ScreenDpi()), 100);
}

int SmallIconSize()
{
    return SmallIconSizeForDpi(ScreenDpi());
}

int LargeIconSize()
{
    return LargeIconSizeForDpi(ScreenDpi());
}

} // namespace Tallowin
