/*
 * Shows a dataset in a table view that holds only a window of its records, and keeps dataset,
 * view, scroll bar and selection in step. User moves become zero-based record numbers that go
 * through the model to the dataset, then back to the view, while a nesting counter keeps the
 * grid's handlers from answering its own moves. The selection is held in record numbers, so it
 * outlives a change of window. Changes of the field list reach a layout that measures sample
 * records, records widths by field name and applies them afterwards. Sorting, filter criteria and
 * format rules hang on the same columns, and hints run on a timer of the grid's own.
 */
#include "ui/views/TQeltDBGridDX.h"

#include "datasets/TDLSQLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/IDLCursorHolder.h"
#include "ui/GridDefaults.h"
#include "ui/GridDisplayTexts.h"
#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/TQeltGridCellDelegate.h"
#include "ui/views/TQeltGridHeader.h"
#include "ui/views/TQeltGridStyle.h"
#include "ui/views/TfrmGridFormatRules.h"
#include "values/TextHelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace Tallowin {

namespace {

// Milliseconds between the first tooltip event over a cell and its hint. This and the next two
// values are shared by all grids of the process and read when a timer is started or a time
// computed, so a change takes effect from the next use.
int GHintPause = 500;
// Milliseconds of rest after the last keystroke in a filter cell before the typed text becomes a
// criterion.
int GFilterApplyDelay = 600;
int GHintHidePause = 2500;
// Takes the place of the desktop's handler when it is set; while it is empty, confirmed links go
// to QDesktopServices.
TLinkOpener GLinkOpener;

/// Counts a nesting for the scope (the grid's own moves, which its handlers must not follow).
class TNesting
{
public:
    // Holds a reference to the counter, which must outlive the scope. It counts instead of setting
    // a flag because scopes overlap: ShowRecord holds one while FocusRow opens another, and the
    // inner end must not free the outer. The destructor also runs when a dataset move throws.
    explicit TNesting(int &depth) : FDepth(depth) { ++FDepth; }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting &) = delete;
    TNesting &operator=(const TNesting &) = delete;

private:
    int &FDepth;
};

// Decides which columns get a placeholder or the owner's text instead of their value and which get
// the minimum blob width in the layout.
bool IsBlobType(TFieldType type)
{
    return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
           type == TFieldType::ftGraphic;
}

// A null dataset counts as not editing, so callers need no test of their own.
bool IsEditing(const TDataSet *dataSet)
{
    return dataSet && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

} // namespace

// --- the data link ---------------------------------------------------------------------------------

bool TQelttDataLink::Ignoring() const
{
    // The grid's own reads (the window, the column sample) and filter changes are no layout news.
    return FGrid.FFiltering || FGrid.FAdjustingColumns || FGrid.Model()->Reading();
}

void TQelttDataLink::ActiveChanged()
{
    if (!Ignoring())
        FGrid.RefreshColumns();
}

void TQelttDataLink::LayoutChanged()
{
    if (!Ignoring())
        FGrid.RefreshColumns();
}

// Lays out once after the controls were enabled again, not on every data change: the flag is set
// by DisabledStateChanged and spent here. It is cleared before the refresh, so notifications
// raised by the refresh find it spent.
void TQelttDataLink::DataSetChanged()
{
    if (Ignoring() || !FDisabledStateChanged)
        return;
    FDisabledStateChanged = false;
    FGrid.RefreshColumns();
}

// Only marks the re-enabling; the layout waits for the DataSetChanged that follows. A re-enabling
// during the grid's own column sampling is ignored, otherwise each layout would ask for the next
// one.
void TQelttDataLink::DisabledStateChanged(bool disabled)
{
    if (!disabled && !Ignoring())
        FDisabledStateChanged = true;
}

// --- the data controller ---------------------------------------------------------------------------

TQeltGridDBDataController::TQeltGridDBDataController(QObject *owner) : FModel(new TDataSetTableModel(owner)) {}

void TQeltGridDBDataController::SetDataSource(TDataSource *source)
{
    FModel->SetDataSource(source);
}

// False without a dataset too, since the cast of null gives null; SyncScrollBar then disables the
// bar.
bool TQeltGridDBDataController::ScrollBarFollowsDataSet() const
{
    return FGridMode && qobject_cast<TDLDataSet *>(FModel->DataSet()) != nullptr;
}

// --- the view --------------------------------------------------------------------------------------

TQeltGridDBTableView::TQeltGridDBTableView(TQeltDBGridDX &grid) : QTableView(&grid), FGrid(grid)
{
    // With scrolling per item the value of the view's own scroll bar is a row number, and
    // TopRecord, ShowRecord and ScrollBy all count on that. Scrolling per pixel would break their
    // arithmetic.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid's own scroll bar stands for the whole dataset; this one only moves inside the window.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(true);
    setWordWrap(false);
    viewport()->setMouseTracking(true);
}

// The owner's handlers see the key first, but not while the filter row has the focus. OnKeyPress
// is called only for keys that give text and only if OnKeyDown left the event accepted, which a
// key event is from the start. The grid then handles the keys that move in the dataset, and
// whatever it doesn't take goes to QTableView.
void TQeltGridDBTableView::keyPressEvent(QKeyEvent *event)
{
    if (FGrid.OnKeyDown && !IsFilterRowFocused())
        FGrid.OnKeyDown(&FGrid, event);
    if (event->isAccepted() && FGrid.OnKeyPress && !IsFilterRowFocused() && !event->text().isEmpty())
        FGrid.OnKeyPress(&FGrid, event);
    const int page = std::max(1, FGrid.VisibleRowCount());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Taken before the base class, which would select just the rows of the window instead of every
    // record of the dataset.
    if (event->matches(QKeySequence::SelectAll) && !IsFilterRowFocused()) {
        FGrid.SelectAllRecords();
        return;
    }
    try {
        // Vertical moves go through the record numbers of the dataset. The base class knows only
        // the rows of the window and would stop at its edge.
        switch (event->key()) {
        case Qt::Key_Up:
            FGrid.MoveCurrentRecordBy(-1);
            return;
        case Qt::Key_Down:
            FGrid.MoveCurrentRecordBy(1);
            return;
        case Qt::Key_PageUp:
            FGrid.MoveCurrentRecordBy(-page);
            return;
        case Qt::Key_PageDown:
            FGrid.MoveCurrentRecordBy(page);
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (ctrl) {
                // With no records Ctrl+End asks for record -1, which is harmless because
                // GoToRecord and SelectToRecord both return when the record count is zero.
                const int record = event->key() == Qt::Key_Home ? 0 : FGrid.Model()->RecordCount() - 1;
                if (shift)
                    FGrid.SelectToRecord(record);
                else
                    FGrid.GoToRecord(record);
                return;
            }
            break;
        case Qt::Key_Delete:
            // Only Ctrl+Delete deletes records here; Delete alone falls through to the base class.
            // A read-only grid still takes the combination, it just does nothing with it.
            if (ctrl) {
                if (!FGrid.ReadOnly())
                    FGrid.DeleteKeyPressed();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter goes on to the next cell, from the last column to the next record's first.
            const QModelIndex current = currentIndex();
            if (!current.isValid() || !model())
                break;
            if (current.column() + 1 < model()->columnCount()) {
                setCurrentIndex(current.siblingAtColumn(current.column() + 1));
            } else {
                // The column is set before the record moves because FocusRow keeps the current
                // column. On the last record the move is clamped, so Enter in its last column ends
                // in the first column of the same record.
                setCurrentIndex(current.siblingAtColumn(0));
                FGrid.MoveCurrentRecordBy(1);
            }
            return;
        }
        default:
            break;
        }
    } catch (const std::exception &) {
        // Moving the dataset can throw, and an exception must not travel out of a Qt event
        // handler, so it is reported here and the key counts as handled.
        FGrid.ReportError();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TQeltGridDBTableView::keyReleaseEvent(QKeyEvent *event)
{
    if (FGrid.OnKeyUp && !IsFilterRowFocused())
        FGrid.OnKeyUp(&FGrid, event);
    QTableView::keyReleaseEvent(event);
}

void TQeltGridDBTableView::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 for one notch of an ordinary wheel, positive when turned away from the user.
    // One notch up with three lines per notch therefore gives ScrollBy(-3), three records towards
    // the start.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        FGrid.ScrollBy(-notches * QApplication::wheelScrollLines());
    // Accepted in every case, so that a scrollable parent doesn't move along with the grid.
    event->accept();
}

void TQeltGridDBTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::RightButton)
        FGrid.setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    // No cell lies under the pointer and it is lower than the top edge of the last row, so the
    // click fell on the empty area. ClickBelowLastRow turns it into a click on the nearest row
    // above.
    if (event->button() == Qt::LeftButton && !index.isValid() && model() && model()->rowCount() > 0 &&
        event->position().y() > rowViewportPosition(model()->rowCount() - 1)) {
        FGrid.ClickBelowLastRow(event->position().toPoint());
        return;
    }
    // A click used up by a link doesn't reach the base class, so it neither moves the focus nor
    // changes the selection nor opens an editor.
    if (event->button() == Qt::LeftButton && index.isValid() && FGrid.ClickOnLink(index, event->position().toPoint()))
        return;
    QTableView::mousePressEvent(event);
}

