/*
 * Builds the log tab's controls, wires their events and keeps their sizes in step with the layout
 * metrics. The grid reads its records through the view's own data source, which the owner connects
 * to a dataset from outside. A click on Clear is passed on through the OnClear event, so the view
 * deletes nothing itself. The constructor registers for metric changes last, and the destructor
 * undoes that and releases the grid's data source first.
 */
#include "maintenance/views/TTallowinLogView.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/TServices.h"
#include "shell/ITallowinPopups.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/ViewTools.h"

namespace Tallowin {

TTallowinLogView::TTallowinLogView(QWidget *container) : TViewPanel(container)
{
    FillContainer(container, this);
    auto *layout = new TAlignLayout(this);

    // The panel with the Clear button at the bottom.
    FBottomPanel = new QWidget(this);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottomLayout = new TAlignLayout(FBottomPanel);
    FClearButton = new TQeltButton(FBottomPanel);
    FClearButton->setObjectName(QStringLiteral("btnClear"));
    FClearButton->SetCaption(QStringLiteral("Clear"));
    connect(FClearButton, &QPushButton::clicked, this, [this] {
        // A click is a boundary: a failure is shown by the application's handler.
        RunReportingFailure([this] { FOnClear(this); });
    });
    bottomLayout->AddWidget(FClearButton, TAlign::alLeft);
    layout->AddWidget(FBottomPanel, TAlign::alBottom);

    // The grid above it.
    FGrid = new TSQLiteDBGrid(this);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->SetReadOnly(true);
    FGrid->SetDataSource(&FDataSource);
    FGrid->SetSorting(true);
    FGrid->SetShowFilter(false);
    FGrid->SetCellSelect(false);
    FGrid->SetShowHyperlinks(false);
    FGrid->SetShowNullValues(false);
    FGrid->SetShowImages(false);
    FGrid->SetHighlightSuspiciousValues(false);
    FGrid->SetShowEditButtons(true);
    FGrid->SetCellAutoHeight(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no popup service registered, a right click does nothing.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [] {
        if (const auto popup = GetService<ITallowinDataPopup>())
            popup->PopupAtCursor();
    });
    // A changed sorting does not reorder the rows by itself here; the handler applies the grid's
    // new order clause.
    FGrid->SetOnSortingChanged(TNotifyEvent(this, QByteArrayLiteral("LogGridSortingChanged"),
                                            [this](QObject *) { ApplyGridOrderClause(FGrid); }));
    layout->AddWidget(FGrid, TAlign::alClient);

    // The layout, now and on every change of the metrics.
    FUxGuideNotify = std::make_unique<TUxGuideNotify>();
    // Comes after the controls are made, because Relayout reaches LayoutControls, which uses the
    // button and the panel.
    FUxGuideNotify->Add(this, &TTallowinLogView::Relayout);
}

TTallowinLogView::~TTallowinLogView()
{
    FUxGuideNotify->Remove(this, &TTallowinLogView::Relayout);
    // The grid is a child and is deleted by the QWidget base destructor, after the member
    // FDataSource is gone. Without this line it would still point to the destroyed source.
    FGrid->SetDataSource(nullptr);
}

bool TTallowinLogView::ShowCellHints() const
{
    return FGrid->ShowCellHints();
}

void TTallowinLogView::SetShowCellHints(bool value)
{
    FGrid->SetShowCellHints(value);
}

// Static, so that Add and Remove get the same plain function pointer; the view comes back as
// target.
void TTallowinLogView::Relayout(QObject *target)
{
    static_cast<TTallowinLogView *>(target)->LayoutControls();
}

void TTallowinLogView::LayoutControls()
{
    IUxGuide &guide = UxGuide();
    const int v = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    SetControlMargins(FClearButton, 0, v, 0, v);
    // The panel holds the button plus its margin above and below: a button height of 25 and v = 4
    // give 33.
    SetControlHeight(FBottomPanel, guide.GetCommandButtonHeight() + 2 * v);
    if (QLayout *layout = this->layout())
        layout->invalidate();
}

} // namespace Tallowin
