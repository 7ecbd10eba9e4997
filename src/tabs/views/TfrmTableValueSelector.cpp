/*
 * Lets the user pick a parent-table row in a modal form and hands back that row's key value.
 * SelectTableValue drives the whole course: it builds the form, opens the query at the old value,
 * runs the dialog and reads the current row while the form still exists. The grid, FDataSource and
 * FQuery form one chain, so moving in the grid moves the query's current row, which is what
 * CurrentValue reads. Rows are found again by their value in FFieldName, both on opening and after
 * a change of sorting.
 */
#include "tabs/views/TfrmTableValueSelector.h"

#include "datasets/TDLQuery.h"
#include "foundation/BusyCursor.h"
#include "shell/TTallowinSettings.h"
#include "sql/SQLQuoting.h"
#include "ui/IMessageDialog.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/ViewTools.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace Tallowin {

namespace {

constexpr int FormWidth = 760;
constexpr int FormHeight = 560;

} // namespace

// Builds the controls and links the query to the grid, but leaves the opening to OpenAt, so errors
// of the query come up there and not while the form is half built.
TfrmTableValueSelector::TfrmTableValueSelector(TDLSQLiteDatabase *database, const QString &tableName,
                                               const QString &fieldName, QWidget *parent)
    : TViewForm(parent), FQuery(std::make_unique<TDLQuery>()), FFieldName(fieldName)
{
    setObjectName(QStringLiteral("frmTableValueSelector"));
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());
    setWindowTitle(QStringLiteral("Select foreign key ") + QLatin1Char(' ') + QuoteQualifiedNameIfNeeded(tableName) +
                   QLatin1Char('.') + QuoteIdentifierIfNeeded(fieldName));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setBackgroundRole(QPalette::Button);
    PersistPlacementAs(QStringLiteral("TableValueSelector"));
    const QRect screen = (parent && parent->screen() ? parent->screen() : QApplication::primaryScreen())->geometry();
    // The size is capped at nine tenths of the screen. If scaling leaves 760 by 560 unchanged, an
    // 800 by 600 screen gives 720 by 540, while a 1920 by 1080 one keeps 760 by 560.
    resize(std::min(ScaleForScreenDpi(FormWidth), screen.width() * 9 / 10),
           std::min(ScaleForScreenDpi(FormHeight), screen.height() * 9 / 10));

    auto *formLayout = new TAlignLayout(this);
    FPanelRight = new TQeltPanel(this);
    FPanelRight->setObjectName(QStringLiteral("pnlRight"));
    formLayout->AddWidget(FPanelRight, TAlign::alRight);
    FPanelMain = new TQeltPanel(this);
    FPanelMain->setObjectName(QStringLiteral("pnlMain"));
    formLayout->AddWidget(FPanelMain, TAlign::alClient);

    auto *mainLayout = new TAlignLayout(FPanelMain);
    FDataGrid = new TQeltDBGrid(FPanelMain);
    FDataGrid->setObjectName(QStringLiteral("grdData"));
    mainLayout->AddWidget(FDataGrid, TAlign::alClient);
    FDataGrid->SetReadOnly(true);
    FDataGrid->SetSorting(true);
    // Without application settings the grid keeps its own defaults for these options.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        FDataGrid->SetShowFilter(settings->ShowFilter());
        FDataGrid->SetShowCellHints(settings->ShowCellHints());
        FDataGrid->SetCellAutoHeight(settings->CellAutoHeight());
        FDataGrid->SetShowImages(settings->ShowImages());
        FDataGrid->SetShowNullValues(settings->ShowNullValues());
        FDataGrid->SetShowHyperlinks(settings->ShowHyperlinks());
        FDataGrid->SetHighlightSuspiciousValues(settings->HighlightSuspiciousValues());
    }
    FDataGrid->SetOnSortingChanged(
        TNotifyEvent(this, QByteArrayLiteral("SortingChanged"), [this](QObject *) { SortingChanged(); }));

    auto *rightLayout = new TAlignLayout(FPanelRight);
    FOKButton = new TQeltButton(FPanelRight);
    FOKButton->setObjectName(QStringLiteral("btnOK"));
    FOKButton->SetCaption(QStringLiteral("OK"));
    // SelectTableValue takes a choice when ShowModal returns mrOk, so this value is what makes the
    // button confirm.
    FOKButton->SetModalResult(static_cast<int>(TModalResult::mrOk));
    FOKButton->setDefault(true);
    rightLayout->AddWidget(FOKButton, TAlign::alTop);
    FCancelButton = new TQeltButton(FPanelRight);
    FCancelButton->setObjectName(QStringLiteral("btnCancel"));
    FCancelButton->SetCaption(QStringLiteral("Cancel"));
    FCancelButton->SetModalResult(static_cast<int>(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    rightLayout->AddWidget(FCancelButton, TAlign::alTop);
    setTabOrder(FDataGrid, FOKButton);
    setTabOrder(FOKButton, FCancelButton);

    FQuery->SetDatabase(database);
    // The name is quoted part by part as SQL here; the window title above quotes just where
    // needed, for reading.
    FQuery->SetSQL(QStringList{QStringLiteral("select * from ") + QuoteQualifiedName(tableName)});
    FQuery->SetReadOnly(true);
    FDataSource.SetDataSet(FQuery.get());
    FDataGrid->SetDataSource(&FDataSource);
    LayoutControls();
}

TfrmTableValueSelector::~TfrmTableValueSelector()
{
    // The grid is a child widget, deleted by the base class after this class's members are gone.
    // It must let go of FDataSource here, and FDataSource of FQuery, which is destroyed first as
    // the later member; otherwise each would hold a pointer to a destroyed object.
    FDataGrid->SetDataSource(nullptr);
    FDataSource.SetDataSet(nullptr);
}

void TfrmTableValueSelector::OpenAt(const QVariant &value)
{
    TBusyCursorScope busy;
    FQuery->Open();
    // A null value names no parent row, so the query then stays on the row it opened at.
    if (!value.isNull())
        FQuery->Locate(FFieldName, value, {});
}

QVariant TfrmTableValueSelector::CurrentValue() const
{
    // A closed query, an unknown column and a null field all give the same null QVariant, so
    // callers need one test.
    TField *field = FQuery->Active() ? FQuery->FindField(FFieldName) : nullptr;
    return field && !field->IsNull() ? field->Value() : QVariant();
}

void TfrmTableValueSelector::SortingChanged()
{
    // The chosen row stays chosen under the new order.
    const QVariant current = CurrentValue();
    // The value had to be read before this call, since the new order may put another row at the
    // current position. Locate then searches by value, not by row number.
    ApplyGridOrderClause(FDataGrid);
    if (!current.isNull())
        FQuery->Locate(FFieldName, current, {});
}

// Runs at the end of the constructor and again on each resize, so the measures follow the current
// guide values and button captions.
void TfrmTableValueSelector::LayoutControls()
{
    IUxGuide &guide = UxGuide();
    const int buttonHeight = guide.GetCommandButtonHeight();
    const int marginHorz = guide.GetSpacingDialogBoxMarginHorz();
    const int marginVert = guide.GetSpacingDialogBoxMarginVert();
    // The 0 keeps an invalid size hint, which Qt gives as -1, from making the width negative. With
    // hints of 75 and 80 and a horizontal margin of 10, the right panel becomes 80 + 2 * 10 = 100
    // wide.
    const int buttonWidth = std::max({0, FOKButton->sizeHint().width(), FCancelButton->sizeHint().width()});
    SetControlWidth(FPanelRight, buttonWidth + 2 * marginHorz);
    SetControlHeight(FOKButton, buttonHeight);
    SetControlHeight(FCancelButton, buttonHeight);
    SetControlMargins(FOKButton, marginHorz, marginVert, marginHorz, 0);
    SetControlMargins(FCancelButton, marginHorz, guide.GetSpacingBetweenButtonsVert(), marginHorz, 0);
    // The grid has no right margin because the buttons' left margin already makes the gap between
    // the two panels.
    SetControlMargins(FDataGrid, marginHorz, marginVert, 0, marginVert);
}

QSize TfrmTableValueSelector::GetMinimumClientSize() const
{
    IUxGuide &guide = UxGuide();
    const QStyle *style = this->style();
    const int height = 5 * guide.GetCommandButtonHeight() + 4 * guide.GetSpacingBetweenButtonsVert() +
                       2 * guide.GetSpacingDialogBoxMarginVert() + guide.GetComboBoxHeight() +
                       style->pixelMetric(QStyle::PM_TitleBarHeight) +
                       2 * style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    // Width follows height at 4:3. Multiplying first matters in integer arithmetic: a height of
    // 300 gives 400, whereas 4 / 3 taken first would be 1.
    return QSize(height * 4 / 3, height);
}

void TfrmTableValueSelector::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    FDataGrid->View()->setFocus();
}

void TfrmTableValueSelector::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    LayoutControls();
}

bool TfrmTableValueSelector::SelectTableValue(TDLSQLiteDatabase *database, const QString &tableName, QVariant &value,
                                              const QString &fieldName)
{
    TfrmTableValueSelector form(database, tableName, fieldName, QApplication::activeWindow());
    // Opening before the dialog shows means a failing query throws past ShowModal; the form is a
    // local object, so it is destroyed on that way out too.
    form.OpenAt(value);
    if (form.ShowModal() != static_cast<int>(TModalResult::mrOk))
        return false;
    const QVariant chosen = form.CurrentValue();
    // Confirming the row that was already set counts as no change, so the caller has nothing to
    // store.
    if (chosen == value)
        return false;
    value = chosen;
    return true;
}

} // namespace Tallowin
