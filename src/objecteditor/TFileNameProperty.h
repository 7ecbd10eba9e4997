// The row kind of file-name properties, carrying the settings of the file dialog, and the string
// type that marks such a property.
#pragma once

#include "objecteditor/TProperty.h"
#include "ui/IOpenDialog.h"

#include <QMetaType>

namespace Tallowin {

/// A file name. A plain value converting to and from QString; only its metatype sets it apart.
struct TFileName
{
    TFileName() = default;
    TFileName(const QString &value) : Value(value) {}

    operator const QString &() const { return Value; }
    friend bool operator==(const TFileName &a, const TFileName &b) = default;

    QString Value;
};

/// A row of a TFileName property with the settings of its file dialog (all empty or off at
/// creation). Owned as TProperty.
class TFileNameProperty : public TProperty
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFileNameProperty(QObject *parent = nullptr) : TProperty(parent) {}

    QString DefaultExt;
    QString Title;
    QString Filter;
    QString InitialDir;
    TOpenOptions Options;
    TOpenOptionsEx OptionsEx;
    bool IsSaveDialog = false;

    static bool HandlesProperty(const QMetaProperty &propInfo);
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TFileName)
