/*
 * Asks unixODBC for its installed drivers and its folder of file data sources. Neither function
 * raises EOdbcError: failures lead to an empty or shorter list, or to the default folder.
 */
#include "platform/odbc/OdbcInstaller.h"

#include "platform/odbc/OdbcHandles_p.h"

#include <odbcinst.h>

namespace Tallowin {

using namespace OdbcDetail;

QStringList OdbcDriverNames()
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return {};
    QStringList names;
    // The version has to be set before the driver manager accepts other calls on the environment.
    if (Succeeded(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            SQLWCHAR name[512] = {};
            SQLWCHAR attributes[2048] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT attributesLength = 0;
            // Ends at the last driver or at an error; names read so far are kept.
            if (!Succeeded(SQLDriversW(environment, direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                       attributes, SQLSMALLINT(std::size(attributes)), &attributesLength)))
                break;
            // For a cut-off name the reported length is that of the full name, so it is limited to
            // the 511 characters the buffer can hold.
            names.append(FromWide(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1)));
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return names;
}

QString OdbcFileDataSourceFolder()
{
    SQLWCHAR folder[4096] = {};
    const int length = SQLGetPrivateProfileStringW(
        reinterpret_cast<LPCWSTR>(u"ODBC"), reinterpret_cast<LPCWSTR>(u"FileDSNPath"), reinterpret_cast<LPCWSTR>(u""),
        reinterpret_cast<LPWSTR>(folder), int(std::size(folder)), reinterpret_cast<LPCWSTR>(u"odbcinst.ini"));
    if (length > 0)
        return FromWide(folder, std::min<qsizetype>(length, qsizetype(std::size(folder)) - 1));
    // The default applies only when the variable is not set.
    const QString systemFolder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    return systemFolder + QStringLiteral("/ODBCDataSources");
}

} // namespace Tallowin
