/*
 * Shows one field's bytes in a modal hex editor and writes them back when the user confirms a
 * change. EditBlob drives it: it reads the full value, sets the read-only state, field and source
 * bytes, runs the dialog and stores the result. The hex control's own scroll bars are off and a
 * separate bar is kept in step both ways; FLastTopRow remembers the row last synchronised, so that
 * the periodic poll notices when the control has scrolled by itself. Wheel and file drops reach
 * the form through an event filter on the control's viewport.
 */
#include "values/views/TfrmBlobView.h"

#include "datasets/TDLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/IUISettings.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltStatusBar.h"
#include "values/views/TEditorScrollBar.h"
#include "values/views/TQeltHexEditor.h"
#include "values/views/ValueEditorForms_p.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace Tallowin {

TfrmBlobView::TfrmBlobView(QWidget *parent) : TViewForm(parent), FAsync(CreateAsync(this))
{
    setObjectName(QStringLiteral("HexEditor"));
    PersistPlacementAs(QStringLiteral("HexEditor"));
    const TEditorFrame frame = MakeEditorFrame(*this, 900, 620);
    FPanelMain = frame.MainPanel;
    FPanelLeft = frame.MemoPanel;
    FPanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto *left = new QHBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    frame.MemoLayout->addLayout(left);
    FHexEditor = new TQeltHexEditor(FPanelLeft);
    FHexEditor->setFrameShape(QFrame::NoFrame);
    FHexEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FHexEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel, drag and drop events are delivered to the viewport, not to the scroll area around it,
    // so both the drop setting and the filter belong there.
    FHexEditor->viewport()->setAcceptDrops(true);
    FHexEditor->viewport()->installEventFilter(this);
    if (const auto settings = GetService<IUISettings>(); settings && settings->EditorFont())
        FHexEditor->setFont(ToQFont(*settings->EditorFont()));
    left->addWidget(FHexEditor, 1);
    FScrollBar = new TEditorScrollBar(Qt::Vertical, FPanelLeft);
    FScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    FScrollBar->setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Starting figures only; SyncScrollBar replaces them once the value has more rows than fit.
    FScrollBar->SetParams(0, 10000, 0);
    FScrollBar->SetLargeChange(1000);
    FScrollBar->SetSmallChange(300);
    left->addWidget(FScrollBar);
    frame.Main->addWidget(FPanelLeft, 1);

    TButtonColumn column = MakeButtonColumn(FPanelMain);
    FPanelRight = column.Panel;
    FLoadButton = column.Add(QStringLiteral("btnLoad"), QStringLiteral("Load"), QStringLiteral("Load from file"));
    FSaveButton = column.Add(QStringLiteral("btnSave"), QStringLiteral("Save"), QStringLiteral("Save to file"));
    FCopyButton = column.Add(QStringLiteral("btnCopy"), QStringLiteral("Copy"), QStringLiteral("Copy to clipboard"));
    FPasteButton =
        column.Add(QStringLiteral("btnPaste"), QStringLiteral("Paste"), QStringLiteral("Paste from clipboard"));
    FClearButton = column.Add(QStringLiteral("btnClear"), QStringLiteral("Clear"), QStringLiteral("Clear text"));
    FOKButton = column.Add(QStringLiteral("btnOK"), QStringLiteral("OK"), QStringLiteral("Save changes and close"),
                           int(TModalResult::mrOk));
    FCancelButton = column.Add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                               QStringLiteral("Close without saving"), int(TModalResult::mrCancel));
    FCancelButton->SetCancel(true);
    column.Layout->addStretch(1);
    column.FitWidth();
    frame.Main->addWidget(FPanelRight);
    frame.Outer->addWidget(FPanelMain, 1);

    FStatusBar = MakeEditorStatusBar(*this);
    // The widths come from sample texts, not from the current content, so the panels do not shift
    // as the figures change.
    FStatusPanelModified =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("Modified") + QString(11, u' ')));
    FStatusPanelCursor =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("10000000: 100")));
    FStatusPanelFieldName = FStatusBar->AddPanel(
        QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("123456789012345678901234567890")));
    FStatusPanelSize =
        FStatusBar->AddPanel(QString(), StatusPanelWidth(*FStatusBar, QStringLiteral("1000000000000 bytes")));
    FStatusPanelKeys = FStatusBar->AddPanel();
    FStatusPanelKeys->SetStyle(TQeltStatusPanel::TPanelStyle::psKeyboardState);
    frame.Outer->addWidget(FStatusBar);

    // Both stay off until a poll finds something to copy or paste.
    FCopyButton->setEnabled(false);
    FPasteButton->setEnabled(false);
    FCursorTimer = new QTimer(this);
    // The caret position is read every 30 ms, so the cursor panel follows it without a signal from
    // the control.
    FCursorTimer->setInterval(30);
    connect(FCursorTimer, &QTimer::timeout, this, [this] { UpdateCaret(); });
    FCursorTimer->start();

    connect(FHexEditor, &TKHexEditor::DataChanged, this, [this] { UpdateStatus(); });
    connect(FScrollBar, &TEditorScrollBar::Scrolled, this, [this](int position) { ScrollBarMoved(position); });
    FLoadButton->SetOnClick(TNotifyEvent(this, "LoadClick", [this](QObject *) { LoadClick(); }));
    FSaveButton->SetOnClick(TNotifyEvent(this, "SaveClick", [this](QObject *) { SaveClick(); }));
    FCopyButton->SetOnClick(TNotifyEvent(this, "CopyClick", [this](QObject *) { FHexEditor->Copy(); }));
    FPasteButton->SetOnClick(TNotifyEvent(this, "PasteClick", [this](QObject *) {
        // The Paste button is switched by the poll and can lag behind a change of FReadOnly, so
        // the click checks again.
        if (!FReadOnly)
            FHexEditor->Paste();
    }));
    FClearButton->SetOnClick(TNotifyEvent(this, "ClearClick", [this](QObject *) {
        if (!FReadOnly)
            FHexEditor->Clear();
    }));
    FAsync->DoEvery([this] { return Poll(); }, 100);
    UpdateStatus();
}

