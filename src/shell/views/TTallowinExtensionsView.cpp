/*
 * Builds and lays out a view with one grid on top and two side by side below a splitter. The
 * constructor creates the widgets from the outside in, because the helpers that make groups and
 * grids put each one into its parent's existing TAlignLayout. Afterwards two triggers keep the
 * geometry current: a change of the layout metrics reapplies margins, splitter height and the left
 * group's width, while a resize recomputes that width alone. The view owns the data sources, and
 * its destructor detaches the grids from them first.
 */
#include "shell/views/TTallowinExtensionsView.h"

#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/IUISettings.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltSplitter.h"
#include "ui/views/TUxGuide.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace Tallowin {

// --- group box -----------------------------------------------------------------------------------

void TExtensionsGroupBox::SetHeight(int value)
{
    // The parent's layout is invalidated as well, so that it arranges the box's neighbours around
    // the new height.
    SetControlHeight(this, value);
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->invalidate();
}

void TExtensionsGroupBox::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first; OnResize is the event the view names when it makes
    // the height persistent.
    TQeltGroupBox::resizeEvent(event);
    FOnResize(this);
}

void TExtensionsGroupBox::mousePressEvent(QMouseEvent *event)
{
    TQeltGroupBox::mousePressEvent(event);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The label's rectangle in the box's own coordinates. A click counts inside it or anywhere
    // across the box down to its bottom edge: with the edge at y 15, a click at y 12 far to the
    // right counts, one at y 20 does not.
    const QRect caption = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The caption, or the frame line it sits on.
    if (caption.contains(event->position().toPoint()) || event->position().y() <= caption.bottom())
        FOnCaptionClick(this);
}

// --- view ----------------------------------------------------------------------------------------

TTallowinExtensionsView::TTallowinExtensionsView(QWidget *container)
    : TViewPanel(container), FExtensionsDataSource(std::make_unique<TDataSource>()),
      FFunctionsDataSource(std::make_unique<TDataSource>()), FCollationsDataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("ExtensionsView"));
    if (container) {
        // Three cases: an existing TAlignLayout is used, a container without a layout gets one,
        // and a layout of another kind simply takes the view as a further widget.
        auto *containerLayout = qobject_cast<TAlignLayout *>(container->layout());
        if (!containerLayout && !container->layout())
            containerLayout = new TAlignLayout(container);
        if (containerLayout)
            containerLayout->AddWidget(this, TAlign::alClient);
        else
            container->layout()->addWidget(this);
    }
    auto *viewLayout = new TAlignLayout(this);

    // 1. The main panel.
    FMainPanel = new QWidget(this);
    FMainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *mainLayout = new TAlignLayout(FMainPanel);
    viewLayout->AddWidget(FMainPanel, TAlign::alClient);

    // 2. The extensions at the top, their height remembered.
    FExtensionsGroupBox =
        NewGroupBox(FMainPanel, QStringLiteral("ExtensionsGroupBox"), QStringLiteral("Extensions"), TAlign::alTop);
    // The -1 leaves the grid without a stretch column.
    FExtensionsGrid = NewGrid(FExtensionsGroupBox, FExtensionsDataSource.get(), QStringLiteral("ExtensionsGrid"), -1);
    FExtensionsGrid->SetCellAutoHeight(true);
    FExtensionPopupMenu = new QMenu(this);
    FExtensionPopupMenu->setObjectName(QStringLiteral("ExtensionGridPopupMenu"));
    // The binder needs a QObject as its source, so the interface is cast across to it. Without the
    // service, or if its object is not a QObject, the menu keeps its default font.
    if (const auto settings = GetService<IUISettings>())
        if (auto *source = dynamic_cast<QObject *>(settings.get()))
            PropertyBinder().Add(source, QStringLiteral("MenuFont"), FExtensionPopupMenu, QStringLiteral("font"));
    FExtensionsGrid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FExtensionsGrid->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FExtensionPopupMenu->popup(FExtensionsGrid->View()->mapToGlobal(at)); });
    // The starting height is ten text lines, 160 pixels for a 16 pixel font, and is set before the
    // property is handed to the persistence.
    FExtensionsGroupBox->SetHeight(10 * FExtensionsGroupBox->fontMetrics().height());
    PropertyBinder().Persist(FExtensionsGroupBox, QStringLiteral("Height"), QLatin1String(GridHeightKey),
                             QStringLiteral("OnResize"));

    // 3. The line-style splitter that resizes the extensions group.
    FHorzSplitter = new TQeltSplitter(FMainPanel);
    FHorzSplitter->setObjectName(QStringLiteral("HorzSplitter"));
    FHorzSplitter->SetResizeStyle(QStringLiteral("line"));
    FHorzSplitter->SetControl(FExtensionsGroupBox);
    mainLayout->AddWidget(FHorzSplitter, TAlign::alTop);
    // Places the splitter just under the group, which is aligned to the top as well: a group 160
    // pixels high puts it at 161.
    SetControlTop(FHorzSplitter, FExtensionsGroupBox->height() + 1);

    // 4. Functions on the left, collations in the rest.
    FBottomPanel = new QWidget(FMainPanel);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    // NewGroupBox takes its parent's layout for a TAlignLayout without checking, so this one must
    // exist before the next call.
    new TAlignLayout(FBottomPanel);
    mainLayout->AddWidget(FBottomPanel, TAlign::alClient);
    FFunctionsGroupBox =
        NewGroupBox(FBottomPanel, QStringLiteral("FunctionsGroupBox"), QStringLiteral("Functions"), TAlign::alLeft);
    FFunctionsGrid = NewGrid(FFunctionsGroupBox, FFunctionsDataSource.get(), QStringLiteral("FunctionsGrid"), 3);
    FCollationsGroupBox =
        NewGroupBox(FBottomPanel, QStringLiteral("CollationsGroupBox"), QStringLiteral("Collations"), TAlign::alClient);
    FCollationsGrid = NewGrid(FCollationsGroupBox, FCollationsDataSource.get(), QStringLiteral("CollationsGrid"), 2);

    // 6. A caption click focuses the group's grid.
    const auto focusOnClick = [](TExtensionsGroupBox *box, TQeltDBGrid *grid) {
        box->SetOnCaptionClick(
            TNotifyEvent(grid, "FocusGrid", [grid](QObject *) { grid->View()->setFocus(Qt::MouseFocusReason); }));
    };
    focusOnClick(FExtensionsGroupBox, FExtensionsGrid);
    focusOnClick(FFunctionsGroupBox, FFunctionsGrid);
    focusOnClick(FCollationsGroupBox, FCollationsGrid);

    // Margins now and on every change of the metrics.
    FUxGuideNotify = std::make_unique<TUxGuideNotify>();
    // Registered last, because LayoutMargins dereferences the groups, the grids and the splitter
    // created above.
    FUxGuideNotify->Add(this, &TTallowinExtensionsView::Relayout);
}

