// The one parameterised base exception of the system: an English message plus
// named parameters (name/value text pairs) that callers can react to.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace Tallowin {

/// Base of every exception the system raises on purpose. A value type: thrown by value,
/// caught by const reference, owned by whoever holds the copy; used on the thread that raised it.
class ECustomException : public std::exception
{
public:
    explicit ECustomException(const QString &msg);
    ~ECustomException() override = default;

    /// The readable English sentence.
    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &msg);

    /// True for errors after which the caller closes the database instead of continuing.
    bool IsFatal() const { return FIsFatal; }
    void SetIsFatal(bool value) { FIsFatal = value; }

    /// The value stored for name (compared ignoring case); empty when it was never set.
    QString GetParam(const QString &name) const;
    /// Replaces the value of an existing name, else appends the pair (keeps the order of first setting).
    void SetParam(const QString &name, const QString &value);
    /// Appends one "name=value" line per parameter, in parameter order.
    void AddDataFields(QStringList &dataFields) const;

    /// Parameter names and values, index for index.
    const QStringList &ParamNames() const { return FNames; }
    const QStringList &ParamValues() const { return FValues; }

    /// The message as UTF-8, for std::exception consumers.
    const char *what() const noexcept override;

private:
    QString FMessage;
    QByteArray FWhat;
    bool FIsFatal = false;
    QStringList FNames;
    QStringList FValues;
};

/// A value that cannot be converted to the type asked for ("'abc' is not a valid integer value",
/// a text that is not a GUID).
class EConvertError : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

} // namespace Tallowin