TfrmBlobView::~TfrmBlobView()
{
    // The repeating poll captures this and reads the controls, so it has to end before they are
    // destroyed.
    FAsync->StopAllTasks();
}

void TfrmBlobView::EditBlob(TField *field)
{
    if (!field)
        return;
    // A partial value must not get into the editor: confirming it would replace the complete
    // stored one.
    if (!RequestFullValue(*field))
        return;
    auto *dataSet = field->DataSet();
    // A TDLDataSet is read and written through its native field data, other data sets through the
    // field's own byte accessors. Reading and writing below must make the same choice, or the
    // bytes would go back in another form than they came.
    auto *dlDataSet = dynamic_cast<TDLDataSet *>(dataSet);
    const auto form = std::make_unique<TfrmBlobView>(ApplicationMainForm());
    form->setWindowTitle(QStringLiteral("Hex Editor: ") + field->FieldName());
    // A field without a data set counts as read-only, which is why dataSet can be used unchecked
    // after the dialog.
    const bool readOnly = field->ReadOnly() || !dataSet || !dataSet->CanModify();
    form->SetReadOnly(readOnly);
    form->SetField(field);
    QByteArray bytes;
    if (dlDataSet)
        dlDataSet->GetNativeFieldData(field, bytes);
    else
        bytes = field->AsBytes();
    form->SetSourceData(bytes);
    // Lets go of the local reference; the form holds the value from here on.
    bytes = QByteArray();
    // OK without a change writes nothing, so the record is not put into edit mode for it.
    if (form->ShowModal() != int(TModalResult::mrOk) || readOnly || !form->Modified())
        return;
    BeginBusyCursor();
    // The guard restores the cursor also when Edit or one of the setters throws.
    const auto endBusy = qScopeGuard([] { EndBusyCursor(); });
    // A record already being edited or inserted keeps its pending changes; only otherwise is an
    // edit started.
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert)
        dataSet->Edit();
    const QByteArray result = form->HexEditor()->AsBytes();
    // An empty result is not written as zero bytes but goes through Clear.
    if (result.isEmpty())
        field->Clear();
    else if (dlDataSet)
        dlDataSet->SetNativeFieldData(field, result, true);
    else
        field->SetAsBytes(result);
}

// Paste is missing here because the poll derives its state from FReadOnly. Save and Copy stay
// usable, since neither changes the value.
void TfrmBlobView::SetReadOnly(bool value)
{
    FReadOnly = value;
    FHexEditor->SetReadOnly(value);
    FLoadButton->setEnabled(!value);
    FClearButton->setEnabled(!value);
    FOKButton->setEnabled(!value);
    FHexEditor->viewport()->setAcceptDrops(!value);
}

void TfrmBlobView::SetField(TField *value)
{
    FField = value;
    UpdateStatus();
}

