// What the connection and statement files share: text conversion to and from SQLWCHAR and the
// check of a call's return code.
#pragma once

#include <QString>

#include <sql.h>
#include <sqlext.h>

namespace Tallowin::OdbcDetail {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");

/// The text as a null-terminated SQLWCHAR buffer the call may read (it is not written to).
inline SQLWCHAR *WideText(const QString &text)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(text.utf16())));
}

inline QString FromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

inline bool Succeeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

/// Raises EOdbcError with the handle's diagnostic records unless code is a success; call names
/// the ODBC function for the case the driver left no record.
void Check(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle, const char *call);

} // namespace Tallowin::OdbcDetail
