// What unixODBC's installer settings say: the installed drivers and the folder of file data
// sources.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The names of the installed drivers (SQLDriversW), in the driver manager's order; empty when
/// the driver manager cannot list them.
QStringList OdbcDriverNames();

/// The folder unixODBC keeps file data sources in ("FILE DATA SOURCES" of odbcinst -j): FileDSNPath
/// of the [ODBC] section of odbcinst.ini, else "ODBCDataSources" in the folder of that file
/// (ODBCSYSINI, else /etc).
QString OdbcFileDataSourceFolder();

} // namespace Tallowin