void TfrmBlobView::SetSourceData(const QByteArray &value)
{
    // The baseline is set before the control, so a status update triggered by the control's
    // DataChanged compares the new bytes with the new baseline and not with the old one.
    FSourceData = value;
    FHexEditor->SetAsBytes(value);
    // No row is -1, so if the form is still hidden and the sync below does nothing, a later poll
    // sees a difference and catches up.
    FLastTopRow = -1;
    SyncScrollBar();
    UpdateStatus();
}

bool TfrmBlobView::Modified() const
{
    // The editor compares only the pieces an edit has put in, so a keystroke in a large value
    // reads a few bytes.
    return !FHexEditor->DataEquals(FSourceData);
}

// Runs on each data change; the scroll bar is included because an edit can add or remove rows.
void TfrmBlobView::UpdateStatus()
{
    FStatusPanelModified->setText(Modified() ? QStringLiteral(" Modified") : QString());
    FStatusPanelFieldName->setText(FField ? FField->FieldName() : QString());
    FStatusPanelSize->setText(QStringLiteral("%1 bytes").arg(FHexEditor->Size()));
    SyncScrollBar();
}

void TfrmBlobView::UpdateCaret()
{
    const qint64 end = FHexEditor->SelStart() + FHexEditor->SelLength();
    // With a selection the panel shows the index just past its end, otherwise the caret's: 4 bytes
    // selected from index 16 show 20.
    const qint64 index = FHexEditor->SelLength() > 0 ? end : FHexEditor->CaretIndex();
    FStatusPanelCursor->setText(QStringLiteral("%1: %2").arg(index).arg(FHexEditor->CaretDigit()));
}

bool TfrmBlobView::Poll()
{
    // The task keeps running whatever goes wrong in one tick.
    RunSwallowingFailure([this] {
        // Clipboard, selection and top row are read afresh on each tick instead of being tracked
        // by signals.
        FCopyButton->setEnabled(FHexEditor->CanCopy());
        FPasteButton->setEnabled(!FReadOnly && FHexEditor->CanPaste());
        if (FHexEditor->TopRow() != FLastTopRow)
            SyncScrollBar();
    });
    return true;
}

void TfrmBlobView::SyncScrollBar()
{
    // A hidden form has no settled size to count visible rows by. FLastTopRow is left alone, so
    // the sync is still due once the form shows.
    if (!isVisible())
        return;
    FLastTopRow = FHexEditor->TopRow();
    const qint64 rows = FHexEditor->RowCount();
    const int visible = FHexEditor->VisibleRowCount();
    if (rows <= visible) {
        FScrollBar->hide();
        return;
    }
    FScrollBar->show();
    // Rows count from 0, so the last one is rows - 1. With 1,000 rows and 20 visible the bar runs
    // from 0 to 999 and its position ends at 980, showing 980 to 999.
    const int range = int(std::min<qint64>(rows - 1, std::numeric_limits<int>::max()));
    FScrollBar->SetParams(0, range, visible);
    // The bar emits nothing for a position set this way, so the control is not scrolled in return.
    FScrollBar->SetPosition(FHexEditor->TopRow());
    // A tenth of the rows, held between 6 and 32767: 1,000 rows give 100, 30 rows give 6.
    FScrollBar->SetLargeChange(int(std::clamp<qint64>(rows / 10, 6, 32767)));
    FScrollBar->SetSmallChange(3);
}

void TfrmBlobView::ScrollBarMoved(int position)
{
    const int page = FScrollBar->PageSize();
    const int range = FScrollBar->Max() - FScrollBar->Min();
    // Once the page exceeds the range all rows fit and the top is 0; this also keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    const int top = page > range ? 0 : std::clamp(position, 0, range - page + 1);
    FHexEditor->SetTopRow(top);
    // Read back from the control instead of taken from top, so that a row the control has adjusted
    // does not look like new scrolling to the poll.
    FLastTopRow = FHexEditor->TopRow();
}

void TfrmBlobView::DoLayout()
{
    IUxGuide &guide = UxGuide();
    // Height for eight command buttons, the seven gaps between them and two vertical margins; the
    // status bar and the window frame are added below.
    FMinClientHeight = 8 * guide.GetCommandButtonHeight() + 7 * guide.GetSpacingBetweenButtonsVert() +
                       2 * guide.GetSpacingDialogBoxMarginVert();
    const int frameHeight = frameGeometry().height() - height();
    setMinimumHeight(FMinClientHeight + std::max(0, frameHeight) + FStatusBar->height());
    if (FHexEditor->viewport()->width() > 0) {
        // All that lies beside the viewport plus one full line. A hidden bar's width is added so
        // that the minimum stays the same when the bar appears: with a window of 900, a line of
        // 640 and a bar of 16, a viewport of 700 without the bar or 684 with it both give 856.
        int minWidth = width() - FHexEditor->viewport()->width() + (FScrollBar->isVisible() ? 0 : FScrollBar->width()) +
                       FHexEditor->ContentWidth();
        // Without this limit a large font could demand a window wider than the screen.
        if (const QScreen *area = screen())
            minWidth = std::min(minWidth, area->availableGeometry().width());
        setMinimumWidth(minWidth);
    }
}

