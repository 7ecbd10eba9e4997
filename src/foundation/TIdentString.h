// The text type of every property that holds an SQL identifier, so that the property comparison
// can pick the identifier comparer for such properties.
#pragma once

#include <QMetaType>
#include <QString>

namespace Tallowin {

/// An SQL identifier (a table, view, index, trigger, column or constraint name) as written. A
/// plain value: it converts to and from QString implicitly; only its metatype sets it apart.
struct TIdentString
{
    TIdentString() = default;
    TIdentString(const QString &value) : Value(value) {}
    TIdentString(const char *value) : Value(QString::fromUtf8(value)) {}

    operator const QString &() const { return Value; }
    bool IsEmpty() const { return Value.isEmpty(); }

    friend bool operator==(const TIdentString &a, const TIdentString &b) = default;

    QString Value;
};

/// Registers the conversions between TIdentString and QString with the metatype system, so that
/// variants of either type convert to the other. Idempotent; called during start-up.
void RegisterIdentStringType();

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TIdentString)
