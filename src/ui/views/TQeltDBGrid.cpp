/*
 * Adds copy, paste, confirmed deletion and a resize event to the base grid. The clipboard work
 * itself is done by handlers shared by all grids: CopySelection works out the rows and fields and
 * hands them over, PasteData passes its arguments on, and both do nothing while their handler is
 * unset.
 */
#include "ui/views/TQeltDBGrid.h"

#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "ui/IMessageDialog.h"
#include "ui/views/TQeltOperationProgress.h"

namespace Tallowin {

namespace {

TGridClipboardHandlers &ClipboardHandlers()
{
    static TGridClipboardHandlers handlers;
    return handlers;
}

} // namespace

TQeltDBGrid::TQeltDBGrid(QWidget *parent) : TQeltDBGridDX(parent) {}

TQeltOperationProgress *TQeltDBGrid::OperationProgress() const
{
    // The cast isn't checked at run time, so FOperationProgress must hold nothing but a
    // TQeltOperationProgress.
    return static_cast<TQeltOperationProgress *>(FOperationProgress.data());
}

void TQeltDBGrid::SetOperationProgress(TQeltOperationProgress *value)
{
    FOperationProgress = value;
}

void TQeltDBGrid::SetClipboardHandlers(TGridClipboardHandlers handlers)
{
    ClipboardHandlers() = std::move(handlers);
}

void TQeltDBGrid::CopySelection(const QString &markerFormat, const QStringList &extraFieldNames)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !View() || !ClipboardHandlers().Copy)
        return;
    // Rows: every record when all are selected, else the picked ones in the order they were
    // picked; with none picked, the current record.
    QList<qint32> recordNumbers;
    // An empty recordNumbers tells the Copy handler to take all records. Of 5 records, none picked
    // gives the current one's number, 2 picked give two numbers, and 5 picked give the empty list.
    const int selected = GetSelectedCount();
    if (selected == 0) {
        if (ds->IsEmpty())
            return;
        recordNumbers.append(ds->RecNo());
    } else if (selected != ds->RecordCount()) {
        recordNumbers = Selection().RecordNumbers();
    }
    QStringList fieldNames = SelectedColumnFields();
    // Extra names replace the selected columns by all visible fields, followed by the extras not
    // yet listed: visible A and B with extras B and C give A, B, C.
    if (!extraFieldNames.isEmpty()) {
        fieldNames.clear();
        for (const auto &field : ds->Fields()) {
            if (field->Visible())
                fieldNames.append(field->FieldName());
        }
        for (const QString &name : extraFieldNames) {
            if (!fieldNames.contains(name))
                fieldNames.append(name);
        }
    }
    ClipboardHandlers().Copy(*this, recordNumbers, fieldNames, markerFormat);
}

void TQeltDBGrid::PasteData(const QString &format, bool mapFields)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !ClipboardHandlers().Paste)
        return;
    ClipboardHandlers().Paste(*this, format, mapFields);
}

void TQeltDBGrid::PromptDeleteSelectedRows()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !ds->CanModify() || ds->IsEmpty())
        return;
    const int selected = GetSelectedCount();
    const QString question = selected > 1 ? QStringLiteral("Delete the %1 selected records?").arg(selected)
                                          : QStringLiteral("Delete record?");
    // Without a message dialog nobody can confirm, so nothing is deleted.
    IMessageDialog *dialog = MessageDialog();
    if (dialog && dialog->AskYesNo(QString(), question, TMsgDlgType::mtConfirmation) == TModalResult::mrYes)
        DeleteSelectedRows();
}

void TQeltDBGrid::DeleteSelectedRows()
{
    DeleteSelected(false);
}

void TQeltDBGrid::resizeEvent(QResizeEvent *event)
{
    TQeltDBGridDX::resizeEvent(event);
    FOnResize(this);
}

} // namespace Tallowin