// Outside the cells or with the filter row focused the base class handles the event. Over a cell
// exactly one of the three actions runs and the base class is left out, so the double-click
// doesn't open the cell's editor as well.
void TQeltGridDBTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || IsFilterRowFocused()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The view's own handler first; otherwise the record editor or the grid's double-click.
    if (FGrid.OnCellDblClick()) {
        FGrid.OnCellDblClick()(&FGrid);
    } else if (FGrid.RecordEditorOnDblClick()) {
        FGrid.EditRecord();
    } else {
        FGrid.DoDblClick();
    }
    event->accept();
}

bool TQeltGridDBTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return FGrid.HintEvent(static_cast<QHelpEvent *>(event));
    return QTableView::viewportEvent(event);
}

// The way from the view to the dataset. The grid's own focus changes pass here too; ViewRowChanged
// tells them apart by the syncing counter.
void TQeltGridDBTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        FGrid.ViewRowChanged(current.row(), current.column());
}

void TQeltGridDBTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The height decides how many records fit, and with that the page step of the grid's scroll
    // bar.
    FGrid.SyncScrollBar();
}

// --- the grid --------------------------------------------------------------------------------------

TQeltDBGridDX::TQeltDBGridDX(QWidget *parent)
    : QWidget(parent), FController(this), FDataLink(std::make_unique<TQelttDataLink>(*this)), FAsync(CreateAsync(this)),
      FProportionalFont(QStringLiteral("Courier New"), 11)
{
    FView = new TQeltGridDBTableView(*this);
    FHeader = new TQeltGridHeader(FView);
    FHeader->OnOverhead = [this](int overhead) { NoteHeaderOverhead(overhead); };
    FHeader->OnSectionClick = [this](int column, Qt::KeyboardModifiers modifiers) { HeaderClicked(column, modifiers); };
    // Gives the column's place in the sort order, or -1 when it isn't sorted by or has no field.
    // The direction is written only when there is a place, so the header must not read it after
    // -1.
    FHeader->SortPlace = [this](int column, bool &descending) {
        TField *field = Model()->ColumnField(column);
        const int place = field ? FSortOrder.IndexOf(field->FieldName()) : -1;
        if (place >= 0)
            descending = FSortOrder.Columns()[static_cast<std::size_t>(place)].Descending;
        return place;
    };
    FHeader->OnFilterEdit = [this](int column, const QString &text, bool leaving) {
        FilterCellEdited(column, text, leaving);
    };
    FView->setHorizontalHeader(FHeader);
    FView->setModel(FController.Model());
    FDelegate = new TQeltGridCellDelegate(*this);
    FView->setItemDelegate(FDelegate);
    // A child made after the view, so that it goes after the view that paints with it.
    FStyle = new TQeltGridStyle;
    FStyle->setParent(this);
    FView->setStyle(FStyle);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(FView);
    rows->addWidget(FScrollBar);
    layout->addLayout(rows);
    // The filter box: visible exactly while the filter row is.
    FFilterBox = new QWidget(this);
    FFilterBox->setObjectName(QStringLiteral("FilterBox"));
    FFilterBox->setAutoFillBackground(true);
    auto *box = new QHBoxLayout(FFilterBox);
    box->setContentsMargins(4, 2, 4, 2);
    FClearFilterButton = new QToolButton(FFilterBox);
    FClearFilterButton->setObjectName(QStringLiteral("ClearFilterButton"));
    FClearFilterButton->setText(Localize(QStringLiteral("Clear filter")));
    FClearFilterButton->setAutoRaise(true);
    FFilterCaption = new QLabel(FFilterBox);
    FFilterCaption->setObjectName(QStringLiteral("FilterCaption"));
    FFilterCaption->setTextFormat(Qt::PlainText);
    box->addWidget(FClearFilterButton);
    box->addWidget(FFilterCaption, 1);
    FFilterBox->setVisible(false);
    layout->addWidget(FFilterBox);
    connect(FClearFilterButton, &QToolButton::clicked, this, [this] {
        try {
            ClearFilter();
        } catch (const std::exception &) {
            ReportError();
        }
    });
    FFilterTimer.setSingleShot(true);
    connect(&FFilterTimer, &QTimer::timeout, this, [this] { ApplyPendingFilterCells(); });
    // Focus given to the grid as a whole lands in the view, which handles the keys.
    setFocusProxy(FView);
    FOddRowColor = palette().color(QPalette::Button);
    FEvenRowColor = palette().color(QPalette::Base);
    FHintTimer.setSingleShot(true);
    connect(&FHintTimer, &QTimer::timeout, this, [this] { HintTimerFired(); });

    TDataSetTableModel *model = FController.Model();
    connect(model, &TDataSetTableModel::RecordCountChanged, this, [this] { SyncScrollBar(); });
    connect(model, &TDataSetTableModel::CurrentRecordChanged, this, [this] { FollowCurrentRecord(); });
    // After a new read a row may stand for another record, so pictures kept by the delegate for
    // the old rows are dropped.
    connect(model, &TDataSetTableModel::WindowRead, this, [this] { FDelegate->ClearPictures(); });
    // The model reports a failed edit as plain text. It is wrapped into an exception so that it
    // reaches the user through the same handler as the errors caught elsewhere.
    connect(model, &TDataSetTableModel::EditFailed, this, [](const QString &message) {
        PassToApplicationExceptionHandler(std::make_exception_ptr(ECustomException(message)));
    });
    // Runs before the reset, while the view still has the old columns to read widths from. The
    // names and the header can differ in number at this point, so both bound the loop. The stretch
    // column is left out because its width is computed, not chosen.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The widths the user gave the columns survive the model's reset.
        for (int i = 0; i < static_cast<int>(FColumnNames.size()) && i < FView->horizontalHeader()->count(); ++i) {
            if (i != FStretchColumn)
                FColWidths.SetWidthsByName(FColumnNames[static_cast<size_t>(i)], FView->columnWidth(i));
        }
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A new layout of the fields (the dataset reopened): the records picked before are gone.
        FSelection.Clear();
        // No names means that no layout has run yet, so there are no widths to give back.
        if (!FColumnNames.empty())
            ApplyColumnWidths();
    });
    // Connected after setModel, because that call is what gives the view its selection model;
    // setting another model later would leave this connection on the old one.
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                ViewSelectionChanged(selected, deselected);
            });
    connect(FScrollBar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(action); });
    connect(FScrollBar, &QScrollBar::sliderReleased, this, [this] { ScrollBarReleased(); });

    // The settings change the limits through the seam in src/ui; every live grid follows.
    static const bool hooked = [] {
        SetGridDefaultsChangedHook([] { RelayoutLiveGrids(); });
        return true;
    }();
    Q_UNUSED(hooked);
    ApplyPalette();
    SetShowImages(true);
    SetHighlightSuspiciousValues(true);
    SetImmediateEditor(true);
    ConfigureView();
}

TQeltDBGridDX::~TQeltDBGridDX()
{
    // Set first, so that a layout started by the notifications of the detaching below returns at
    // once. The queued tasks are stopped before the sources go, as they call methods of this
    // object.
    FDestroying = true;
    FAsync->StopAllTasks();
    FDataLink->SetDataSource(nullptr);
    FController.SetDataSource(nullptr);
}

TDataSetTableModel *TQeltDBGridDX::Model() const
{
    return FController.Model();
}

TDataSet *TQeltDBGridDX::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

// The controller, and with it the model, gets the source before the data link does. Notifications
// that the link raises on attaching can start a layout, which reads the columns from the model and
// must find the new ones there.
void TQeltDBGridDX::SetDataSource(TDataSource *value)
{
    if (value == FDataSource)
        return;
    FDataSource = value;
    FController.SetDataSource(value);
    ConfigureView();
    FDataLink->SetDataSource(value);
    RefreshColumns();
    SyncScrollBar();
}

