// The row kind of a comma-separated list of names.
#pragma once

#include "objecteditor/TProperty.h"

namespace Tallowin {

/// A row that edits a comma-separated list of names; claims no property by itself, a model names
/// it. Owned as TProperty.
class TFieldListProperty : public TProperty
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFieldListProperty(QObject *parent = nullptr) : TProperty(parent) {}

    static bool HandlesProperty(const QMetaProperty &) { return false; }
};

} // namespace Tallowin
