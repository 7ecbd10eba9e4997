// Databases for the repair and recover windows' tests, made in a unit of its own: the
// connection's header and the widget layer's headers each name a TSQLEvent of their own.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Tallowin {
class TDLSQLiteDatabase;
}

namespace Tallowin::Test {

/// A database "x.db" built from setupSQL by a plain connection in a temporary folder, damaged by
/// damage (when given; it returns the error, or empty) and an open connection of ours to it on the
/// library (Debian's unless named). The folder goes with the last copy of Database.
struct TRebuildTestFile
{
    QString Folder;
    QString FileName;
    std::shared_ptr<TDLSQLiteDatabase> Database;
};

using TDamage = std::function<QString(const QString &fileName)>;
TRebuildTestFile MakeRebuildTestFile(const QString &setupSQL, const QString &library = QString(),
                                     const TDamage &damage = nullptr);

/// The recover fake of the test libraries, in the build's libs folder.
QString RecoverShimPath();

/// Zeroes the middle leaf page of the table (a real damaged page the repair has to pass); the
/// error, or empty.
QString DamageTable(const QString &fileName, const QString &table);

/// Overwrites the file's header, so that no connection can read it any more; the error, or empty.
QString SpoilHeader(const QString &fileName);

} // namespace Tallowin::Test
