// The grid routines the main window and the tabs share: a grid's caption, finding, counting and
// focusing the data grids of a view, whether a cell is being typed in, and writing one value
// into every selected cell.
#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace Tallowin {

class TDLSQLiteDatabase;
class TQeltDBGridDX;

/// The trimmed caption of the nearest group box between the grid and its view panel; empty
/// when there is none.
QString GetGridCaption(QWidget *grid);
/// The data grids among control's children (depth first), counted up to limit.
int CountDataGrids(QWidget *control, int limit);
/// The view panel holding control (else its top-level window) holds more than one data grid.
bool HasSeveralGrids(QWidget *control);
/// The first data grid in a depth-first walk of control's children; null when there is none.
TQeltDBGridDX *FindDataGrid(QWidget *control);
/// Focuses the cell area of that grid when it can take the focus.
void FocusGrid(QWidget *control);
/// The focus is in a grid cell's editor: the user is typing in a cell.
bool IsGridCellEditorActive();
/// Writes value (NULL when invalid) into the selected columns of the selected rows (the focused
/// column when no column is selected, the current row when no row is) inside the savepoint
/// "tallowin_set_cells": all cells change or none. A failure rolls back to the savepoint (or the
/// whole transaction when the savepoint opened it) and reaches the caller; the user's own
/// transaction stays open.
void SetSelectedCellsToValue(TQeltDBGridDX *grid, TDLSQLiteDatabase *database, const QVariant &value);

} // namespace Tallowin
