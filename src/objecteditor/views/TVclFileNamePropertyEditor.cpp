/*
 * Extends the string editor's row with a button that opens a file dialog. The base class builds
 * the edit first; AddPropertyEditor then looks it up, adds the button, configures the dialog from
 * the TFileNameProperty and hands edit and dialog to a TFileNameHelper. That helper passes the
 * edit's text to the dialog on each click and writes back only a confirmed name.
 */
#include "objecteditor/views/TVclFileNamePropertyEditor.h"

#include "foundation/ECustomException.h"
#include "foundation/TServices.h"
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/IOpenDialog.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QMargins>

namespace Tallowin {

namespace {

void SquareButton(QObject *target)
{
    // The text box height serves as the width, which keeps the button square next to the edit.
    SetControlWidth(static_cast<QWidget *>(target), UxGuide().GetTextBoxHeight());
}

void NoRightMargin(QObject *target)
{
    // Only the right margin becomes zero, so the edit reaches up to the button; the other three
    // keep their current values.
    auto *edit = static_cast<QWidget *>(target);
    const QMargins margins = ControlMargins(edit);
    SetControlMargins(edit, margins.left(), margins.top(), 0, margins.bottom());
}

} // namespace

TFileNameHelper::TFileNameHelper(TQeltEdit *edit, std::shared_ptr<IOpenDialog> dialog, QObject *parent)
    : QObject(parent), FEdit(edit), FOpenDialog(std::move(dialog))
{}

void TFileNameHelper::ButtonClick(QObject *)
{
    // Null when the row had no edit to find or the edit has since been destroyed.
    if (!FEdit)
        return;
    FOpenDialog->SetFileName(FEdit->Text());
    if (FOpenDialog->Execute())
        FEdit->SetText(FOpenDialog->GetFileName());
}

bool TVclFileNamePropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const
{
    // A TFileName property matches whatever the row kind; a plain QString matches only with a
    // TFileNameProperty row.
    return propInfo.metaType() == QMetaType::fromType<TFileName>() ||
           (qobject_cast<TFileNameProperty *>(&prop) && propInfo.metaType() == QMetaType::fromType<QString>());
}

void TVclFileNamePropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                                   TObjectEditorHelper &helper, QObject *container,
                                                   TProperty &prop) const
{
    TVclStringPropertyEditor::AddPropertyEditor(sourceClass, propertyName, helper, container, prop);
    QWidget *row = RowWidget(container);
    // The empty name matches any object name, and the search stops at direct children of the row.
    auto *edit = row->findChild<TQeltEdit *>(QString(), Qt::FindDirectChildrenOnly);
    auto *button = new TQeltButton(row);
    button->setObjectName(QStringLiteral("btn") + propertyName);
    button->SetCaption(QStringLiteral("..."));
    RowLayout(row)->AddWidget(button, TAlign::alRight);
    TVclHelper &vcl = VclOf(helper);
    vcl.Add(button, SquareButton);
    vcl.Add(button, CentreInRow);
    if (edit)
        vcl.Add(edit, NoRightMargin);

    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    auto *fileRow = qobject_cast<TFileNameProperty *>(&prop);
    if (!fileRow)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    // The dialog is configured once, while the row is built; later clicks set nothing but the file
    // name.
    dialog->SetIsSaveDialog(fileRow->IsSaveDialog);
    dialog->SetDefaultExt(fileRow->DefaultExt);
    dialog->SetFilter(fileRow->Filter);
    dialog->SetInitialDir(fileRow->InitialDir);
    dialog->SetOptions(fileRow->Options);
    dialog->SetOptionsEx(fileRow->OptionsEx);
    dialog->SetTitle(fileRow->Title);
    // The row owns the helper, and the helper's shared pointer keeps the dialog alive between
    // clicks.
    auto *fileHelper = new TFileNameHelper(edit, dialog, row);
    fileHelper->setObjectName(QStringLiteral("fnh") + propertyName);
    button->SetOnClick(TNotifyEvent::FromMethod(fileHelper, &TFileNameHelper::ButtonClick));
}

} // namespace Tallowin
