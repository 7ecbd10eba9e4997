// The row kind whose button runs a command.
#pragma once

#include "objecteditor/TStringProperty.h"

namespace Tallowin {

/// A text row with a button that runs OnExecute; claims no property by itself, a model names it.
/// Owned as TProperty.
class TCommandProperty : public TStringProperty
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnExecute READ OnExecute WRITE SetOnExecute)
public:
    Q_INVOKABLE explicit TCommandProperty(QObject *parent = nullptr) : TStringProperty(parent) {}

    const TNotifyEvent &OnExecute() const { return FOnExecute; }
    void SetOnExecute(const TNotifyEvent &value) { FOnExecute = value; }

    static bool HandlesProperty(const QMetaProperty &) { return false; }

private:
    TNotifyEvent FOnExecute;
};

} // namespace Tallowin
