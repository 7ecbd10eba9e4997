#include "ui/views/TQeltDBGrid.h"

#include "platform/dataaccess/TDataSet.h"
#include "ui/IMessageDialog.h"

namespace Tallowin {

TQeltDBGrid::TQeltDBGrid(QWidget *parent) : TQeltDBGridDX(parent) {}

void TQeltDBGrid::PromptDeleteSelectedRows()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !ds->CanModify() || ds->IsEmpty())
        return;
    const int selected = GetSelectedCount();
    const QString question = selected > 1 ? QStringLiteral("Delete the %1 selected records?").arg(selected)
                                          : QStringLiteral("Delete record?");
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