// Runs in the constructor and on every change of the source, so what it sets is put back each
// time: changes made directly on the view or its headers don't last, while those kept in fields
// such as FCellSelect, FSorting and FReadOnly are applied again.
void TQeltDBGridDX::ConfigureView()
{
    FController.SetGridMode(true);
    FController.SetGridModeBufferCount(TDataSetTableModel::BufferRecords);
    FController.SetSyncMode(true);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setSelectionBehavior(FCellSelect ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    FView->verticalHeader()->setVisible(true); // the indicator column
    FView->verticalHeader()->setSectionResizeMode(FCellAutoHeight ? QHeaderView::ResizeToContents
                                                                  : QHeaderView::Interactive);
    FView->horizontalHeader()->setSectionsMovable(false);
    FView->horizontalHeader()->setSectionsClickable(FSorting);
    FView->horizontalHeader()->setStretchLastSection(false);
    FColumnAutoWidth = false;
    EnableEditing(!FReadOnly);
}

// Sets the model and the view's edit triggers together but leaves FReadOnly alone, which is why
// the callers pass its inverse. With the immediate editor CurrentChanged joins the triggers, so a
// cell opens for editing as soon as it becomes current.
void TQeltDBGridDX::EnableEditing(bool value)
{
    Model()->SetReadOnly(!value);
    if (!value)
        FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else if (FImmediateEditor)
        FView->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    else
        FView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
}

void TQeltDBGridDX::SetReadOnly(bool value)
{
    FReadOnly = value;
    EnableEditing(!value);
}

void TQeltDBGridDX::SetImmediateEditor(bool value)
{
    FImmediateEditor = value;
    EnableEditing(!FReadOnly);
}

void TQeltDBGridDX::SetAlternateRowColor(bool value)
{
    FAlternateRowColor = value;
    ApplyPalette();
}

void TQeltDBGridDX::SetOddRowColor(const QColor &value)
{
    FOddRowColor = value;
    ApplyPalette();
}

void TQeltDBGridDX::SetEvenRowColor(const QColor &value)
{
    FEvenRowColor = value;
    ApplyPalette();
}

void TQeltDBGridDX::ApplyPalette()
{
    FView->viewport()->update();
}

void TQeltDBGridDX::SetShowImages(bool value)
{
    FShowImages = value;
    FView->viewport()->update();
}

void TQeltDBGridDX::SetHighlightSuspiciousValues(bool value)
{
    FHighlightSuspiciousValues = value;
    FView->viewport()->update();
}

// There is no flag of its own: the model's null text is the state, and an empty text means that
// nulls are not marked.
bool TQeltDBGridDX::ShowNullValues() const
{
    return !Model()->NullText().isEmpty();
}

void TQeltDBGridDX::SetShowNullValues(bool value)
{
    Model()->SetNullText(value ? QString::fromLatin1(NullCellText) : QString());
    // The null text is measured like any other cell text, so the columns may need other widths.
    // The refresh also clears the selection when its layout runs.
    RefreshColumns();
}

void TQeltDBGridDX::SetShowHyperlinks(bool value)
{
    FShowHyperlinks = value;
    FView->viewport()->update();
    RefreshColumns();
}

void TQeltDBGridDX::SetCellSelect(bool value)
{
    if (value == FCellSelect)
        return;
    FCellSelect = value;
    FView->setSelectionBehavior(value ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A selection of rows has no counterpart in single cells and the other way round, so the
    // change of mode starts with none.
    ClearSelection();
}

void TQeltDBGridDX::SetCellAutoHeight(bool value)
{
    if (value == FCellAutoHeight)
        return;
    FCellAutoHeight = value;
    FView->setWordWrap(value);
    FView->verticalHeader()->setSectionResizeMode(value ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    // Setting the default size to its present value is not idle: QHeaderView then gives that size
    // to its visible rows, which undoes the heights left by ResizeToContents.
    if (!value)
        FView->verticalHeader()->setDefaultSectionSize(FView->verticalHeader()->defaultSectionSize());
    RelayoutForDisplayLimits();
}

void TQeltDBGridDX::SetMaxDisplayTextLength(int value)
{
    FMaxDisplayTextLength = value;
    Model()->SetMaxDisplayTextLength(value);
    RelayoutForDisplayLimits();
}

void TQeltDBGridDX::SetMaxCellLines(int value)
{
    FMaxCellLines = value;
    RelayoutForDisplayLimits();
}

// The order matters: the model cuts its texts while reading, so it rereads before the view lays
// out its items and measures row heights from them.
void TQeltDBGridDX::RelayoutForDisplayLimits()
{
    Model()->Reread();
    FView->doItemsLayout();
    if (FCellAutoHeight)
        FView->resizeRowsToContents();
    FView->viewport()->update();
}

void TQeltDBGridDX::SetStretchColumn(int value)
{
    FStretchColumn = value;
    // ApplyColumnWidths returns at once unless the widths are marked as updated, so the mark comes
    // first.
    FColWidths.SetUpdated(true);
    ApplyColumnWidths();
}

// Takes the field from the view's current cell each time and stores it without raising the change
// event. The result is null when no cell is current.
TField *TQeltDBGridDX::SelectedField()
{
    const QModelIndex current = FView->currentIndex();
    FSelectedField = current.isValid() ? Model()->ColumnField(current.column()) : nullptr;
    return FSelectedField;
}

// Raises the event once, also when the field has no column and the focus therefore stays where it
// is. The syncing scope keeps the change of column from moving the dataset.
void TQeltDBGridDX::SetSelectedField(TField *value)
{
    if (value == FSelectedField)
        return;
    FSelectedField = value; // first: focusing the column below then raises nothing of its own
    const int column = Model()->FieldColumn(value);
    if (column >= 0) {
        const QModelIndex current = FView->currentIndex();
        const int row = current.isValid() ? current.row() : std::max(0, Model()->CurrentRow());
        const TNesting syncing(FSyncing);
        FView->setCurrentIndex(Model()->index(row, column));
    }
    FOnSelectedFieldChange(this);
}

// --- columns ---------------------------------------------------------------------------------------

void TQeltDBGridDX::RefreshColumns()
{
    TDataSet *ds = DataSet();
    const bool active = ds && ds->Active();
    FLayoutClearsSelection = true;
    if (active && FDynamicColumns && !FAdjustingColumns && FColumnNames.empty()) {
        LayoutColumns();
        return;
    }
    if (!active)
        FColumnNames.clear();
    QueueLayout();
}

// Several requests before the task runs end in one layout. The pending flag lets
// ProcessMessageLoop do the work ahead of the task.
void TQeltDBGridDX::QueueLayout()
{
    FLayoutPending = true;
    FAsync->DoLater(TThreadMethod(this, &TQeltDBGridDX::LayoutColumns), TTaskOption::toIfNotQueued);
}

// Widths that change in quick succession are applied together half a second later. Nothing is
// queued when no width changed or a task is already waiting.
void TQeltDBGridDX::QueueWidthApply()
{
    if (!FColWidths.Updated() || FWidthApplyPending)
        return;
    FWidthApplyPending = true;
    FAsync->DoAfter(TThreadMethod(this, &TQeltDBGridDX::ApplyColumnWidths), 500, TTaskOption::toIfNotQueued);
}

// Pumps no events: it carries out the grid's own postponed work now, for callers that need final
// column widths. The layout goes first because it applies the widths itself and clears the second
// flag when it gets that far.
void TQeltDBGridDX::ProcessMessageLoop()
{
    if (FLayoutPending)
        LayoutColumns();
    if (FWidthApplyPending)
        ApplyColumnWidths();
}

// Joins name, title, type and size of each visible field, in order, so a changed order counts as a
// new list. The zero character keeps neighbours apart: name "ab" with title "c" and name "a" with
// title "bc" would otherwise both read "abc". A closed dataset gives an empty text.
QString TQeltDBGridDX::FieldsSignature() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return QString();
    QString signature;
    const QChar nul(0);
    for (const auto &field : ds->Fields()) {
        if (!field->Visible())
            continue;
        signature += nul + field->FieldName() + nul + field->DisplayName() + nul +
                     QString::number(static_cast<int>(field->DataType())) + nul + QString::number(field->Size());
    }
    return signature;
}

// Space a cell needs beyond its text, from what the delegate has reported so far. With nothing
// reported it is max(0, 8) + 4 = 12, plus 8, so 20, and the scroll bar extent on top if there is
// an edit button. With 10 for text and 30 for the editor it is max(14, 30) + 8 = 38.
int TQeltDBGridDX::CellWidthOverhead() const
{
    const int textOverhead = std::max(FCellTextOverhead, 8) + 4;
    int overhead = std::max(textOverhead, FCellEditOverhead) + 8;
    if (FCellEditOverhead == 0 && HasEditButton(-1))
        overhead += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return overhead;
}

// Until the header has reported its overhead, 16 pixels are added as a reserve: 12 + 16 = 28 with
// no cell overhead known either. Once it has reported 20, the result is max(12, 20) = 20.
int TQeltDBGridDX::HeaderWidthOverhead() const
{
    const int textOverhead = std::max(FCellTextOverhead, 8) + 4;
    return FHeaderTextOverhead > 0 ? std::max(textOverhead, FHeaderTextOverhead) : textOverhead + 16;
}

// The values only grow and stay within 64. A layout leads to painting, painting can report a new
// overhead and that queues a layout, so this bound is what brings the circle to an end. A report
// outside 0 to 64 is ignored.
void TQeltDBGridDX::NoteCellOverheads(int textOverhead, int editOverhead)
{
    bool grew = false;
    if (textOverhead > FCellTextOverhead && textOverhead >= 0 && textOverhead <= 64) {
        FCellTextOverhead = textOverhead;
        grew = true;
    }
    if (editOverhead > FCellEditOverhead && editOverhead >= 0 && editOverhead <= 64) {
        FCellEditOverhead = editOverhead;
        grew = true;
    }
    if (grew)
        QueueLayout();
}

void TQeltDBGridDX::NoteHeaderOverhead(int overhead)
{
    if (overhead > FHeaderTextOverhead && overhead >= 0 && overhead <= 64) {
        FHeaderTextOverhead = overhead;
        QueueLayout();
    }
}

// Lets the owner supply the text of a blob field. Only the handled flag decides: on false the
// callers ignore whatever the handler left in the text. The const_cast is there because the
// handler takes the grid as a non-const sender.
bool TQeltDBGridDX::CustomBlobText(TField *field, QString &text) const
{
    if (!OnGetBlobDisplayText || !IsBlobType(field->DataType()))
        return false;
    bool handled = false;
    auto *sql = qobject_cast<TDLSQLDataSet *>(DataSet());
    // The value as stored: the owner's text is about the bytes, not the field's conversion.
    OnGetBlobDisplayText(const_cast<TQeltDBGridDX *>(this), field, sql ? sql->GetActualValue(field) : field->Value(),
                         true, text, handled);
    return handled;
}

QString TQeltDBGridDX::CurrentRecordText(TField *field) const
{
    QString text;
    if (CustomBlobText(field, text))
        return text;
    if (auto *sql = qobject_cast<TDLSQLDataSet *>(DataSet()))
        return sql->GetActualDisplayValue(field);
    return field->DisplayText();
}

// The text a cell of the dataset's current record would show, for measuring. The owner's text
// comes first, then the null text, then the value. The flag tells FitColumnToText to measure the
// text although the column is a blob.
QString TQeltDBGridDX::SampleText(TField *field, bool &blobText) const
{
    QString text;
    blobText = CustomBlobText(field, text);
    if (blobText)
        return text;
    if (!field->IsBlob() && field->IsNull() && !Model()->NullText().isEmpty())
        return Model()->NullText();
    if (auto *sql = qobject_cast<TDLSQLDataSet *>(DataSet()))
        return sql->GetActualDisplayValue(field);
    return field->AsString();
}

// The columns come from the model (one per visible field); this sizes them. Widths the user gave
// survive as long as the field list keeps its signature.
void TQeltDBGridDX::LayoutColumns()
{
    FLayoutPending = false;
    TDataSet *ds = DataSet();
    if (FDestroying || !FView || IsEditing(ds) || FAdjustingColumns)
        return;
    // A layout that comes due while the dataset is still reading rows (a progress report pumps
    // the window's events) would move its cursor under the read: it waits for the read's end.
    if (const auto *cursor = dynamic_cast<const IDLCursorHolder *>(ds); cursor && cursor->IsLoading()) {
        QueueLayout();
        return;
    }
    // While this is set, the data link ignores the dataset's notifications and RefreshColumns
    // starts no direct layout, so the cursor moves below can't call back into this method. The
    // guard clears it on every return and on an exception.
    FAdjustingColumns = true;
    ++FLayoutCount;
    const auto running = qScopeGuard([this] { FAdjustingColumns = false; });
    const QString signature = FieldsSignature();
    const bool reset = signature != FFieldsSignature;
    if (FLayoutClearsSelection || reset)
        ClearSelection();
    FLayoutClearsSelection = false;
    const QFontMetrics metrics(FView->font());
    FWidestCharWidth = metrics.horizontalAdvance(QLatin1Char('W'));
    // Limits in widths of the letter W: with a W of 10 pixels a blob column gets at least 50 and
    // no column is measured wider than 500. If the font gives no width, there is no upper limit.
    const int minBlobWidth = 5 * FWidestCharWidth;
    const int maxWidth = FWidestCharWidth > 0 ? 50 * FWidestCharWidth : std::numeric_limits<int>::max();

    TDataSetTableModel *model = Model();
    // Must come before the names are replaced, since the columns on screen still belong to the old
    // ones. The stretch column is noted as 0 because its width on screen is a computed one and no
    // wish of the user.
    for (int i = 0; i < static_cast<int>(FColumnNames.size()) && i < model->columnCount(); ++i)
        FColWidths.SetWidthsByName(FColumnNames[static_cast<size_t>(i)],
                                   i == FStretchColumn ? 0 : FView->columnWidth(i));
    FColWidths.SetUpdated(true);

    // Signature and names are taken over before the return for a closed dataset, so the closed
    // state is remembered and the next opening is seen as a change.
    FFieldsSignature = signature;
    FColumnNames.clear();
    for (int i = 0; i < model->columnCount(); ++i)
        FColumnNames.push_back(model->ColumnField(i)->FieldName());
    if (reset) {
        // Sorting and criteria stay for the columns that remain.
        FSortOrder.Retain(FColumnNames);
        FCriteria.Retain(FColumnNames);
        InitColumns();
    }
    UpdateFilterCells(reset);
    if (!ds || !ds->Active())
        return;
    // With another field list the widths saved above no longer count, and each column is measured
    // afresh.
    if (reset)
        FColWidths.Clear();
    if (FColumnAutoWidth)
        return;
    // First pass: the title and the current record alone give each column a starting width, capped
    // by the limit.
    for (int i = 0; i < model->columnCount(); ++i) {
        TField *field = model->ColumnField(i);
        const QString text = LongestLine(CurrentRecordText(field));
        int width = std::max(metrics.horizontalAdvance(text) + CellWidthOverhead(),
                             metrics.horizontalAdvance(field->DisplayName()) + HeaderWidthOverhead());
        if (IsBlobType(field->DataType()))
            width = std::max(width, minBlobWidth);
        FColWidths.UpdateWidth(field->FieldName(), std::min(width, maxWidth));
    }
    {
        // The first 49 records; the current record is restored, a failure to return ignored.
        const TControlsDisabled disabled(*ds);
        // The place is kept as a record number where the dataset gives one and as a bookmark
        // otherwise.
        const int saved = ds->RecNo();
        const TBookmark bookmark = saved > 0 ? TBookmark() : ds->GetBookmark();
        // Declared after the disabled scope and therefore run before it ends, so the cursor is
        // back in place when the controls are enabled again. The exceptions are caught inside
        // because one leaving a scope guard's destructor would end the program.
        const auto back = qScopeGuard([&] {
            try {
                if (saved > 0)
                    ds->SetRecNo(saved);
                else if (!bookmark.isEmpty())
                    ds->GotoBookmark(bookmark);
            } catch (const std::exception &) {
            }
        });
        ds->First();
        while (!ds->Eof() && ds->RecNo() < 50) {
            for (int i = 0; i < model->columnCount(); ++i) {
                bool blobText = false;
                const QString text = SampleText(model->ColumnField(i), blobText);
                FitColumnToText(i, text, blobText);
            }
            ds->Next();
        }
    }
    // Kept before the widths are applied, because UpdateStretchWidth overwrites the recorded width
    // of this column with the stretched one.
    if (FStretchColumn >= 0 && FStretchColumn < model->columnCount())
        FStretchNaturalWidth = FColWidths.GetWidthsByName(model->ColumnField(FStretchColumn)->FieldName());
    ApplyColumnWidths();
}

void TQeltDBGridDX::InitColumns()
{
    for (int i = 0; i < Model()->columnCount(); ++i)
        InitColumn(i);
}

// Records the width a text needs and leaves the view alone; ApplyColumnWidths sets it later, at
// the end of the layout or through the queued task. Booleans, and blobs without a text from the
// owner, are measured by their title alone.
void TQeltDBGridDX::FitColumnToText(int column, const QString &text, bool blobText)
{
    TField *field = Model()->ColumnField(column);
    if (FColumnAutoWidth || !field)
        return;
    const bool measured = blobText || (!IsBlobType(field->DataType()) && field->DataType() != TFieldType::ftBoolean);
    // The longest line decides, not the whole text. Currency gets a sign in front as room for the
    // symbol.
    QString line = measured ? LongestLine(text) : QString();
    if (measured && !blobText && field->DataType() == TFieldType::ftCurrency)
        line.prepend(QLatin1Char('$'));
    const QString header = field->DisplayName();
    const int current = FView->columnWidth(column);
    const bool stretch = column == FStretchColumn;
    // A cheap test that spares the font measuring: no character is taken to be wider than W. With
    // a W of 10, a longest text of 12 characters and overheads of 20 and 28, a column of 12 * 10 +
    // 28 = 148 pixels is wide enough.
    if (FWidestCharWidth > 0 && current >= FWidestCharWidth * std::max(line.size(), header.size()) +
                                               std::max(CellWidthOverhead(), HeaderWidthOverhead())) {
        // Wide enough already: nothing measured.
        if (!stretch)
            FColWidths.UpdateWidth(field->FieldName(), current);
    } else {
        const QFontMetrics metrics(FView->font());
        const int maxWidth = FWidestCharWidth > 0 ? 50 * FWidestCharWidth : std::numeric_limits<int>::max();
        int width = std::max(metrics.horizontalAdvance(line) + CellWidthOverhead(),
                             metrics.horizontalAdvance(header) + HeaderWidthOverhead());
        width = std::max(std::min(width, maxWidth), 24);
        // A sample never makes a column narrower than it is on screen. The stretch column is
        // exempt, as its width on screen says nothing about its content.
        if (width < current && !stretch)
            width = current;
        FColWidths.UpdateWidth(field->FieldName(), width);
    }
    QueueWidthApply();
}

// The pending flag is cleared before the early return, otherwise QueueWidthApply would queue
// nothing from then on. No column goes below the header's minimum, even if no width is recorded
// for it.
void TQeltDBGridDX::ApplyColumnWidths()
{
    FWidthApplyPending = false;
    if (FDestroying || !FView || !FColWidths.Updated())
        return;
    UpdateStretchWidth();
    for (int i = 0; i < Model()->columnCount(); ++i) {
        const int width = FColWidths.GetWidthsByName(Model()->ColumnField(i)->FieldName());
        FView->setColumnWidth(i, std::max(width, FView->horizontalHeader()->minimumSectionSize()));
    }
    FColWidths.SetUpdated(false);
}

// Gives the stretch column the room the others leave, but no less than its natural width or a
// third of the view, whichever is smaller. In a view of 600 with a natural width of 150, others
// using 300 leave it 300; others using 500 leave only 100, so it gets 150 and the view scrolls
// sideways. If another visible column has no width yet, nothing is changed.
void TQeltDBGridDX::UpdateStretchWidth()
{
    TDataSetTableModel *model = Model();
    const int client = FView->viewport()->width();
    if (FStretchColumn < 0 || FStretchColumn >= model->columnCount() || client <= 0)
        return;
    // The viewport lies right of the indicator column already.
    int used = 0;
    for (int i = 0; i < model->columnCount(); ++i) {
        if (i == FStretchColumn || FView->isColumnHidden(i))
            continue;
        const int width = FColWidths.GetWidthsByName(model->ColumnField(i)->FieldName());
        if (width <= 0)
            return;
        used += width;
    }
    const QString name = model->ColumnField(FStretchColumn)->FieldName();
    const int candidate = std::min(FStretchNaturalWidth, client / 3);
    if (candidate < client - used)
        FColWidths.SetWidthsByName(name, client - used);
    else if (candidate > 0)
        FColWidths.SetWidthsByName(name, candidate);
}

void TQeltDBGridDX::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (FStretchColumn >= 0) {
        FColWidths.SetUpdated(true);
        ApplyColumnWidths();
    }
    SyncScrollBar();
}

void TQeltDBGridDX::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Zero switches off the shortcut in FitColumnToText, which would compare against the old
        // font; the queued layout measures the letter again.
        FWidestCharWidth = 0;
        QueueLayout();
    }
}

