// The standard converters between property kinds, found by FindPropertyConverter.
#pragma once

#include "ui/TPropertyConverter.h"

namespace Tallowin {

/// Enumeration to integer: the ordinal value, copied when it differs.
class TPropertyConverterEnumToOrdinal : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override;
};

/// Integer to enumeration: the ordinal value, copied when it differs.
class TPropertyConverterOrdinalToEnum : public TPropertyConverterEnumToOrdinal
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
};

/// Set to integer: the set's bits, copied when they differ.
class TPropertyConverterSetToInteger : public TPropertyConverterEnumToOrdinal
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
};

/// Integer to set: the bits, copied when they differ.
class TPropertyConverterIntegerToSet : public TPropertyConverterEnumToOrdinal
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
};

/// Object to object: the source's reference, assigned when it is not the same reference.
class TPropertyConverterObject : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override;
};

/// String list to string list: the target's lines are replaced when the two texts differ after
/// trailing white space is trimmed from each.
class TPropertyConverterStrings : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override;
};

/// String list to string: the list's text without its final line break, when it differs.
class TPropertyConverterStringsToString : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override;
};

/// String to string list: the text becomes the list's lines when it differs from the list's
/// text without its final line break.
class TPropertyConverterStringToStrings : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override;
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override;
};

} // namespace Tallowin
