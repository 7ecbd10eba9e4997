// The row kind of sets.
#pragma once

#include "objecteditor/TBaseListProperty.h"

namespace Tallowin {

/// A set row, one check box per member. Claims Q_FLAG properties, whose members are the single
/// bits 1 << ordinal. Owned as TProperty.
class TCheckListProperty : public TBaseListProperty
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCheckListProperty(QObject *parent = nullptr) : TBaseListProperty(parent) {}

    static bool HandlesProperty(const QMetaProperty &propInfo);
    /// The base initialization, then Items := the member names in ordinal order with their
    /// ordinals; DisplayValues stay. Raises an assertion failure for a set whose members do not
    /// start at ordinal 0.
    void Initialize(const QMetaProperty &propInfo) override;
};

} // namespace Tallowin