// Empty for fields that are no blobs, so the caller can tell them apart. The owner's handler is
// asked before the null test and can therefore give null blobs a text as well.
QString TQeltDBGridDX::BlobCellText(TField *field)
{
    if (!field || !IsBlobType(field->DataType()))
        return QString();
    QString text;
    if (CustomBlobText(field, text))
        return text;
    return field->IsNull() ? QString() : QString::fromLatin1(BlobCellLabel);
}

// --- scrolling -------------------------------------------------------------------------------------

int TQeltDBGridDX::VisibleRowCount() const
{
    const int height = FView->viewport()->height();
    const int top = FView->rowAt(0);
    if (top < 0) {
        const int rowHeight = std::max(1, FView->verticalHeader()->defaultSectionSize());
        return std::max(1, height / rowHeight);
    }
    int bottom = FView->rowAt(height - 1);
    if (bottom < 0)
        bottom = Model()->rowCount() - 1;
    else if (FView->rowViewportPosition(bottom) + FView->rowHeight(bottom) > height && bottom > top)
        --bottom; // only partly shown
    return std::max(1, bottom - top + 1);
}

// The first row on screen as a record number: the window's first record plus the rows scrolled
// inside the window.
int TQeltDBGridDX::TopRecord() const
{
    return Model()->WindowTop() + std::max(0, FView->verticalScrollBar()->value());
}

