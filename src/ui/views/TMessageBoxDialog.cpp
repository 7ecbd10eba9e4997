#include "ui/views/TMessageBoxDialog.h"

#include <QMessageBox>

namespace Tallowin {

TModalResult TMessageBoxDialog::AskYesNo(const QString &caption, const QString &text, TMsgDlgType type)
{
    QMessageBox::Icon icon = QMessageBox::Question;
    switch (type) {
    case TMsgDlgType::mtWarning:
        icon = QMessageBox::Warning;
        break;
    case TMsgDlgType::mtError:
        icon = QMessageBox::Critical;
        break;
    case TMsgDlgType::mtInformation:
        icon = QMessageBox::Information;
        break;
    case TMsgDlgType::mtConfirmation:
        break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes ? TModalResult::mrYes : TModalResult::mrNo;
}

} // namespace Tallowin
