// The data grid through which every data view shows a dataset: a window of rows read through the
// dataset (so a table of millions of rows opens at once and memory stays flat), its own scroll
// bar over the dataset's record position and count, columns made from the fields and sized from
// their header and the first records, and the cell display of nulls, blobs, pictures and links.
#pragma once

#include "foundation/TEvent.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/TGridFormatRules.h"
#include "ui/TGridSelection.h"
#include "ui/TGridSortOrder.h"
#include "ui/TQeltFilterCriteria.h"
#include "ui/views/TColumnWidths.h"
#include "ui/views/TControlEvents.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QLabel;
class QScrollBar;
class QToolButton;

namespace Tallowin {

class IAsync;
class TDataSetTableModel;
class TField;
class TQeltDBGridDX;
class TQeltGridCellDelegate;
class TQeltGridHeader;

/// Asked for the text of a binary value (NeedText false: only whether the handler handles the
/// field): (grid, field, value, needText, text, handled).
using TQeltGetBlobDisplayTextEvent = std::function<void(TQeltDBGridDX *sender, TField *field, const QVariant &value,
                                                        bool needText, QString &text, bool &handled)>;
/// Key events of the grid (sender: the grid).
using TGridKeyEvent = std::function<void(TQeltDBGridDX *sender, QKeyEvent *event)>;
/// Opens an address the user confirmed; QDesktopServices::openUrl unless replaced (tests).
using TLinkOpener = std::function<void(const QUrl &url)>;

/// Tells the grid when the dataset's layout changes. Owned by its grid.
class TQelttDataLink : public TDataLink
{
public:
    explicit TQelttDataLink(TQeltDBGridDX &grid) : FGrid(grid) {}

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void DataSetChanged() override;
    void DisabledStateChanged(bool disabled) override;

private:
    bool Ignoring() const;

    TQeltDBGridDX &FGrid;
    bool FDisabledStateChanged = false;
};

/// The grid's data controller: grid mode over the table model (a buffer of 256 records),
/// synchronised with the dataset's current record. Owned by its grid.
class TQeltGridDBDataController
{
public:
    explicit TQeltGridDBDataController(QObject *owner);

    TDataSetTableModel *Model() const { return FModel; }
    bool GridMode() const { return FGridMode; }
    void SetGridMode(bool value) { FGridMode = value; }
    int GridModeBufferCount() const { return FGridModeBufferCount; }
    void SetGridModeBufferCount(int value) { FGridModeBufferCount = value; }
    bool SyncMode() const { return FSyncMode; }
    void SetSyncMode(bool value) { FSyncMode = value; }
    void SetDataSource(TDataSource *source);
    /// The scroll bar follows the dataset's position and count in grid mode on a dataset with
    /// record numbers, whatever the row heights.
    bool ScrollBarFollowsDataSet() const;

private:
    TDataSetTableModel *FModel; // owned by the grid (QObject child)
    bool FGridMode = true;
    int FGridModeBufferCount = 256;
    bool FSyncMode = true;
};

/// The grid's one view: the window of rows, the indicator column as its vertical header; keys,
/// the wheel, clicks below the last row, link clicks and cell hints. Owned by its grid.
class TQeltGridDBTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TQeltGridDBTableView(TQeltDBGridDX &grid);

    /// A cell of the filter row (in the header) has the focus.
    bool IsFilterRowFocused() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TQeltDBGridDX &FGrid;
};