int TQeltDBGridDX::FocusedRecord() const
{
    return Model()->CurrentRecord();
}

// The bar's value is the current record, not the top one, so it runs from 0 to the record count
// less one. Its signals are blocked so that this update isn't heard as a move, and a thumb the
// user is holding is left where it is.
void TQeltDBGridDX::SyncScrollBar()
{
    if (!FScrollBar)
        return;
    const QSignalBlocker blocker(FScrollBar);
    const int count = Model()->RecordCount();
    FScrollBar->setRange(0, std::max(0, count - 1));
    FScrollBar->setPageStep(std::max(1, VisibleRowCount()));
    if (!FScrollBar->isSliderDown())
        FScrollBar->setValue(std::max(0, Model()->CurrentRecord()));
    FScrollBar->setEnabled(FController.ScrollBarFollowsDataSet() && count > 0);
}

void TQeltDBGridDX::ScrollBarAction(int action)
{
    if (action == QAbstractSlider::SliderMove && !ThumbTracking())
        return; // followed on release
    // Qt raises actionTriggered before the value changes; the slider position already holds the
    // target.
    const int target = FScrollBar->sliderPosition();
    try {
        GoToRecord(target);
    } catch (const std::exception &) {
        ReportError();
    }
}

void TQeltDBGridDX::ScrollBarReleased()
{
    if (ThumbTracking())
        return;
    try {
        GoToRecord(FScrollBar->sliderPosition());
    } catch (const std::exception &) {
        ReportError();
    }
}

// Clamps the number to the existing records. The move runs inside a syncing scope so that
// FollowCurrentRecord doesn't show the record a first time, and what is shown afterwards is the
// record the dataset really reached. If the move throws, the view stays as it was.
void TQeltDBGridDX::GoToRecord(int record)
{
    TDataSetTableModel *model = Model();
    if (!model->Active() || model->RecordCount() <= 0)
        return;
    record = std::clamp(record, 0, model->RecordCount() - 1);
    {
        const TNesting syncing(FSyncing);
        model->MoveToRecord(record);
    }
    ShowRecord(std::max(0, model->CurrentRecord()));
}

void TQeltDBGridDX::MoveCurrentRecordBy(int delta)
{
    const int current = Model()->CurrentRecord();
    // Without a current record the count starts at 0. A page up from record 3 with ten rows asks
    // for -7, which GoToRecord clamps to 0.
    GoToRecord((current < 0 ? 0 : current) + delta);
}

// Shows the record in the view, moving the window only when the record's screen would leave it.
void TQeltDBGridDX::ShowRecord(int record)
{
    TDataSetTableModel *model = Model();
    const int visible = VisibleRowCount();
    int top = TopRecord();
    // Scrolls as little as possible. With top record 100 and 20 visible rows, record 90 becomes
    // the top itself, while record 130 gives a top of 111 and stands in the last row.
    if (record < top)
        top = record;
    else if (record >= top + visible)
        top = record - visible + 1;
    const int windowTop = model->WindowTop();
    if (top < windowTop || top + visible > windowTop + model->rowCount() || record >= windowTop + model->rowCount()) {
        // Puts the screen in the middle of the new window, with about as many records before it as
        // after it, so that short moves in either direction need no further read.
        const int wanted = top - (TDataSetTableModel::BufferRecords - visible) / 2;
        {
            const TNesting syncing(FSyncing);
            model->SetWindowTop(model->PreferredWindowTop(record, wanted));
        }
        // The rows now stand for other records, so the view's selection is built again from the
        // record numbers.
        RestoreSelection();
    }
    FShownRecord = record;
    const TNesting syncing(FSyncing);
    // Scrolled first, so that the row is already in sight when it gets the focus.
    FView->verticalScrollBar()->setValue(top - model->WindowTop());
    FocusRow(record - model->WindowTop());
    SyncScrollBar();
}

