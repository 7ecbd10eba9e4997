// The gallery's sorting, filtering and conditional formats: a grid with the filter row and box
// in use, two sorted columns and its result label; the rules dialog with three rules, and the
// grid those rules colour.
#include "Gallery.h"
#include "GridGalleryData.h"
#include "datasets/TDLTable.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltGridHeader.h"
#include "ui/views/TfrmGridFormatRules.h"
#include "ui/views/ViewTools.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Tallowin::Gallery {

namespace {

// Nine orders, picked so that each sample rule has a row to hit: amounts 2400 and 1500 reach the
// limit of 1000, one order is cancelled and one has no date. The ids are left out, so SQLite
// numbers the rows itself.
const char *const OrdersSQL =
    "create table orders(id integer primary key, customer text, amount real, placed date, status text);"
    "insert into orders(customer, amount, placed, status) values"
    " ('Ann Lee', 120.5, '2024-01-05', 'open'), ('Bo Chan', 80, '2024-02-11', 'shipped'),"
    " ('Cy Brown', 2400, '2024-02-12', 'open'), ('Dee Ray', 35.25, '2023-12-30', 'cancelled'),"
    " ('Ann Lee', 990, '2024-03-01', 'shipped'), ('Eve Stone', 15, null, 'open'),"
    " ('Al Kim', 310, '2024-03-09', 'open'), ('Bo Chan', 1500, '2024-03-10', 'open'),"
    " ('Ann Lee', 450, '2024-03-12', 'open');";

// Plain pointers into one widget tree: the grid and the label are children of Window, so deleting
// Window ends all three.
struct TOrdersWindow
{
    QWidget *Window;
    TQeltDBGrid *Grid;
    QLabel *Info;
};

// Builds the table, the grid and the result label under one parent, with neither a sort nor a
// filter set, so each caller adds just what its picture needs. The TGalleryTable is a child of the
// window too and lives as long as the grid that reads from it.
TOrdersWindow MakeOrdersWindow()
{
    auto *window = new QWidget;
    window->resize(900, 360);
    auto *data = new TGalleryTable(window, QString::fromLatin1(OrdersSQL), QStringLiteral("orders"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *grid = new TQeltDBGrid(window);
    grid->SetSorting(true);
    grid->SetShowFilter(true);
    grid->SetDataSource(&data->Source());
    // Has to be in place before the first SortByColumn, since this handler is what calls
    // ApplyGridOrderClause when the sorting changes.
    grid->SetOnSortingChanged(TNotifyEvent(grid, "sortingChanged", [grid](QObject *) { ApplyGridOrderClause(grid); }));
    auto *info = new QLabel(window);
    layout->addWidget(grid, 1);
    layout->addWidget(info);
    grid->ProcessMessageLoop();
    return {window, grid, info};
}

// Compares with the header text the model gives, not with a field name, and case counts. The
// result is -1 when no column matches.
int ColumnOf(TQeltDBGrid *grid, const char *name)
{
    TDataSetTableModel *model = grid->Model();
    for (int i = 0; i < model->columnCount(); ++i)
        if (model->headerData(i, Qt::Horizontal).toString() == QLatin1String(name))
            return i;
    return -1;
}

/// Types text into a column's filter cell and leaves it, as a user does.
void TypeFilter(TQeltDBGrid *grid, const char *column, const QString &text)
{
    // A column without a filter editor is passed over in silence.
    if (QLineEdit *cell = grid->Header()->FilterEditor(ColumnOf(grid, column))) {
        cell->setText(text);
        // QLineEdit does not emit editingFinished for setText, so the signal is sent by hand.
        Q_EMIT cell->editingFinished();
    }
}

// On the sample rows, Cy Brown's 2400 and Bo Chan's 1500 meet the first rule, Dee Ray's cancelled
// order the second and Eve Stone's missing date the third.
TGridFormatRules SampleRules()
{
    TGridFormatRule large;
    large.FieldName = QStringLiteral("amount");
    large.Condition = TGridFormatRule::TCondition::GreaterEqual;
    large.Value1 = QStringLiteral("1000");
    large.BackColor = TColor::FromRGB(255, 224, 178);
    large.WholeRecord = true;
    TGridFormatRule cancelled;
    cancelled.FieldName = QStringLiteral("status");
    cancelled.Condition = TGridFormatRule::TCondition::Equal;
    cancelled.Value1 = QStringLiteral("cancelled");
    cancelled.TextColor = TColor::FromRGB(160, 160, 160);
    cancelled.WholeRecord = true;
    cancelled.StopIfTrue = true;
    TGridFormatRule noDate;
    noDate.FieldName = QStringLiteral("placed");
    noDate.Condition = TGridFormatRule::TCondition::IsNull;
    noDate.BackColor = TColor::FromRGB(255, 120, 120);
    noDate.Bold = true;
    // WholeRecord is not set here; the rule names the placed column as its area instead.
    noDate.AreaField = QStringLiteral("placed");
    TGridFormatRules rules;
    rules.Rules() = {large, cancelled, noDate};
    return rules;
}

} // namespace

QWidget *CreateGridSortFilterWindow()
{
    TOrdersWindow sample = MakeOrdersWindow();
    TQeltDBGrid *grid = sample.Grid;
    // Sorted by customer, then by amount descending, as the header clicks give it.
    grid->SortByColumn(ColumnOf(grid, "customer"), TGridSortOrder::TGesture::Click);
    // Two shift-clicks are needed: the first adds amount as a second sort column, the next turns
    // it to descending.
    grid->SortByColumn(ColumnOf(grid, "amount"), TGridSortOrder::TGesture::ShiftClick);
    grid->SortByColumn(ColumnOf(grid, "amount"), TGridSortOrder::TGesture::ShiftClick);
    TypeFilter(grid, "status", QStringLiteral("open"));
    // Of the six open orders, the one for 15 falls out here, leaving 120.5, 2400, 310, 1500 and
    // 450.
    TypeFilter(grid, "amount", QStringLiteral(">100"));
    ShowResultInfo(sample.Info, grid->DataSet());
    sample.Info->setToolTip(QString());
    return sample.Window;
}

QWidget *CreateGridFormatRulesWindow()
{
    // The dialog over a grid of its own, kept hidden inside it.
    TOrdersWindow sample = MakeOrdersWindow();
    auto *dialog = new TfrmGridFormatRules(*sample.Grid, SampleRules());
    // The dialog was given the grid by reference, so the window around the grid becomes its child
    // and lives as long as the dialog does.
    sample.Window->setParent(dialog);
    // An explicit hide keeps the child from appearing when Qt shows the dialog and its children.
    sample.Window->hide();
    return dialog;
}

// No filter is set here, so rows for all three rules stay in the result.
QWidget *CreateGridFormattedWindow()
{
    TOrdersWindow sample = MakeOrdersWindow();
    sample.Grid->SetFormatRules(SampleRules());
    ShowResultInfo(sample.Info, sample.Grid->DataSet());
    return sample.Window;
}

} // namespace Tallowin::Gallery
