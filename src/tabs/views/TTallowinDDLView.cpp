/*
 * Shows SQL text in a read-only editor above a toggle that asks for formatted output. The view
 * does no formatting itself: a click stores the choice and raises OnFormatSQLChange, and the owner
 * supplies new text through SetText. Right clicks on the editor go to the application's text popup
 * when that service exists. Sizes come from the shared layout guide, which calls Relayout until
 * the destructor withdraws the registration.
 */
#include "tabs/views/TTallowinDDLView.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "shell/ITallowinPopups.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TQeltToggleSwitch.h"
#include "ui/views/TUxGuide.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace Tallowin {

namespace {

// A panel with a raised outer and a lowered inner bevel, one pixel each.
class TBevelPanel : public QFrame
{
public:
    // The two-pixel margin keeps child controls off the two bevel lines painted at the edge.
    explicit TBevelPanel(QWidget *parent) : QFrame(parent) { setContentsMargins(2, 2, 2, 2); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        qDrawShadeRect(&painter, rect(), palette(), false, 1);
        // Shrunk by one pixel on each side, so the lowered line lies directly inside the raised
        // one.
        qDrawShadeRect(&painter, rect().adjusted(1, 1, -1, -1), palette(), true, 1);
    }
};

} // namespace

TTallowinDDLView::TTallowinDDLView(QWidget *container) : TViewPanel(container)
{
    // 1. The container may stay selectable while the main window is disabled.
    container->setProperty("Tag", 1);
    FillContainer(container, this);
    auto *layout = new TAlignLayout(this);

    // 2. The editor.
    FSynMemoPanel = new TBevelPanel(this);
    FSynMemoPanel->setObjectName(QStringLiteral("SynMemoPanel"));
    auto *memoLayout = new TAlignLayout(FSynMemoPanel);
    FSynMemo = new TQeltSynMemo(FSynMemoPanel);
    FSynMemo->setObjectName(QStringLiteral("SynMemo"));
    FSynMemo->setFrameStyle(QFrame::NoFrame);
    FSynMemo->SetShowLineNumbers(true);
    // The margin is sized by sample text, here the width of ten zeros.
    FSynMemo->setMarginWidth(TQeltSynMemo::LineNumberMargin, QString(10, u'0'));
    // The memo colours its highlighter for the editor theme (the background through the palette).
    FHighlighter = new TQeltSynSQLiteSyn(this);
    FSynMemo->SetHighlighter(FHighlighter);
    FSynMemo->setReadOnly(true);
    // Mouse events of a scrolling editor arrive at its viewport, so a filter on the memo itself
    // would miss them.
    FSynMemo->viewport()->installEventFilter(this);
    memoLayout->AddWidget(FSynMemo, TAlign::alClient);
    layout->AddWidget(FSynMemoPanel, TAlign::alClient);

    // 3. The toggle below it.
    FBottomPanel = new QWidget(this);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottomLayout = new TAlignLayout(FBottomPanel);
    FFormatSQL = new TQeltToggleSwitch(FBottomPanel);
    FFormatSQL->setObjectName(QStringLiteral("FormatSQL"));
    FFormatSQL->SetCaption(QStringLiteral("Format SQL"));
    // Without a settings service the toggle keeps its initial state.
    if (const auto settings = GetService<IKeyValueSettings>())
        FFormatSQL->SetChecked(ReadFormatSQL(settings->GetValues(QLatin1String(FormatSQLKey))));
    // Qt emits clicked for a user's click but not for setChecked, unlike toggled.
    connect(FFormatSQL, &QAbstractButton::clicked, this, [this] { FormatSQLClick(); });
    bottomLayout->AddWidget(FFormatSQL, TAlign::alLeft);
    layout->AddWidget(FBottomPanel, TAlign::alBottom);

    // 4. The layout, now and on every change of the metrics.
    FUxGuideNotify = std::make_unique<TUxGuideNotify>();
    FUxGuideNotify->Add(this, &TTallowinDDLView::Relayout);
}

