/*
 * Each factory returns a newly built dialog with fixed sample texts and leaves showing and
 * deleting it to the caller. CreateMessageBoxWindow takes the message type as a parameter, so one
 * function serves several pictures; the others take none.
 */
#include "Gallery.h"
#include "ui/views/TMessageForm.h"
#include "ui/views/TfrmGenericTextInput.h"
#include "ui/views/TfrmOptionDialog.h"

namespace Tallowin::Gallery {

namespace {

// Shared by every message type, so those pictures differ in type alone. It is read with
// fromLatin1, so its characters must stay within Latin-1.
const char LongMessage[] =
    "The table \"orders\" could not be rebuilt because another connection holds a lock on the database file "
    "\"/home/user/shop.db\". Close the other program or wait until its transaction ends, then try again. "
    "Nothing of the table was changed; the copy that was being filled has been removed again.";

} // namespace

QWidget *CreateMessageBoxWindow(TMsgDlgType type)
{
    return CreateMessageDialog(QString::fromLatin1(LongMessage), type, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel);
}

QWidget *CreateManyButtonsMessageBox()
{
    return CreateMessageDialog(QStringLiteral("The file \"report.csv\" exists already. Replace it?"),
                               TMsgDlgType::mtConfirmation,
                               TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbYesToAll | TMsgDlgBtn::mbNoToAll |
                                   TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbHelp);
}

QWidget *CreateOptionDialogWindow()
{
    return new TfrmOptionDialog(QStringLiteral("Tallowin"), QStringLiteral("Apply pending changes?"),
                                {QStringLiteral("Apply"), QStringLiteral("Do not apply"), QStringLiteral("Cancel")}, 0,
                                2);
}

QWidget *CreateTextInputWindow()
{
    // The last argument is lower case while the list holds "UTF-16", so the sample also covers a
    // value that differs from its entry in case.
    return new TfrmGenericTextInput(QStringLiteral("Encoding"), QStringLiteral("File encoding:"),
                                    {QStringLiteral("UTF-8"), QStringLiteral("UTF-16"), QStringLiteral("Windows-1252")},
                                    QStringLiteral("utf-16"));
}

} // namespace Tallowin::Gallery
