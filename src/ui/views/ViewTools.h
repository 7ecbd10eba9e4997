// Helpers the product's tabs and main window share: the result label under a data grid, the
// window's bar manager, button-row height and margins, and handing a grid's sort order to its
// SQL dataset.
#pragma once

class QLabel;
class QObject;
class QWidget;

namespace Tallowin {

class TDataSet;
class TQeltDBGridDX;

/// The label's caption and hint from the dataset: "editable" or "read-only", and for an SQL
/// dataset "sequential scrolling" or "fast scrolling", joined by " · "; the hint holds the
/// reasons, joined by a blank line, as the label's hint description. The caption is set only
/// when it differs; a closed dataset gives an empty caption. Nothing without a label.
void ShowResultInfo(QLabel *label, TDataSet *dataSet);
/// The object named "BarManager" of the panel's window, or of the application's main form when
/// there is no panel (or it has no window); null when there is none.
QObject *FindViewBarManager(QWidget *panel);
/// The larger of the command-button height and the combo-box height.
int ButtonRowHeight();
/// The control's top plus bottom margin while it aligns with margins, else 0.
int VerticalMargins(const QWidget *control);
/// Turns on aligning with margins and sets the four margins; a negative one raises "Range check
/// error" and changes nothing.
void ApplyControlMargins(QWidget *control, int left, int top, int right, int bottom);
/// When the grid's dataset is an SQL dataset: its order clause := the grid's OrderClause, then
/// the grid's selection is cleared; otherwise nothing.
void ApplyGridOrderClause(TQeltDBGridDX *grid);

} // namespace Tallowin