TTallowinDDLView::~TTallowinDDLView()
{
    // Has to name the same object and function as the Add call, so that no metrics change reaches
    // a view being destroyed.
    FUxGuideNotify->Remove(this, &TTallowinDDLView::Relayout);
}

// An integer is tried first: "-1" and "2" are on and "0" is off. "1.5" is no integer and does not
// equal "true", so it is off, as is an empty string.
bool TTallowinDDLView::ReadFormatSQL(const QString &stored)
{
    bool isNumber = false;
    const qlonglong number = stored.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    return stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TTallowinDDLView::Text() const
{
    return FSynMemo->Text();
}

void TTallowinDDLView::SetText(const QString &value)
{
    // The document refuses every change while read-only, also the program's own.
    const bool readOnly = FSynMemo->isReadOnly();
    FSynMemo->setReadOnly(false);
    FSynMemo->SetText(value);
    // Replaced text counts as unmodified, since it did not come from the user.
    FSynMemo->setModified(false);
    // Restores the earlier state instead of forcing read-only, so a memo made writable through
    // SynMemo stays writable.
    FSynMemo->setReadOnly(readOnly);
}

bool TTallowinDDLView::ShowFormatted() const
{
    return FFormatSQL->Checked();
}

void TTallowinDDLView::SetShowFormatted(bool value)
{
    FFormatSQL->SetChecked(value);
}

void TTallowinDDLView::HighlightersChange(QObject *)
{
    FSynMemo->ApplyHighlighterTheme();
}

void TTallowinDDLView::HighlighterListChanged(QObject *sender, const QString &)
{
    HighlightersChange(sender);
}

void TTallowinDDLView::FormatSQLClick()
{
    // Stored before the event is raised, so a handler that reads the setting sees the new choice,
    // and the choice survives a failing handler.
    if (const auto settings = GetService<IKeyValueSettings>())
        settings->SetValues(QLatin1String(FormatSQLKey),
                            FFormatSQL->Checked() ? QStringLiteral("-1") : QStringLiteral("0"));
    // A click is a boundary: a formatting failure is shown by the application's handler.
    RunReportingFailure([this] { FOnFormatSQLChange(this); });
}

bool TTallowinDDLView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FSynMemo->viewport()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            if (const auto popup = GetService<ITallowinTextPopup>()) {
                // The popup's commands act on the focused control.
                FSynMemo->setFocus(Qt::MouseFocusReason);
                popup->PopupAtCursor();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu && GetService<ITallowinTextPopup>()) {
            // The press has already opened the popup, so the context-menu event is swallowed to
            // keep the editor's own menu from following. Without the popup service both events
            // pass on as usual.
            return true;
        }
    }
    return TViewPanel::eventFilter(watched, event);
}

// A static function because the notifier takes a plain function with its target; the cast holds
// only while targets registered with it are of this class.
void TTallowinDDLView::Relayout(QObject *target)
{
    static_cast<TTallowinDDLView *>(target)->LayoutControls();
}

void TTallowinDDLView::LayoutControls()
{
    IUxGuide &guide = UxGuide();
    const int h = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    const int v = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    const int dialogMargin = guide.GetSpacingDialogBoxMarginHorz();
    SetControlMargins(this, h, v, h, v);
    const int captionWidth = FFormatSQL->fontMetrics().horizontalAdvance(FFormatSQL->Caption());
    SetControlMargins(FFormatSQL, dialogMargin, v, 0, 0);
    // With a 40 pixel switch, a 60 pixel caption, h of 6 and a dialog margin of 11, the width is
    // 40 + 60 + 6 + 22 = 128.
    SetControlWidth(FFormatSQL, guide.GetToggleSwitchWidth() + captionWidth + h + 2 * dialogMargin);
    SetControlHeight(FBottomPanel, 3 * v + guide.GetCheckBoxHeight());
    // Both layouts must recompute: this one for the controls inside the view, the container's for
    // the margins of the view itself.
    if (QLayout *layout = this->layout())
        layout->invalidate();
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->invalidate();
}

} // namespace Tallowin
