// The error of a failed ODBC call: the driver manager's and the driver's diagnostic records.
#pragma once

#include "foundation/ECustomException.h"

namespace Tallowin {

/// Raised by every ODBC call that fails. The message is the call's diagnostic records, each
/// "[SQLSTATE] message", joined by line breaks; the parameter "SQLSTATE" holds the first record's
/// state. Thrown by value.
class EOdbcError : public ECustomException
{
public:
    EOdbcError(const QString &message, const QString &sqlState);

    QString SqlState() const { return GetParam(QStringLiteral("SQLSTATE")); }
};

} // namespace Tallowin
