/*
 * Finds and counts data grids by walking the widget tree, tells whether a cell editor has the
 * focus, and writes one value into the selected cells of a grid. Counting, finding and focusing
 * share one recursive walk that stops as soon as its limit is reached. The write turns the
 * selection into row bookmarks and field names first, then edits and posts row by row inside a
 * savepoint. Two nested scopes undo a failure: the inner one cancels the row being edited, the
 * outer one rolls the database back and refreshes the rows.
 */
#include "tabs/views/DataGridRoutines.h"

#include "foundation/SwallowFailure.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TViewPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>

#include <set>

namespace Tallowin {

namespace {

// Depth-first walk that returns the first grid met. The one count is passed by reference through
// the recursion, so reaching the limit in a nested widget also ends the walk at every level above
// it.
TQeltDBGridDX *FirstGrid(QWidget *control, int limit, int &count)
{
    TQeltDBGridDX *first = nullptr;
    for (QObject *child : control->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (auto *grid = qobject_cast<TQeltDBGridDX *>(widget)) {
            ++count;
            if (!first)
                first = grid;
            if (count >= limit)
                return first;
            // A grid is counted but not entered, so widgets inside it are not searched for further
            // grids.
            continue;
        }
        TQeltDBGridDX *inner = FirstGrid(widget, limit, count);
        if (!first)
            first = inner;
        if (count >= limit)
            return first;
    }
    return first;
}

// The record numbers (1-based) of the selected rows, the current one when none is selected.
std::vector<int> SelectedRecordNumbers(TQeltDBGridDX &grid, TDataSet &dataSet)
{
    std::vector<int> records;
    for (int record : grid.SelectedRecords())
        records.push_back(record + 1);
    if (records.empty() && !dataSet.IsEmpty())
        records.push_back(dataSet.RecNo());
    return records;
}

QStringList SelectedFieldNames(TQeltDBGridDX &grid)
{
    // The set drops duplicates and orders the columns: cells in columns 3, 1 and 3 give columns 1
    // and 3, whatever order they were selected in.
    QStringList names;
    std::set<int> columns;
    for (const QModelIndex &index : grid.View()->selectionModel()->selectedIndexes())
        columns.insert(index.column());
    // Without cell selection the selected indexes say nothing about single columns, so they are
    // dropped and the focused field below is used.
    if (!grid.CellSelect())
        columns.clear();
    for (int column : columns) {
        if (TField *field = grid.Model()->ColumnField(column))
            names.append(field->FieldName());
    }
    if (names.isEmpty()) {
        if (TField *field = grid.SelectedField())
            names.append(field->FieldName());
    }
    return names;
}

} // namespace

QString GetGridCaption(QWidget *grid)
{
    QGroupBox *box = grid ? FindEnclosingGroupBox(grid) : nullptr;
    return box ? box->title().trimmed() : QString();
}

int CountDataGrids(QWidget *control, int limit)
{
    int count = 0;
    if (control)
        FirstGrid(control, limit, count);
    return count;
}

bool HasSeveralGrids(QWidget *control)
{
    QWidget *container = control ? FindViewContainer(control) : nullptr;
    // A limit of 2 is enough to tell one grid from several and ends the walk early.
    return container && CountDataGrids(container, 2) > 1;
}

TQeltDBGridDX *FindDataGrid(QWidget *control)
{
    int count = 0;
    return control ? FirstGrid(control, 1, count) : nullptr;
}

void FocusGrid(QWidget *control)
{
    TQeltDBGridDX *grid = FindDataGrid(control);
    if (grid && grid->View()->isVisible() && grid->View()->isEnabled())
        grid->View()->setFocus();
}

bool IsGridCellEditorActive()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A cell editor lives on the view's viewport; the filter row's editors sit in the header.
    QWidget *site = focus->parentWidget();
    auto *view = site ? qobject_cast<TQeltGridDBTableView *>(site->parentWidget()) : nullptr;
    return view && site == view->viewport();
}

void SetSelectedCellsToValue(TQeltDBGridDX *grid, TDLSQLiteDatabase *database, const QVariant &value)
{
    // 1.
    if (!grid || !grid->View() || !database || !grid->DataSource() || !grid->DataSet())
        return;
    TDataSet &dataSet = *grid->DataSet();
    // 2.
    std::vector<TBookmark> bookmarks;
    for (int record : SelectedRecordNumbers(*grid, dataSet)) {
        // Reading a bookmark needs the cursor on its row, so this loop moves the dataset. All
        // bookmarks are taken before the first write, so the writing loop does not depend on
        // record numbers.
        dataSet.SetRecNo(record);
        bookmarks.push_back(dataSet.GetBookmark());
    }
    const QStringList fieldNames = SelectedFieldNames(*grid);
    if (bookmarks.empty() || fieldNames.isEmpty())
        return;
    // 3.
    const bool inTransaction = database->GetInTransaction();
    // The transaction state has to be read before this statement, because in SQLite a savepoint
    // set outside a transaction opens one.
    database->Execute(QStringLiteral("savepoint tallowin_set_cells"));
    // 6. On failure the user's own transaction stays open and one the savepoint began goes
    // entirely; the rows show what the table holds again, and the write's error is what the
    // caller hears.
    TClosingScope undo([&] {
        // SQLite ends the whole transaction itself on some errors. The savepoint is then gone too,
        // and a rollback would only raise a second error.
        if (database->GetInTransaction()) {
            if (inTransaction)
                database->Execute(QStringLiteral("rollback to savepoint tallowin_set_cells"));
            else
                database->Rollback();
        }
        RunSwallowingFailure([&] { dataSet.Refresh(); });
    });
    // 4.
    for (const TBookmark &bookmark : bookmarks) {
        dataSet.GotoBookmark(bookmark);
        dataSet.Edit();
        // Declared inside the loop, so on a failure it runs before the outer scope: the row leaves
        // its edit state before the rollback and the refresh.
        TClosingScope cancel([&] { dataSet.Cancel(); });
        for (const QString &name : fieldNames) {
            TField *field = dataSet.FieldByName(name);
            if (value.isValid() && !value.isNull())
                field->SetValue(value);
            else
                field->Clear();
        }
        dataSet.Post();
        cancel.Dismiss();
    }
    // 5.
    database->Execute(QStringLiteral("release savepoint tallowin_set_cells"));
    // Dismissed only after the release, so a release that fails is rolled back as well.
    undo.Dismiss();
}

} // namespace Tallowin
