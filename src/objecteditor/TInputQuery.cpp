/*
 * Runs a one-text dialog by letting the object editor edit a temporary object with a single
 * property. InputQuery puts its arguments into a context, which the editor asks for the view
 * model, and copies the text back only when the editor returns true, so Cancel needs no undoing.
 */
#include "objecteditor/TInputQuery.h"

#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TStringProperty.h"

#include <mutex>

namespace Tallowin {

namespace {

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void TInputQuery::SetValue(const QString &value)
{
    if (FValue == value)
        return;
    // Stored before the notification, so a listener that reads Value gets the new text.
    FValue = value;
    NotifyPropertyChanged(QStringLiteral("Value"));
}

std::unique_ptr<TObjectViewModel> TInputQueryContext::CreateViewModel(const QMetaObject &sourceClass)
{
    if (&sourceClass != &TInputQuery::staticMetaObject)
        return nullptr;
    auto model = std::make_unique<TInputQueryViewModel>();
    model->SetShowApplyButton(false);
    model->SetTitle(FCaption);
    // A multi-line query gives "Syntax=Text,AlignToClient=True", which makes BuildGroup pass
    // alignToClient as true to CreateGroup; a one-line query gives False there.
    TProperty *row = model->Add<TStringProperty>(QStringLiteral("Value"),
                                                 QStringLiteral("Syntax=Text,AlignToClient=") + BoolText(FMultiline));
    row->SetValue(QStringLiteral("Label"), FPrompt);
    row->SetValue(QStringLiteral("ShowGutter"), BoolText(FShowGutter));
    row->SetValue(QStringLiteral("Multiline"), BoolText(FMultiline));
    return model;
}

void TInputQueryContext::SetDefault(QObject *source)
{
    if (auto *query = qobject_cast<TInputQuery *>(source))
        query->SetValue(FDefaultValue);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value, const QString &defaultValue,
                bool acceptSameValue, bool showGutter, bool multiline)
{
    TInputQuery query;
    query.SetValue(value);
    auto context = std::make_shared<TInputQueryContext>();
    context->SetDefaultValue(defaultValue);
    context->SetCaption(caption);
    context->SetPrompt(prompt);
    context->SetAcceptSameValue(acceptSameValue);
    context->SetShowGutter(showGutter);
    context->SetMultiline(multiline);
    // The editor works on the local query, so a false result leaves the caller's text untouched.
    if (!ObjectEditorClass().EditObject(query, context))
        return false;
    value = query.Value();
    return true;
}

bool InputQueryWithDefault(const QString &caption, const QString &prompt, const QString &initialValue, bool showGutter,
                           bool multiline, QString &value)
{
    // Overwritten before the dialog opens: if value held "a" and initialValue is "b", Cancel
    // leaves "b".
    value = initialValue;
    return InputQuery(caption, prompt, value, initialValue, false, showGutter, multiline);
}

void RegisterInputQueryViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TInputQueryViewModel::staticMetaObject); });
}

} // namespace Tallowin
