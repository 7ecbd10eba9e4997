#include "TaskWindowTestSupport.h"

#include "support/TTestDatabase.h"

namespace Tallowin::Test {

TTaskTestFile MakeTaskTestFile(const QString &setupSQL)
{
    auto file = std::make_shared<TTestDatabaseFile>(setupSQL);
    TTaskTestFile result;
    result.FileName = file->FileName;
    // The connection shares the fixture's life, so the folder goes after it.
    result.Database = std::shared_ptr<TDLSQLiteDatabase>(file, file->Database.get());
    return result;
}

} // namespace Tallowin::Test
