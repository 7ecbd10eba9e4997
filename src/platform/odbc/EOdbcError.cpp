/*
 * Stores the SQLSTATE as a named exception parameter, which SqlState reads back.
 */
#include "platform/odbc/EOdbcError.h"

namespace Tallowin {

EOdbcError::EOdbcError(const QString &message, const QString &sqlState) : ECustomException(message)
{
    SetParam(QStringLiteral("SQLSTATE"), sqlState);
}

} // namespace Tallowin
