// Where the driver tests find the real SQLite libraries and the helper libraries built for them.
#pragma once

#include "support/TTestEnvironment.h"

#include <QString>

namespace Tallowin::Test {

inline QString DebianSQLite()
{
    return QStringLiteral("libsqlite3.so.0");
}

inline QString DebianSQLCipher()
{
    return QStringLiteral("libsqlcipher.so.0");
}

inline QString DebianLibFolder()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu");
}

inline QString TestLibFolder()
{
    return TestBinaryDir() + QStringLiteral("/sqlite/libs");
}

/// A helper library built in the test tree (shim_<name>, testext, notsqlite).
inline QString TestLib(const QString &name)
{
    return TestLibFolder() + QStringLiteral("/libtallowin_") + name + QStringLiteral(".so");
}

inline QString PcreExtension()
{
    return QStringLiteral("/usr/lib/sqlite3/pcre.so");
}

} // namespace Tallowin::Test
