// What one statement would touch, as the engine itself reports it while preparing the statement
// under an authorizer: tables and columns read or written, functions called, schema actions.
#pragma once

#include "foundation/ECustomException.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Tallowin {

class TDLSQLiteDatabase;

/// A position outside a list.
class EListError : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

enum class TSQLiteDependencyKind { dkRead, dkWrite, dkFunction, dkSchema, dkOther };

/// One report of the engine's authorizer. Missing arguments are empty texts.
struct TSQLiteDependency
{
    int ActionCode = 0;
    TSQLiteDependencyKind Kind = TSQLiteDependencyKind::dkOther;
    /// Table, index, view or trigger named by the action (empty for function calls).
    QString Name;
    /// The column of a read or update, the function of a call.
    QString Detail;
    /// "main", "temp", an attached alias or empty.
    QString Schema;
    /// The innermost trigger or view the action came through; empty for the statement itself.
    QString Context;
};

/// The kind of an authorizer action code, by the engine's published numbering.
TSQLiteDependencyKind DependencyKindOf(int actionCode);

/// Reports on the master and sequence tables and the engine's own ALTER helpers.
bool IsInternalDependency(const TSQLiteDependency &dependency);

/// Scans one statement at a time: the text is only prepared, with an authorizer installed that
/// records every action and allows it, and finalized without a step, so nothing changes in the
/// database (DROP, INSERT and the like included). Keeps the reports of its last scan. Scans
/// return false with ErrorMessage instead of raising for engine errors. The connection is not
/// owned; main thread only.
class TSQLiteDependencyScanner
{
public:
    explicit TSQLiteDependencyScanner(TDLSQLiteDatabase *database) : FDatabase(database) {}

    /// Visible reports (internal ones only while IncludeInternals).
    int Count() const;
    bool IncludeInternals() const { return FIncludeInternals; }
    void SetIncludeInternals(bool value) { FIncludeInternals = value; }
    bool Succeeded() const { return FSucceeded; }
    const QString &ErrorMessage() const { return FErrorMessage; }

    /// The connection has a driver that binds sqlite3_set_authorizer.
    bool Available() const;

    bool ScanStatement(const QString &sql);
    /// Scans "select * from" the view.
    bool ScanView(const QString &databaseName, const QString &viewName);
    /// Scans "drop <objectType>" of the object.
    bool ScanDrop(const QString &databaseName, const QString &objectName, const QString &objectType);
    /// Prepares an INSERT, an UPDATE of every column and a DELETE on the table, so that its
    /// triggers are coded into them: true when at least one of the three prepared. Errors of
    /// the table_info pragma are raised.
    bool ScanTriggersOf(const QString &databaseName, const QString &tableName);

    /// The visible report at index; EListError "Dependency index out of bounds (%d)" outside.
    const TSQLiteDependency &GetItem(int index) const;

    // The lists are added to, not cleared; empty and already listed texts are left out.
    /// Name of every read and write report.
    void GetTableNames(QStringList &list) const;
    /// Detail of every function report.
    void GetFunctionNames(QStringList &list) const;
    /// Detail of every column read (action 20) on the table (case ignored).
    void GetColumnNames(const QString &tableName, QStringList &list) const;
    void GetContextNames(QStringList &list) const;

    /// Called by the authorizer trampoline.
    void Record(int actionCode, const char *detail1, const char *detail2, const char *schema, const char *context);

private:
    void Clear();
    bool Scan(const QString &sql, bool append);
    bool IsVisible(const TSQLiteDependency &dependency) const;
    std::vector<const TSQLiteDependency *> VisibleItems() const;

    TDLSQLiteDatabase *FDatabase = nullptr;
    std::vector<TSQLiteDependency> FItems;
    bool FScanning = false;
    bool FIncludeInternals = false;
    bool FSucceeded = false;
    QString FErrorMessage;
};

/// The qualified name the scans use: schema part left out when databaseName is empty.
QString DependencyObjectName(const QString &databaseName, const QString &objectName);

} // namespace Tallowin