// Scrolls without moving the dataset's current record. The top stops where the last screen is
// full: with 1000 records and 20 visible rows it is at most 980.
void TQeltDBGridDX::ScrollBy(int delta)
{
    TDataSetTableModel *model = Model();
    if (!model->Active() || model->RecordCount() <= 0)
        return;
    const int visible = VisibleRowCount();
    const int top = std::clamp(TopRecord() + delta, 0, std::max(0, model->RecordCount() - visible));
    if (top < model->WindowTop() || top + visible > model->WindowTop() + model->rowCount()) {
        {
            const TNesting syncing(FSyncing);
            model->SetWindowTop(
                model->PreferredWindowTop(top, top - (TDataSetTableModel::BufferRecords - visible) / 2));
        }
        RestoreSelection();
        // After a new window the focus goes back to the current record if that lies inside. The
        // scroll value is set after this, since focusing a row may scroll the view to it.
        const int row = model->CurrentRow();
        if (row >= 0)
            FocusRow(row);
    }
    const TNesting syncing(FSyncing);
    FView->verticalScrollBar()->setValue(top - model->WindowTop());
}

// Moves the focus to a row in the same column, or in the first one if no cell was current.
// NoUpdate leaves the selection untouched and the syncing scope keeps the dataset from being moved
// in return. Rows outside the window are ignored.
void TQeltDBGridDX::FocusRow(int row)
{
    if (row < 0 || row >= Model()->rowCount())
        return;
    const QModelIndex current = FView->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const TNesting syncing(FSyncing);
    FView->selectionModel()->setCurrentIndex(Model()->index(row, column), QItemSelectionModel::NoUpdate);
    FView->viewport()->update();
}

// Answers moves of the dataset made by others. The grid's own moves are skipped, and a record that
// is already shown needs just the scroll bar brought up to date.
void TQeltDBGridDX::FollowCurrentRecord()
{
    if (FSyncing)
        return;
    const int record = Model()->CurrentRecord();
    if (record >= 0 && record != FShownRecord)
        ShowRecord(record);
    else
        SyncScrollBar();
}

// The change of field is reported even for the grid's own moves, but the dataset follows only the
// user's. A move along the same row ends at the comparison and doesn't touch the dataset.
void TQeltDBGridDX::ViewRowChanged(int row, int column)
{
    TField *field = Model()->ColumnField(column);
    if (field != FSelectedField) {
        FSelectedField = field;
        FOnSelectedFieldChange(this);
    }
    if (FSyncing)
        return;
    const int record = Model()->WindowTop() + row;
    if (record == Model()->CurrentRecord())
        return;
    try {
        // The scope ends before the catch block is entered, which is why FocusRow opens one of its
        // own there.
        const TNesting syncing(FSyncing);
        Model()->MoveToRecord(record);
        FShownRecord = Model()->CurrentRecord();
    } catch (const std::exception &) {
        ReportError();
        // The focus goes back to the record the dataset stayed on.
        FocusRow(Model()->CurrentRow());
    }
    SyncScrollBar();
}

void TQeltDBGridDX::ClickBelowLastRow(const QPoint &pos)
{
    // Up 4 pixels at a time until a row is hit, just right of the indicator column.
    int y = pos.y();
    int row = -1;
    while (y >= 0 && (row = FView->rowAt(y)) < 0)
        y -= 4;
    if (row < 0)
        return;
    FView->setFocus(Qt::MouseFocusReason);
    // Making the cell current moves the dataset through ViewRowChanged, as a click on the row
    // would. A click to the right of the last column gives column -1 and is taken as the first.
    FView->setCurrentIndex(Model()->index(row, std::max(0, FView->columnAt(pos.x()))));
}