/// The data grid. Published properties with their initial values as the constructor leaves
/// them; columns are made from the visible fields and rebuilt only when the field list changes.
/// A QWidget owned by its parent; main thread.
class TQeltDBGridDX : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("InputControl", "true")
    Q_PROPERTY(bool AlternateRowColor READ AlternateRowColor WRITE SetAlternateRowColor)
    Q_PROPERTY(QColor OddRowColor READ OddRowColor WRITE SetOddRowColor)
    Q_PROPERTY(QColor EvenRowColor READ EvenRowColor WRITE SetEvenRowColor)
    Q_PROPERTY(bool DynamicColumns READ DynamicColumns WRITE SetDynamicColumns)
    Q_PROPERTY(bool ShowImages READ ShowImages WRITE SetShowImages)
    Q_PROPERTY(bool EditBlobs READ EditBlobs WRITE SetEditBlobs)
    Q_PROPERTY(bool AdjustColumnByText READ AdjustColumnByText WRITE SetAdjustColumnByText)
    Q_PROPERTY(QString OrderClause READ OrderClause)
    Q_PROPERTY(QFont ProportionalFont READ ProportionalFont WRITE SetProportionalFont)
    Q_PROPERTY(bool RecordEditorOnDblClick READ RecordEditorOnDblClick WRITE SetRecordEditorOnDblClick)
    Q_PROPERTY(bool CellSelect READ CellSelect WRITE SetCellSelect)
    Q_PROPERTY(bool CellAutoHeight READ CellAutoHeight WRITE SetCellAutoHeight)
    Q_PROPERTY(int MaxDisplayTextLength READ MaxDisplayTextLength WRITE SetMaxDisplayTextLength)
    Q_PROPERTY(int MaxCellLines READ MaxCellLines WRITE SetMaxCellLines)
    Q_PROPERTY(bool ShowCellHints READ ShowCellHints WRITE SetShowCellHints)
    Q_PROPERTY(bool Sorting READ Sorting WRITE SetSorting)
    Q_PROPERTY(Tallowin::TNotifyEvent OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int StretchColumn READ StretchColumn WRITE SetStretchColumn)
    Q_PROPERTY(bool ShowFilter READ ShowFilter WRITE SetShowFilter)
    Q_PROPERTY(bool HighlightSuspiciousValues READ HighlightSuspiciousValues WRITE SetHighlightSuspiciousValues)
    Q_PROPERTY(bool ShowNullValues READ ShowNullValues WRITE SetShowNullValues)
    Q_PROPERTY(bool ShowHyperlinks READ ShowHyperlinks WRITE SetShowHyperlinks)
    Q_PROPERTY(bool ImmediateEditor READ ImmediateEditor WRITE SetImmediateEditor)
    Q_PROPERTY(Tallowin::TNotifyEvent OnSelectedFieldChange READ OnSelectedFieldChange WRITE SetOnSelectedFieldChange)
    Q_PROPERTY(Tallowin::TNotifyEvent OnSortingChanged READ OnSortingChanged WRITE SetOnSortingChanged)
    Q_PROPERTY(Tallowin::TNotifyEvent OnCellDblClick READ OnCellDblClick WRITE SetOnCellDblClick)
    Q_PROPERTY(QString FormatRules READ FormatRulesText WRITE SetFormatRulesText NOTIFY FormatRulesChanged)

