// The input query: one text asked for in a small modal dialog that is the object editor
// showing a one-property object, on one line or in a memo filling the dialog.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectViewModel.h"

#include <QString>

namespace Tallowin {

/// The object the input query edits: the one value. Made and freed by InputQuery; main thread.
class TInputQuery : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    Q_INVOKABLE explicit TInputQuery(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    const QString &Value() const { return FValue; }
    /// Stores a different value and notifies "Value".
    void SetValue(const QString &value);

private:
    QString FValue;
};

/// The model class of TInputQuery; it has no rows of its own, the context gives them.
class TInputQueryViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TInputQueryViewModel(QObject *parent = nullptr) : TObjectViewModel(parent) {}

    const QMetaObject &SourceClassType() const override { return TInputQuery::staticMetaObject; }
};

/// The context of one input query: the dialog's title, the row's label, the value the dialog
/// opens with and the kind of editor. Shared by InputQuery and the editor it runs.
class TInputQueryContext : public TObjectEditorContext
{
public:
    const QString &DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString &value) { FDefaultValue = value; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value) { FCaption = value; }
    const QString &Prompt() const { return FPrompt; }
    void SetPrompt(const QString &value) { FPrompt = value; }
    bool ShowGutter() const { return FShowGutter; }
    void SetShowGutter(bool value) { FShowGutter = value; }
    bool Multiline() const { return FMultiline; }
    void SetMultiline(bool value) { FMultiline = value; }

    /// For TInputQuery: no Apply button, the caption as title, and the one "Value" row: a code
    /// memo without highlighter filling the page when multi-line, else a one-line edit; labelled
    /// with the prompt (no label for an empty one). Null for any other class.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override;
    /// The loaded copy takes DefaultValue.
    void SetDefault(QObject *source) override;

private:
    QString FDefaultValue;
    QString FCaption;
    QString FPrompt;
    bool FShowGutter = false;
    bool FMultiline = false;
};

/// Asks for a text, opening with defaultValue; OK is enabled once the text differs from value,
/// or always with acceptSameValue. On OK value takes the text and the result is true; on Cancel
/// value is unchanged. Needs the active object editor (ObjectEditorClass).
bool InputQuery(const QString &caption, const QString &prompt, QString &value, const QString &defaultValue,
                bool acceptSameValue, bool showGutter, bool multiline);
/// Sets value to initialValue and asks with it as the default; OK needs a changed text.
bool InputQueryWithDefault(const QString &caption, const QString &prompt, const QString &initialValue, bool showGutter,
                           bool multiline, QString &value);

/// Registers TInputQueryViewModel with the model registry. Idempotent; start-up.
void RegisterInputQueryViewModel();

} // namespace Tallowin