// The metrics callback is removed first, so that it cannot reach a view being destroyed. The grids
// are child widgets, which the QWidget destructor deletes only after the members, data sources
// included, are gone; hence they are detached here.
TTallowinExtensionsView::~TTallowinExtensionsView()
{
    FUxGuideNotify->Remove(this, &TTallowinExtensionsView::Relayout);
    // The grids go before the data sources this view owns.
    FExtensionsGrid->SetDataSource(nullptr);
    FFunctionsGrid->SetDataSource(nullptr);
    FCollationsGrid->SetDataSource(nullptr);
}

TExtensionsGroupBox *TTallowinExtensionsView::NewGroupBox(QWidget *parent, const QString &name, const QString &caption,
                                                          TAlign align)
{
    // The parent must already have a TAlignLayout, as the cast below is unchecked. The box gets
    // one of its own, which NewGrid relies on in the same way.
    auto *box = new TExtensionsGroupBox(parent);
    box->setObjectName(name);
    box->SetCaption(caption);
    new TAlignLayout(box);
    static_cast<TAlignLayout *>(parent->layout())->AddWidget(box, align);
    return box;
}

TQeltDBGrid *TTallowinExtensionsView::NewGrid(TExtensionsGroupBox *box, TDataSource *source, const QString &name,
                                              int stretchColumn)
{
    auto *grid = new TQeltDBGrid(box);
    grid->setObjectName(name);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetShowCellHints(true);
    grid->SetCellSelect(false);
    if (stretchColumn >= 0)
        grid->SetStretchColumn(stretchColumn);
    static_cast<TAlignLayout *>(box->layout())->AddWidget(grid, TAlign::alClient);
    return grid;
}

int TTallowinExtensionsView::FunctionsGroupWidth(int clientWidth, int horzSpacing)
{
    // Half of what remains after three spacings: 1000 wide with a spacing of 6 gives (1000 - 18) /
    // 2 = 491. A very narrow client gives a negative result, which LayoutGroups ignores.
    return (clientWidth - 3 * horzSpacing) / 2;
}

void TTallowinExtensionsView::Relayout(QObject *target)
{
    // Static, since the notifier takes a function and a target; the cast holds because the
    // constructor registers this view as the target.
    static_cast<TTallowinExtensionsView *>(target)->LayoutMargins();
}

void TTallowinExtensionsView::LayoutMargins()
{
    IUxGuide &guide = UxGuide();
    const int h = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    const int v = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    for (QWidget *control :
         std::initializer_list<QWidget *>{FExtensionsGroupBox, FFunctionsGroupBox, FCollationsGroupBox, FExtensionsGrid,
                                          FFunctionsGrid, FCollationsGrid})
        SetControlMargins(control, h, v, h, v);
    SetControlMargins(FHorzSplitter, 4 * h, 0, 4 * h, 0);
    SetControlHeight(FHorzSplitter, guide.GetDefaultSplitterHeight());
    // The group width depends on the horizontal spacing, so it is recomputed whenever the metrics
    // change.
    LayoutGroups();
}

void TTallowinExtensionsView::LayoutGroups()
{
    const int groupWidth = FunctionsGroupWidth(width(), UxGuide().GetSpacingSmallestSpaceBetweenControlsHorz());
    // An unchanged width is skipped, which spares the bottom panel a needless new layout on every
    // resize.
    if (groupWidth > 0 && groupWidth != FFunctionsGroupBox->width()) {
        SetControlWidth(FFunctionsGroupBox, groupWidth);
        FBottomPanel->layout()->invalidate();
    }
}

void TTallowinExtensionsView::resizeEvent(QResizeEvent *event)
{
    TViewPanel::resizeEvent(event);
    LayoutGroups();
}

} // namespace Tallowin