public:
    explicit TQeltDBGridDX(QWidget *parent = nullptr);
    ~TQeltDBGridDX() override;

    // --- published properties ---
    bool AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(bool value);
    QColor OddRowColor() const { return FOddRowColor; }
    void SetOddRowColor(const QColor &value);
    QColor EvenRowColor() const { return FEvenRowColor; }
    void SetEvenRowColor(const QColor &value);
    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *value);
    bool DynamicColumns() const { return FDynamicColumns; }
    void SetDynamicColumns(bool value) { FDynamicColumns = value; }
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool value);
    bool EditBlobs() const { return FEditBlobs; }
    void SetEditBlobs(bool value) { FEditBlobs = value; }
    bool AdjustColumnByText() const { return FAdjustColumnByText; }
    void SetAdjustColumnByText(bool value) { FAdjustColumnByText = value; }
    /// The sorted columns as an ORDER BY clause (TGridSortOrder), computed on each read.
    QString OrderClause() const { return FSortOrder.OrderClause(); }
    QFont ProportionalFont() const { return FProportionalFont; }
    void SetProportionalFont(const QFont &value) { FProportionalFont = value; }
    bool RecordEditorOnDblClick() const { return FRecordEditorOnDblClick; }
    void SetRecordEditorOnDblClick(bool value) { FRecordEditorOnDblClick = value; }
    /// The field of the focused column (re-read from the view).
    TField *SelectedField();
    void SetSelectedField(TField *value);
    bool CellSelect() const { return FCellSelect; }
    void SetCellSelect(bool value);
    bool CellAutoHeight() const { return FCellAutoHeight; }
    void SetCellAutoHeight(bool value);
    int MaxDisplayTextLength() const { return FMaxDisplayTextLength; }
    void SetMaxDisplayTextLength(int value);
    int MaxCellLines() const { return FMaxCellLines; }
    void SetMaxCellLines(int value);
    bool ShowCellHints() const { return FShowCellHints; }
    void SetShowCellHints(bool value) { FShowCellHints = value; }
    bool Sorting() const { return FSorting; }
    /// Header clicks sort (TGridSortOrder's gestures) and raise OnSortingChanged.
    void SetSorting(bool value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnDblClick)
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int StretchColumn() const { return FStretchColumn; }
    void SetStretchColumn(int value);
    bool ShowFilter() const { return FShowFilter; }
    /// Shows the filter row under the captions and the filter box under the grid.
    void SetShowFilter(bool value);
    bool HighlightSuspiciousValues() const { return FHighlightSuspiciousValues; }
    void SetHighlightSuspiciousValues(bool value);
    TQeltGetBlobDisplayTextEvent OnGetBlobDisplayText;
    bool ShowNullValues() const;
    void SetShowNullValues(bool value);
    bool ShowHyperlinks() const { return FShowHyperlinks; }
    void SetShowHyperlinks(bool value);
    bool ImmediateEditor() const { return FImmediateEditor; }
    void SetImmediateEditor(bool value);
    TGridKeyEvent OnKeyDown, OnKeyPress, OnKeyUp;
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnSelectedFieldChange)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnSortingChanged)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnCellDblClick)
    /// Asked instead of the dialog (tests); null opens the dialog.
    std::function<bool(TQeltDBGridDX *grid, TGridFormatRules &rules)> OnEditFormatRules;
    bool ColumnAutoWidth() const { return FColumnAutoWidth; }
    void SetColumnAutoWidth(bool value) { FColumnAutoWidth = value; }

    // --- parts ---
    TQeltGridDBTableView *View() const { return FView; }
    TQeltGridDBDataController &DataController() { return FController; }
    TDataSetTableModel *Model() const;
    QScrollBar *RecordScrollBar() const { return FScrollBar; }
    TDataSet *DataSet() const;
    const TColumnWidths &ColumnWidths() const { return FColWidths; }
    /// Pixels around a cell's text and a header's caption, as measured while painting.
    int CellWidthOverhead() const;
    int HeaderWidthOverhead() const;
    int WidestCharWidth() const { return FWidestCharWidth; }
    /// Layouts run so far (for tests).
    int LayoutCount() const { return FLayoutCount; }

    // --- operations ---
    void ClearSelection();
    int GetSelectedCount() const;
    /// The selected records (0-based record numbers), in ascending order.
    std::vector<int> SelectedRecords() const;
    /// The selected records as the user picked them (in selection order), window or not.
    const TGridSelection &Selection() const { return FSelection; }
    /// Replaces the selection; the view shows the window's part of it.
    void SetSelection(const TGridSelection &selection);
    /// Selects every data record of the dataset (Ctrl+A); the filter row is no record.
    void SelectAllRecords();
    /// Shift+Ctrl+Home and Shift+Ctrl+End: adds the records from the current one to record and
    /// goes there.
    void SelectToRecord(int record);
    /// The field names of the columns in column order: in cell-selection mode only the columns
    /// with a selected cell (every column when none has one).
    QStringList SelectedColumnFields() const;
    int VisibleRowCount() const;
    bool IsFilterRowFocused() const;

    // --- sorting, filtering and conditional formats ---
    TGridSortOrder &SortOrder() { return FSortOrder; }
    /// Sorts by the column's field as a header gesture would; raises OnSortingChanged.
    void SortByColumn(int column, TGridSortOrder::TGesture gesture);
    TQeltFilterCriteria &FilterCriteria() { return FCriteria; }
    TQeltGridHeader *Header() const { return FHeader; }
    /// The box under the grid: the filter's caption and the button that clears every criterion.
    QWidget *FilterBox() const { return FFilterBox; }
    QLabel *FilterCaptionLabel() const { return FFilterCaption; }
    QToolButton *ClearFilterButton() const { return FClearFilterButton; }
    /// Removes every criterion and applies the empty filter.
    void ClearFilter();
    /// Hands the criteria to the dataset: Filter := the filter text, Filtered := a criterion is
    /// left; FFiltering and the hourglass meanwhile, both restored when the dataset raises, the
    /// error passed on.
    void FilterChanged();
    /// How long typing pauses before a filter cell applies (ms), process-wide.
    static int FilterApplyDelay();
    static void SetFilterApplyDelay(int milliseconds);
    const TGridFormatRules &FormatRules() const { return FFormatRules; }
    void SetFormatRules(const TGridFormatRules &rules);
    QString FormatRulesText() const { return FFormatRules.ToText(); }
    void SetFormatRulesText(const QString &text);
    /// Keeps the rules in the persisted view properties under key (restored now).
    void PersistFormatRules(const QString &key);
    /// The format the rules give the cell at row and column of the window.
    TGridCellFormat CellFormat(int row, int column) const;
    void EnableEditing(bool value);
    /// With confirm: as the delete key (the question first); without: deletes the selected
    /// records (or the current one) under the hourglass.
    void DeleteSelected(bool confirm);
    int SaveScrollPosition() const;
    void RestoreScrollPosition(int savedOffset);
    void RelayoutForDisplayLimits();
    /// Opens the conditional-formatting rules dialog; OK applies its rules to the grid.
    void ShowCustomFormatDialog();
    QString BlobCellText(TField *field);
    virtual void EditRecord() {}
    /// Runs the grid's queued layout and width apply at once.
    void ProcessMessageLoop();
    /// Lays the columns out now (the queued work of RefreshColumns).
    void LayoutColumns();
    void FitColumnToText(int column, const QString &text, bool blobText);
    void ApplyColumnWidths();
    /// The record shown in the view's first row, and the one the focus is on.
    int TopRecord() const;
    int FocusedRecord() const;
    /// Makes the record current and shows it (moving the window when needed); errors reach
    /// the caller.
    void GoToRecord(int record);
    /// Moves the current record by delta records (stopping at the ends).
    void MoveCurrentRecordBy(int delta);
    /// Scrolls the shown rows by delta records without moving the current record.
    void ScrollBy(int delta);
    /// How long the hint of a cell stays, in milliseconds (0: no hint text).
    int CellHintTime(int row, int column) const;
    /// Pauses before hints show and hide, process-wide (the shell sets them; 500 and 2500 ms).
    static void SetHintPauses(int hintPause, int hintHidePause);
    static int HintPause();
    static int HintHidePause();
    /// The opener of confirmed links (null restores the desktop's).
    static void SetLinkOpener(TLinkOpener opener);
    /// Opens the first address in text when it is http, https or mailto ("www." as http) and the
    /// user confirms; false when text holds no such address (nothing is asked or opened).
    static bool OpenConfirmedLink(const QString &text);

    /// The process-wide display limits (for grids whose property is -1), re-laying every live grid.
    static void SetDefaultMaxDisplayTextLength(int value);
    static void SetDefaultMaxCellLines(int value);