bool TQeltDBGridDX::ClickOnLink(const QModelIndex &index, const QPoint &pos)
{
    if (!FDelegate->ShowsLink(index))
        return false;
    const QRect cell = FView->visualRect(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int textWidth = QFontMetrics(FView->font()).horizontalAdvance(text);
    // Half of the cell's overhead stands for the margin left of the text. In a cell starting at
    // 100 with an overhead of 20 and a text 80 wide, clicks up to x = 190 count as on the link.
    if (pos.x() > cell.left() + CellWidthOverhead() / 2 + textWidth)
        return false; // beside the text: an ordinary click
    return OpenConfirmedLink(text);
}

// True means that the click is used up, also when the user said no or there is no dialog to ask
// with; in both cases nothing opens. False is left for text that gives no address to open, which
// makes it an ordinary click.
bool TQeltDBGridDX::OpenConfirmedLink(const QString &text)
{
    // Addresses found in database text open only as http, https or mailto, after the user confirms.
    const QString address = OpenableLinkAddress(text);
    if (address.isEmpty())
        return false;
    IMessageDialog *dialog = MessageDialog();
    if (!dialog || dialog->AskYesNo(QStringLiteral("Open link"), QStringLiteral("Open this address?\n%1").arg(address),
                                    TMsgDlgType::mtConfirmation) != TModalResult::mrYes)
        return true;
    const QUrl url(address);
    if (GLinkOpener)
        GLinkOpener(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void TQeltDBGridDX::SetLinkOpener(TLinkOpener opener)
{
    GLinkOpener = std::move(opener);
}

// --- selection -------------------------------------------------------------------------------------

// The selection is kept in record numbers; the view's selection changes only what the user does
// inside the window, so the records outside it stay as they were picked.
void TQeltDBGridDX::ViewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (FSyncing)
        return;
    // The view speaks of window rows, the selection of records: rows 3 to 5 in a window starting
    // at record 200 become records 203 to 205.
    const int top = Model()->WindowTop();
    QItemSelectionModel *selection = FView->selectionModel();
    for (const QItemSelectionRange &range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // In cell-selection mode a row stays selected while one of its cells is.
            if (!selection->rowIntersectsSelection(row, QModelIndex()))
                FSelection.Remove(top + row);
        }
    }
    for (const QItemSelectionRange &range : selected)
        FSelection.Add(top + range.top(), top + range.bottom());
}

// Rebuilds the view's selection from the record numbers and must follow each change of window or
// of FSelection. Records are kept, not cells, so every run covers the whole width. The syncing
// scope keeps the result from being written back.
void TQeltDBGridDX::RestoreSelection()
{
    const TNesting syncing(FSyncing);
    QItemSelection selection;
    const int top = Model()->WindowTop();
    const int rows = Model()->rowCount();
    const int lastColumn = std::max(0, Model()->columnCount() - 1);
    const std::vector<int> shown = FSelection.RecordsIn(top, top + rows - 1);
    // Records 4, 5, 6 and 9 become two ranges, 4 to 6 and 9 alone, which keeps the selection small
    // when many records are picked.
    for (size_t i = 0; i < shown.size();) {
        // One selection range per run of adjacent records.
        size_t j = i;
        while (j + 1 < shown.size() && shown[j + 1] == shown[j] + 1)
            ++j;
        selection.select(Model()->index(shown[i] - top, 0), Model()->index(shown[j] - top, lastColumn));
        i = j + 1;
    }
    FView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Clears both copies, the record numbers and the view's; the handler would otherwise see only the
// window's part.
void TQeltDBGridDX::ClearSelection()
{
    FSelection.Clear();
    const TNesting syncing(FSyncing);
    FView->selectionModel()->clearSelection();
}

void TQeltDBGridDX::SetSelection(const TGridSelection &selection)
{
    FSelection = selection;
    RestoreSelection();
}

// Works on the record count, so the records outside the window are selected without being read.
void TQeltDBGridDX::SelectAllRecords()
{
    TDataSetTableModel *model = Model();
    if (!model->Active())
        return;
    FSelection.SelectAll(model->RecordCount());
    RestoreSelection();
}

void TQeltDBGridDX::SelectToRecord(int record)
{
    TDataSetTableModel *model = Model();
    if (!model->Active() || model->RecordCount() <= 0)
        return;
    record = std::clamp(record, 0, model->RecordCount() - 1);
    const int current = std::max(0, model->CurrentRecord());
    // Added before the move, while the current record is still the start of the range. The last
    // step redraws the selection, since GoToRecord does that only when it had to move the window.
    FSelection.Add(current, record);
    GoToRecord(record);
    RestoreSelection();
}

int TQeltDBGridDX::GetSelectedCount() const
{
    return FSelection.Count();
}

// Zero-based and in ascending order; DeleteSelected relies on that order.
std::vector<int> TQeltDBGridDX::SelectedRecords() const
{
    std::vector<int> records = FSelection.Records();
    std::sort(records.begin(), records.end());
    return records;
}

// With rows selected every visible column counts. With cells selected it is the columns that have
// at least one selected cell, or all of them when none has.
QStringList TQeltDBGridDX::SelectedColumnFields() const
{
    TDataSetTableModel *model = Model();
    QStringList names;
    std::vector<bool> selectedColumns(static_cast<size_t>(std::max(0, model->columnCount())), !FCellSelect);
    if (FCellSelect) {
        bool any = false;
        for (const QModelIndex &index : FView->selectionModel()->selectedIndexes()) {
            if (index.column() >= 0 && index.column() < model->columnCount()) {
                selectedColumns[static_cast<size_t>(index.column())] = true;
                any = true;
            }
        }
        if (!any)
            std::fill(selectedColumns.begin(), selectedColumns.end(), true);
    }
    for (int column = 0; column < model->columnCount(); ++column) {
        // Columns in the order the user sees them.
        const int logical = FView->horizontalHeader()->logicalIndex(column);
        if (logical < 0 || FView->isColumnHidden(logical) || !selectedColumns[static_cast<size_t>(logical)])
            continue;
        if (TField *field = model->ColumnField(logical))
            names.append(field->FieldName());
    }
    return names;
}

// With a question the work goes to DeleteKeyPressed, which TQeltDBGrid overrides with its prompt.
// Without one the selected records are deleted here, or the current record when none is selected.
void TQeltDBGridDX::DeleteSelected(bool confirm)
{
    if (confirm) {
        DeleteKeyPressed();
        return;
    }
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !ds->CanModify())
        return;
    const TBusyCursorScope busy;
    std::vector<int> records = SelectedRecords();
    {
        const TControlsDisabled disabled(*ds);
        if (records.empty()) {
            if (!ds->IsEmpty())
                ds->Delete();
        } else {
            // From the last so that the numbers of the others stay.
            for (auto it = records.rbegin(); it != records.rend(); ++it) {
                // The selection counts from 0, the dataset from 1. For the records 2 and 5 this
                // deletes number 6 and then number 3. Had the order been reversed, the record at 5
                // would have moved to 4 by its turn.
                ds->SetRecNo(*it + 1);
                // Deletes only if the move arrived; otherwise the dataset would lose whatever
                // record it stands on.
                if (ds->RecNo() == *it + 1)
                    ds->Delete();
            }
        }
    }
    // The numbers now belong to other records or to none.
    ClearSelection();
}

// Stores how far the current record stands below the top one, so the picture can be restored after
// a reread. Record 57 under top 50 gives 7; if the current record is 80 afterwards,
// RestoreScrollPosition makes 73 the top. A result of -1, for no current record or one above the
// top, restores nothing.
int TQeltDBGridDX::SaveScrollPosition() const
{
    const int focused = Model()->CurrentRecord();
    const int top = TopRecord();
    if (focused < 0 || focused < top)
        return -1;
    return focused - top;
}

void TQeltDBGridDX::RestoreScrollPosition(int savedOffset)
{
    const int focused = Model()->CurrentRecord();
    if (savedOffset < 0 || focused < 0)
        return;
    const int top = std::max(0, focused - savedOffset);
    ScrollBy(top - TopRecord());
}

void TQeltDBGridDX::DoDblClick()
{
    FOnDblClick(this);
}

// --- hints -----------------------------------------------------------------------------------------

int TQeltDBGridDX::CellHintTime(int row, int column) const
{
    const TGridCell *cell = Model()->Cell(row, column);
    if (!cell || cell->Text.isEmpty())
        return 0;
    return HintDisplayTime(WrapHintText(cell->Text), GHintHidePause);
}

// Works in two phases driven by one timer. The first event over a cell notes the cell and starts
// the pause; when it ends, HintTimerFired sets the ready flag and calls back here, and now the
// hint is shown and the timer started for its display time. True keeps Qt from showing a tooltip
// of its own.
bool TQeltDBGridDX::HintEvent(QHelpEvent *event)
{
    if (!FShowCellHints)
        return false;
    const QModelIndex index = FView->indexAt(event->pos());
    const TGridCell *cell = index.isValid() ? Model()->Cell(index.row(), index.column()) : nullptr;
    if (!cell || cell->Text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    const int record = Model()->WindowTop() + index.row();
    // The cell whose hint was shown last and has expired shows none until another cell.
    if (record == FLastHintRecord && index.column() == FHintColumn && !FIsHintDataReady)
        return true;
    const QString wrapped = WrapHintText(cell->Text);
    // Another text or another record starts over with a new pause and also lifts the block on the
    // cell whose hint expired.
    if (wrapped != FLastHintText || record != FCurrentHintRecord) {
        FIsHintDataReady = false;
        FLastHintRecord = -1;
    }
    FLastHintText = wrapped;
    if (!FIsHintDataReady) {
        FCurrentHintRecord = record;
        FHintColumn = index.column();
        FHintTimer.start(GHintPause);
        return true;
    }
    // The grid's timer ends the hint (QToolTip's own time would race it).
    const int time = HintDisplayTime(wrapped, GHintHidePause);
    // Qt gets ten times the display time, so its own limit doesn't strike before the grid's timer.
    QToolTip::showText(event->globalPos(), wrapped, FView->viewport(), FView->visualRect(index), 10 * time);
    FHintTimer.start(time);
    return true;
}

void TQeltDBGridDX::HintTimerFired()
{
    if (FIsHintDataReady) {
        // The hint's time is over: it hides and stays hidden for this cell.
        FIsHintDataReady = false;
        FLastHintRecord = FCurrentHintRecord;
        QToolTip::hideText();
        return;
    }
    // Set before the call, since HintEvent would otherwise start another pause. The pointer's
    // present position is used: if it has moved to another record meanwhile, HintEvent drops the
    // flag and waits anew.
    FIsHintDataReady = true;
    const QPoint pos = FView->viewport()->mapFromGlobal(QCursor::pos());
    QHelpEvent help(QEvent::ToolTip, pos, QCursor::pos());
    HintEvent(&help);
}

void TQeltDBGridDX::SetHintPauses(int hintPause, int hintHidePause)
{
    GHintPause = hintPause;
    GHintHidePause = hintHidePause;
}

int TQeltDBGridDX::HintPause()
{
    return GHintPause;
}

int TQeltDBGridDX::HintHidePause()
{
    return GHintHidePause;
}

// --- process-wide limits ---------------------------------------------------------------------------

std::vector<TQeltDBGridDX *> TQeltDBGridDX::LiveGrids()
{
    std::vector<TQeltDBGridDX *> grids;
    for (QWidget *form : QApplication::topLevelWidgets()) {
        // findChildren searches all levels below a window but not the window itself, so a grid
        // that is a window of its own needs this test.
        if (auto *grid = qobject_cast<TQeltDBGridDX *>(form))
            grids.push_back(grid);
        for (TQeltDBGridDX *grid : form->findChildren<TQeltDBGridDX *>())
            grids.push_back(grid);
    }
    return grids;
}

void TQeltDBGridDX::RelayoutLiveGrids()
{
    for (TQeltDBGridDX *grid : LiveGrids()) {
        if (!grid->FDestroying)
            grid->RelayoutForDisplayLimits();
    }
}

void TQeltDBGridDX::SetDefaultMaxDisplayTextLength(int value)
{
    // The qualifier picks the free function; without it the method would call itself without end.
    // The live grids follow through the hook set in the constructor.
    Tallowin::SetDefaultMaxDisplayTextLength(value);
}

void TQeltDBGridDX::SetDefaultMaxCellLines(int value)
{
    Tallowin::SetDefaultMaxCellLines(value);
}

// To be called from a catch block only, as it has no argument and relies on the exception being
// handled at that moment.
void TQeltDBGridDX::ReportError()
{
    HandleCurrentException();
}

// --- sorting, the filter row and conditional formats ---------------------------------------------

bool TQeltGridDBTableView::IsFilterRowFocused() const
{
    return FGrid.IsFilterRowFocused();
}

bool TQeltDBGridDX::IsFilterRowFocused() const
{
    return FHeader && FHeader->FilterRowFocused();
}

void TQeltDBGridDX::SetSorting(bool value)
{
    FSorting = value;
    if (FView)
        FView->horizontalHeader()->setSectionsClickable(value);
}

// With Ctrl and Shift held together Ctrl wins, as it is tested first.
void TQeltDBGridDX::HeaderClicked(int column, Qt::KeyboardModifiers modifiers)
{
    if (!FSorting)
        return;
    // Ctrl+click removes a column from the sort, Shift+click adds one, a click sorts by it alone.
    const TGridSortOrder::TGesture gesture = (modifiers & Qt::ControlModifier) ? TGridSortOrder::TGesture::CtrlClick
                                             : (modifiers & Qt::ShiftModifier) ? TGridSortOrder::TGesture::ShiftClick
                                                                               : TGridSortOrder::TGesture::Click;
    try {
        SortByColumn(column, gesture);
    } catch (const std::exception &) {
        ReportError();
    }
}

// Records the new order and tells the owner, but sorts no rows itself. When the gesture changes
// nothing, neither the repaint nor the event follows.
void TQeltDBGridDX::SortByColumn(int column, TGridSortOrder::TGesture gesture)
{
    TField *field = Model()->ColumnField(column);
    if (!field || !FSortOrder.Apply(field->FieldName(), gesture))
        return;
    FHeader->viewport()->update();
    if (FOnSortingChanged)
        FOnSortingChanged(this);
}

// Hiding the filter row leaves the criteria and the dataset's filter as they are; only ClearFilter
// removes them. Shown again, the cells are filled from the criteria.
void TQeltDBGridDX::SetShowFilter(bool value)
{
    if (FShowFilter == value)
        return;
    FShowFilter = value;
    FHeader->SetFilterRowVisible(value);
    FFilterBox->setVisible(value);
    UpdateFilterCells(true);
    UpdateFilterBox();
}

void TQeltDBGridDX::UpdateFilterCells(bool showCriteria)
{
    // A column filters while the filter row shows and its field is a data field (not calculated
    // or looked up) whose name the filter language can write.
    TDataSetTableModel *model = Model();
    std::vector<bool> cells(static_cast<std::size_t>(model->columnCount()), false);
    for (int i = 0; i < model->columnCount(); ++i) {
        const TField *field = model->ColumnField(i);
        cells[static_cast<std::size_t>(i)] = FShowFilter && field && field->FieldKind() == TFieldKind::fkData &&
                                             TQeltFilterCriteria::CanFilterFieldName(field->FieldName());
    }
    FHeader->SetFilterCells(cells);
    // The cells show the criteria when the columns are new; otherwise they keep what is typed.
    for (int i = 0; i < model->columnCount() && showCriteria; ++i)
        if (cells[static_cast<std::size_t>(i)])
            FHeader->SetFilterText(i, FCriteria.CriterionText(model->ColumnField(i)->FieldName()));
}

void TQeltDBGridDX::FilterCellEdited(int column, const QString &text, bool leaving)
{
    const TField *field = Model()->ColumnField(column);
    if (!field)
        return;
    const TFieldType type = field->DataType();
    const bool dateOrTime = type == TFieldType::ftDate || type == TFieldType::ftTime ||
                            type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp;
    try {
        if (leaving) {
            // Leaving the cell applies its text at once, so the column is taken off the list and
            // the timer won't apply it a second time. The dataset is filtered again only if the
            // criterion really changed.
            FPendingFilterColumns.erase(column);
            if (ApplyFilterCell(column, text))
                FilterChanged();
        } else if (!dateOrTime) {
            // A half-typed date must not filter: date and time cells apply when they are left.
            FPendingFilterColumns.insert(column);
            // Starting a running timer begins its time anew, so the filter waits until the typing
            // rests.
            FFilterTimer.start(GFilterApplyDelay);
        }
    } catch (const std::exception &) {
        ReportError();
    }
}

void TQeltDBGridDX::ApplyPendingFilterCells()
{
    bool changed = false;
    // The set is emptied before the work, so columns edited meanwhile form a new one. A column
    // without an editor is skipped.
    for (const int column : std::exchange(FPendingFilterColumns, {}))
        if (QLineEdit *editor = FHeader->FilterEditor(column))
            changed = ApplyFilterCell(column, editor->text()) || changed;
    if (!changed)
        return;
    try {
        FilterChanged();
    } catch (const std::exception &) {
        ReportError();
    }
}

bool TQeltDBGridDX::ApplyFilterCell(int column, const QString &text)
{
    const TField *field = Model()->ColumnField(column);
    return field && FCriteria.SetCriterion(field->FieldName(), field->DataType(), text);
}

// The timer and its columns go first, otherwise text typed just before would come back as a
// criterion. Exceptions from refiltering are left to the caller.
void TQeltDBGridDX::ClearFilter()
{
    FFilterTimer.stop();
    FPendingFilterColumns.clear();
    FHeader->ClearFilterTexts();
    FCriteria.Clear();
    FilterChanged();
}

// Hands the criteria to the dataset. Meanwhile FFiltering makes the data link ignore the
// notifications, so the columns are not laid out again; for that reason the selection, the window
// and the scroll bar are brought up to date here. The guard undoes both settings if the dataset
// throws.
void TQeltDBGridDX::FilterChanged()
{
    UpdateFilterBox();
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    {
        FFiltering = true;
        const TBusyCursorScope busy;
        // The rows stay in the grid's sort order when the SQL dataset reopens for the filter.
        auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(dataSet);
        if (sqlDataSet)
            sqlDataSet->SetKeepOrderClause(true);
        const auto done = qScopeGuard([this, sqlDataSet] {
            if (sqlDataSet)
                sqlDataSet->SetKeepOrderClause(false);
            FFiltering = false;
        });
        // The text is set before the filter is switched, so that the dataset never starts
        // filtering by the previous one.
        dataSet->SetFilterText(FCriteria.FilterText());
        dataSet->SetFiltered(!FCriteria.IsEmpty());
    }
    // A filter renumbers the records, so the numbers picked before no longer fit.
    ClearSelection();
    if (Model()->Active())
        Model()->Reread();
    SyncScrollBar();
}

void TQeltDBGridDX::UpdateFilterBox()
{
    const QString caption = FCriteria.FilterCaption();
    FFilterCaption->setText(caption.isEmpty() ? Localize(QStringLiteral("No filter")) : caption);
    FClearFilterButton->setEnabled(!FCriteria.Criteria().empty());
}

int TQeltDBGridDX::FilterApplyDelay()
{
    return GFilterApplyDelay;
}

void TQeltDBGridDX::SetFilterApplyDelay(int milliseconds)
{
    GFilterApplyDelay = milliseconds;
}

// Equal rules end here, so FormatRulesChanged tells of real changes only and setting the same
// value twice has no effect.
void TQeltDBGridDX::SetFormatRules(const TGridFormatRules &rules)
{
    if (rules.Rules() == FFormatRules.Rules())
        return;
    FFormatRules = rules;
    FView->viewport()->update();
    Q_EMIT FormatRulesChanged();
}

void TQeltDBGridDX::SetFormatRulesText(const QString &text)
{
    TGridFormatRules rules;
    rules.FromText(text);
    SetFormatRules(rules);
}

void TQeltDBGridDX::PersistFormatRules(const QString &key)
{
    // The property is found by its name at run time, so this string has to change along with the
    // property.
    PropertyBinder().Persist(this, QStringLiteral("FormatRules"), key);
}

// The row is one of the window, not a record number. The rules ask for values by field name,
// compared without regard to case, and a name with no column gets the default value; so a rule can
// look at other columns of the same row.
TGridCellFormat TQeltDBGridDX::CellFormat(int row, int column) const
{
    if (FFormatRules.IsEmpty())
        return {};
    TDataSetTableModel *model = Model();
    const TField *field = model->ColumnField(column);
    if (!field)
        return {};
    // The rules read the values the window holds; a column that is not shown has no value.
    return FFormatRules.Evaluate(field->FieldName(), [model, row](const QString &fieldName) {
        TGridCellValue value;
        for (int i = 0; i < model->columnCount(); ++i) {
            const TField *other = model->ColumnField(i);
            if (other && other->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
                if (const TGridCell *cell = model->Cell(row, i)) {
                    value.Value = cell->Value;
                    value.Text = cell->Text;
                    value.IsNull = cell->IsNull;
                }
                break;
            }
        }
        return value;
    });
}

void TQeltDBGridDX::ShowCustomFormatDialog()
{
    // The dialog works on a copy, so cancelling leaves the grid's rules untouched. A handler from
    // the owner replaces the built-in dialog.
    TGridFormatRules rules = FFormatRules;
    const bool accepted = OnEditFormatRules ? OnEditFormatRules(this, rules) : EditGridFormatRules(this, rules);
    if (accepted)
        SetFormatRules(rules);
}

} // namespace Tallowin
