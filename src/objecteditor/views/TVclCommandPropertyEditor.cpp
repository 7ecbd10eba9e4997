/*
 * Builds a command row from a read-only edit and a button, and ties both to a TCommandHelper.
 * While a source is attached, a binding carries its property into the edit. A click runs the row's
 * command with the source as sender and then copies the property into the edit directly. Sizing
 * and centring are left to relayout routines registered with TVclHelper.
 */
#include "objecteditor/views/TVclCommandPropertyEditor.h"

#include "foundation/ECustomException.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QMargins>

namespace Tallowin {

namespace {

void CommandButtonWide(QObject *target)
{
    SetControlWidth(static_cast<QWidget *>(target), UxGuide().GetCommandButtonWidth());
}

// Row-centred, with the smallest horizontal gap before the button.
void CentreBesideButton(QObject *target)
{
    // CentreInRow goes first because it sets the margins; they are read back afterwards so that
    // only the right one is replaced.
    CentreInRow(target);
    auto *edit = static_cast<QWidget *>(target);
    const QMargins margins = ControlMargins(edit);
    SetControlMargins(edit, margins.left(), margins.top(), UxGuide().GetSpacingSmallestSpaceBetweenControlsHorz(),
                      margins.bottom());
}

} // namespace

TCommandHelper::~TCommandHelper()
{
    SetSource(nullptr);
}

TQeltEdit *TCommandHelper::Edit() const
{
    return FEdit;
}

void TCommandHelper::SetEdit(TQeltEdit *value)
{
    FEdit = value;
}

TCommandProperty *TCommandHelper::Prop() const
{
    return FProp;
}

void TCommandHelper::SetProp(TCommandProperty *value)
{
    FProp = value;
}

void TCommandHelper::ButtonClick(QObject *)
{
    if (FProp && FProp->OnExecute())
        FProp->OnExecute()(Source());
    // Source and edit are tested after the command, since its handler may have changed either.
    // Reading the property directly shows the new value even if the source announced no change.
    if (FEdit && Source() && !PropertyName().isEmpty())
        FEdit->SetText(Source()->property(PropertyName().toLatin1().constData()).toString());
}

void TCommandHelper::AttachSource()
{
    // There is no binding back from the edit, so text set by ButtonClick never writes to the
    // source through this helper.
    if (Source() && FEdit)
        PropertyBinder().Add(Source(), PropertyName(), FEdit, QStringLiteral("Text"));
}

void TCommandHelper::DetachSource()
{
    if (FEdit)
        PropertyBinder().RemoveBindingsForObject(FEdit);
}

bool TVclCommandPropertyEditor::HandlesProperty(const QMetaProperty &, TProperty &prop) const
{
    return qobject_cast<TCommandProperty *>(&prop) != nullptr;
}

void TVclCommandPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                  TObjectEditorHelper &helper, QObject *container,
                                                  TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *command = qobject_cast<TCommandProperty *>(&prop);
    // Checked before the button and edit are created, so a wrong kind of row gets neither.
    if (!command)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    TVclHelper &vcl = VclOf(helper);

    auto *button = new TQeltButton(row);
    button->setObjectName(QStringLiteral("btn") + propertyName);
    const QString caption = prop.GetValue(QStringLiteral("ButtonCaption"));
    button->SetCaption(caption.isEmpty() ? QStringLiteral("...") : caption);
    RowLayout(row)->AddWidget(button, TAlign::alRight);
    vcl.Add(button, CommandButtonWide);
    vcl.Add(button, CentreInRow);

    auto *edit = new TQeltEdit(row);
    edit->setObjectName(QStringLiteral("edt") + propertyName);
    edit->setReadOnly(true);
    RowLayout(row)->AddWidget(edit, TAlign::alClient);
    vcl.Add(edit, CentreBesideButton);

    // The parent is the object-editor helper, not the row, so this object can outlive the edit;
    // its QPointer members then become null and the click and attach code skip them.
    auto *commandHelper = new TCommandHelper(&helper);
    commandHelper->SetPropertyName(propertyName);
    commandHelper->SetEdit(edit);
    commandHelper->SetProp(command);
    button->SetOnClick(TNotifyEvent::FromMethod(commandHelper, &TCommandHelper::ButtonClick));
}

} // namespace Tallowin
