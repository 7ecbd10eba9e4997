// The row kind of folder-name properties and the string type that marks such a property.
#pragma once

#include "objecteditor/TProperty.h"

#include <QMetaType>

namespace Tallowin {

/// A folder name. A plain value converting to and from QString; only its metatype sets it apart.
struct TDirectoryName
{
    TDirectoryName() = default;
    TDirectoryName(const QString &value) : Value(value) {}

    operator const QString &() const { return Value; }
    friend bool operator==(const TDirectoryName &a, const TDirectoryName &b) = default;

    QString Value;
};

/// A row of a TDirectoryName property with the settings of its folder dialog. Owned as TProperty.
class TDirectoryNameProperty : public TProperty
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDirectoryNameProperty(QObject *parent = nullptr) : TProperty(parent) {}

    QString Title;
    QString InitialDir;

    static bool HandlesProperty(const QMetaProperty &propInfo);
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TDirectoryName)
