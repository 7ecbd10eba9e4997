// The SQLite import unit of the Pascal Script kit: the classes TSQLiteDriver, TSQLiteDatabase and
// TSQLiteQuery and the function SQLiteDriver, bound to the script database classes.
#pragma once

#include "platform/pascalscript/TPSImport_DB.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace Tallowin {

class TScriptEngine;
class TSQLiteDatabase;

/// A TSQLiteDatabase as the script sees it: one the script constructed is owned here; one the
/// engine handed out (GetCurrentDatabase, GetDatabase) belongs to the engine's created objects,
/// and a script's Free takes it out of them and frees it once. Any other database is only watched.
class TPSSQLiteDatabaseObject : public TPSComponentObject
{
public:
    QPointer<TSQLiteDatabase> Database;
    std::unique_ptr<TSQLiteDatabase> Owned;
    /// The engine that keeps the database among its created objects, or null.
    TScriptEngine *CreatedBy = nullptr;

    TPSSQLiteDatabaseObject();
    ~TPSSQLiteDatabaseObject() override;
    TSQLiteDatabase &Get(TPSExec &exec) const;
    void Freeing(TPSExec &exec, qint64 self) override;
};

/// Declares the SQLite classes after the datasets import (TSQLiteQuery descends from TDataSet) and
/// hands out one handle per database for a run. Queries are datasets of the datasets import.
class TPSImport_SQLite : public TPSPlugin
{
public:
    /// db is the datasets import of the same component (not owned).
    explicit TPSImport_SQLite(TPSImport_DB &db) : FDB(db) {}

    void CompileImport(TPSCompiler &compiler) override;
    /// Forgets the handles of the previous run.
    void ExecuteImport(TPSExec &exec) override;

    /// The handle of a database the engine keeps among its created objects: the script may free it.
    qint64 AddCreatedDatabase(TPSExec &exec, TSQLiteDatabase *database, TScriptEngine &engine);
    /// Whether the handle is a database the engine frees itself at the end of the run.
    bool IsFreedByEngine(TPSExec &exec, qint64 handle) const;

private:
    qint64 DatabaseHandle(TPSExec &exec, TSQLiteDatabase *database);

    TPSImport_DB &FDB;
    QHash<const TSQLiteDatabase *, qint64> FDatabases;
    qint64 FDriver = 0;
};

} // namespace Tallowin
