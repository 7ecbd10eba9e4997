/*
 * Answers both endpoint queries from static class descriptions, so neither needs a live connection
 * or any state.
 */
#include "transfer/TBaseDatabaseToSQLite.h"

#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

const QMetaObject *TBaseDatabaseToSQLite::SourceClass() const
{
    return &TBaseDatabase::staticMetaObject;
}

const QMetaObject *TBaseDatabaseToSQLite::DestClass() const
{
    return &TDLSQLiteDatabase::staticMetaObject;
}

} // namespace Tallowin