void TfrmBlobView::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    FHexEditor->SetDefaultThemeColors();
    QFont hexFont = FHexEditor->font();
    // Only the size follows the form's font, the family stays. pointSizeF is -1 for a font sized
    // in pixels, and then the editor keeps its own size.
    if (font().pointSizeF() > 0)
        hexFont.setPointSizeF(font().pointSizeF());
    FHexEditor->setFont(hexFont);
    FHexEditor->SetReadOnly(FReadOnly);
    FLoadButton->setEnabled(!FReadOnly);
    FClearButton->setEnabled(!FReadOnly);
    FHexEditor->viewport()->setAcceptDrops(!FReadOnly);
    FHexEditor->setFocus();
    // Put off to the event loop, when the layout has given the viewport its size; both calls
    // measure it.
    QTimer::singleShot(0, this, [this] {
        DoLayout();
        SyncScrollBar();
    });
    UpdateStatus();
}

void TfrmBlobView::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    DoLayout();
    // A new height changes how many rows fit, and with that the page size and whether the bar is
    // needed.
    SyncScrollBar();
}

void TfrmBlobView::changeEvent(QEvent *event)
{
    TViewForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FHexEditor->viewport()->setAcceptDrops(!FReadOnly);
}

bool TfrmBlobView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FHexEditor->viewport())
        return TViewForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        // A hidden bar means that all rows fit. The event is consumed here and below, so the
        // control's own wheel handling does not scroll as well.
        if (!FScrollBar->isVisible())
            return true;
        // Only the sign of the delta counts; one wheel event moves by one small change, however
        // large the delta.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const int small = FScrollBar->SmallChange();
        const int range = FScrollBar->Max() - FScrollBar->Min();
        int position = FScrollBar->Position();
        if (delta < 0)
            position = std::min(position + small, range - FScrollBar->PageSize());
        else if (delta > 0)
            position = std::max(position - small, 0);
        // SetPosition emits no signal, so the control is moved by a direct call, with the position
        // as the bar has limited it.
        FScrollBar->SetPosition(position);
        ScrollBarMoved(FScrollBar->Position());
        return true;
    }
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // Exactly one file is taken. Other drags are consumed without being accepted, so the
        // control does not handle them either.
        if (!FReadOnly && DroppedFiles(drag->mimeData()).size() == 1)
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = DroppedFiles(drop->mimeData());
        if (!FReadOnly && files.size() == 1) {
            drop->acceptProposedAction();
            LoadFile(files.front());
        }
        return true;
    }
    default:
        return TViewForm::eventFilter(watched, event);
    }
}

// FSourceData stays as it was, so a loaded file counts as a modification unless its bytes equal
// the original ones. Nothing reaches the field before OK.
void TfrmBlobView::LoadFile(const QString &fileName)
{
    if (!FHexEditor->LoadFromFile(fileName))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\".").arg(fileName));
}

void TfrmBlobView::LoadClick()
{
    if (FReadOnly)
        return;
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    // The same service also serves saving, so the mode is set on each use.
    dialog->SetIsSaveDialog(false);
    dialog->SetTitle(QStringLiteral("Load from file"));
    dialog->SetFilter(QStringLiteral("All files") + QStringLiteral(" (*.*)|*.*"));
    if (!dialog->Execute())
        return;
    LoadFile(dialog->GetFileName());
}

// Writes the control's current bytes, unsaved edits included. Neither the field nor the baseline
// changes, so Modified gives the same answer afterwards.
void TfrmBlobView::SaveClick()
{
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetIsSaveDialog(true);
    dialog->SetTitle(QStringLiteral("Save to file"));
    dialog->SetFilter(QStringLiteral("All files") + QStringLiteral(" (*.*)|*.*"));
    // Adds the overwrite question to the options already set instead of replacing them.
    dialog->SetOptions(dialog->GetOptions() | TOpenOption::ofOverwritePrompt);
    if (!dialog->Execute())
        return;
    if (!FHexEditor->SaveToFile(dialog->GetFileName()))
        throw ECustomException(QStringLiteral("Cannot create file \"%1\".").arg(dialog->GetFileName()));
}

} // namespace Tallowin
