// A database file for the long-operation window's tests, made in a unit of its own: the
// connection's header and the widget layer's headers each name a TSQLEvent of their own.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {
class TDLSQLiteDatabase;
}

namespace Tallowin::Test {

/// A database built from setupSQL in a temporary folder and an open connection to it.
struct TTaskTestFile
{
    QString FileName;
    std::shared_ptr<TDLSQLiteDatabase> Database;
};

TTaskTestFile MakeTaskTestFile(const QString &setupSQL);

} // namespace Tallowin::Test