Q_SIGNALS:
    void FormatRulesChanged();

protected:
    virtual void DoDblClick();
    /// Descendants set alignment, decimals and edit buttons of a column's editor.
    virtual void InitColumnProperties(int column) { Q_UNUSED(column); }
    virtual void RefreshColumns();
    virtual void InitColumns();
    virtual void InitColumn(int column) { InitColumnProperties(column); }
    virtual bool HasEditButton(int column) const
    {
        Q_UNUSED(column);
        return false;
    }
    virtual void ConfigureView();
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// The delete key (Ctrl+Delete); the descendant with the row deletion asks and deletes.
    virtual void DeleteKeyPressed() {}

private:
    friend class TQelttDataLink;
    friend class TQeltGridDBTableView;
    friend class TQeltGridCellDelegate;

    void QueueLayout();
    void QueueWidthApply();
    void UpdateStretchWidth();
    QString FieldsSignature() const;
    /// The owner's text of a binary field's current value, when the owner handles the field.
    bool CustomBlobText(TField *field, QString &text) const;
    QString CurrentRecordText(TField *field) const;
    QString SampleText(TField *field, bool &blobText) const;
    void NoteCellOverheads(int textOverhead, int editOverhead);
    void NoteHeaderOverhead(int overhead);
    void SyncScrollBar();
    void ShowRecord(int record);
    void FollowCurrentRecord();
    void FocusRow(int row);
    void RestoreSelection();
    void ViewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void ScrollBarAction(int action);
    void ScrollBarReleased();
    void ViewRowChanged(int row, int column);
    void ApplyPalette();
    void ClickBelowLastRow(const QPoint &pos);
    bool ClickOnLink(const QModelIndex &index, const QPoint &pos);
    bool HintEvent(QHelpEvent *event);
    void HintTimerFired();
    void ReportError();
    void HeaderClicked(int column, Qt::KeyboardModifiers modifiers);
    void FilterCellEdited(int column, const QString &text, bool leaving);
    void ApplyPendingFilterCells();
    bool ApplyFilterCell(int column, const QString &text);
    void UpdateFilterCells(bool showCriteria);
    void UpdateFilterBox();
    static std::vector<TQeltDBGridDX *> LiveGrids();
    static void RelayoutLiveGrids();

    TQeltGridDBDataController FController;
    TQeltGridDBTableView *FView = nullptr;      // child
    TQeltGridHeader *FHeader = nullptr;         // the view's child
    QWidget *FFilterBox = nullptr;              // child
    QLabel *FFilterCaption = nullptr;           // the filter box's child
    QToolButton *FClearFilterButton = nullptr;  // the filter box's child
    QScrollBar *FScrollBar = nullptr;           // child
    TQeltGridCellDelegate *FDelegate = nullptr; // child
    QStyle *FStyle = nullptr;                   // child: the view's proxy style
    std::unique_ptr<TQelttDataLink> FDataLink;  // owned
    std::shared_ptr<IAsync> FAsync;
    TDataSource *FDataSource = nullptr; // not owned
    TColumnWidths FColWidths;
    std::vector<QString> FColumnNames; // field name of each column at the last layout
    QString FFieldsSignature;
    bool FDynamicColumns = true;
    bool FEditBlobs = false;
    bool FAdjustColumnByText = false;
    bool FShowImages = true;
    bool FAlternateRowColor = false;
    QColor FOddRowColor;
    QColor FEvenRowColor;
    QFont FProportionalFont;
    bool FRecordEditorOnDblClick = false;
    TField *FSelectedField = nullptr; // not owned
    bool FCellSelect = false;
    bool FCellAutoHeight = false;
    int FMaxDisplayTextLength = -1;
    int FMaxCellLines = -1;
    bool FShowCellHints = false;
    bool FSorting = false;
    bool FReadOnly = false;
    int FStretchColumn = -1;
    int FStretchNaturalWidth = 0;
    bool FShowFilter = false;
    bool FHighlightSuspiciousValues = true;
    bool FShowHyperlinks = false;
    bool FImmediateEditor = true;
    bool FColumnAutoWidth = false;
    bool FAdjustingColumns = false;
    int FLayoutCount = 0;
    bool FLayoutPending = false;
    // The pending layout follows new data or fields, so it starts a new selection; a layout for
    // the cells' measures alone keeps the user's.
    bool FLayoutClearsSelection = false;
    bool FWidthApplyPending = false;
    bool FDestroying = false;
    int FWidestCharWidth = 0;
    int FCellTextOverhead = 0;
    int FCellEditOverhead = 0;
    int FHeaderTextOverhead = 0;
    bool FFiltering = false;
    TGridSortOrder FSortOrder;
    TQeltFilterCriteria FCriteria;
    std::set<int> FPendingFilterColumns; // typed into, waiting for the pause
    QTimer FFilterTimer;
    TGridFormatRules FFormatRules;
    // Scrolling and selection in record numbers.
    int FSyncing = 0;
    int FShownRecord = -1;     // the current record the view last showed
    TGridSelection FSelection; // selected records, in selection order
    // Cell hints.
    QTimer FHintTimer;
    bool FIsHintDataReady = false;
    QString FLastHintText;
    QPersistentModelIndex FCurrentHintCell;
    QPersistentModelIndex FLastHintCell;
    int FCurrentHintRecord = -1;
    int FLastHintRecord = -1;
    int FHintColumn = -1;
};

} // namespace Tallowin
