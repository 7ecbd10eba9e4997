// The row kind of text properties, which may ask for a memo instead of a one-line edit.
#pragma once

#include "objecteditor/TProperty.h"

namespace Tallowin {

/// A row of a QString or TIdentString property; "MultiLine=True" asks for a memo. Owned as TProperty.
class TStringProperty : public TProperty
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStringProperty(QObject *parent = nullptr) : TProperty(parent) {}

    /// Attribute "MultiLine" is "True".
    bool MultiLine() const { return IsOn(QStringLiteral("MultiLine")); }

    static bool HandlesProperty(const QMetaProperty &propInfo);
};

} // namespace Tallowin
