// The rows of tables of two database files compared inside SQLite on one read-only connection
// with the right file attached, and the DELETE/UPDATE/INSERT script that makes the right equal.
#pragma once

#include "compare/TTableComparison.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDataComparer;
class TDLSQLiteDatabase;

/// Raised at the start of each table and every 200 engine progress calls; setting cancel to true
/// stops the comparison. Called on the thread that runs Compare or SyncScript.
using TDataCompareProgressEvent =
    std::function<void(TDataComparer *sender, const QString &tableName, int position, int total, bool &cancel)>;

/// Compares the rows of a left (reference) and a right database file. All matching runs in SQL:
/// the program reads counts, at most MaxListedPerTable rows per kind and table, and the sizes
/// (never the contents) of blobs in one-sided listings.
///
/// Created by its owner for one operation; Compare, then possibly SyncScript, run on one thread
/// (the caller's), which also opens and closes the comparer's connection. Cancel may come from
/// any thread. The keys are held in memory only.
class TDataComparer
{
public:
    TDataComparer(const QString &leftFileName, const QString &rightFileName, const QByteArray &leftKey,
                  const QByteArray &rightKey);
    ~TDataComparer();
    TDataComparer(const TDataComparer &) = delete;
    TDataComparer &operator=(const TDataComparer &) = delete;

    /// The comparer's own connection; open only during Compare and SyncScript.
    TDLSQLiteDatabase *Database() const { return FDatabase.get(); }
    /// The schema the right file is read under: "cmp_other", or "main" when both names lead to
    /// the same file.
    const QString &RightSide() const { return FRightSide; }
    /// The tables of the last comparison, in comparison order.
    const std::vector<std::unique_ptr<TTableComparison>> &Tables() const { return FTables; }
    bool Cancelled() const { return FCancelled.load(); }
    /// The table being compared, its 1-based number and the number of tables.
    const QString &TableName() const { return FTableName; }
    int Position() const { return FPosition; }
    int Total() const { return FTotal; }
    /// Rows listed at most per kind and table (0: counts only).
    int MaxListedPerTable() const { return FMaxListedPerTable; }
    void SetMaxListedPerTable(int value) { FMaxListedPerTable = value; }

    /// Compares the given tables in their order, or every table of the left when none are given.
    /// An error opening or attaching leaves with the connection closed; an error in one table
    /// marks that table unreadable and the next one follows.
    void Compare(const QStringList &tableNames = {});
    /// The synchronisation script of the last comparison (CR LF lines), empty when nothing
    /// is to be done. Raises the engine's error of a failing query, after closing the connection.
    QString SyncScript();
    /// Stops at the next progress tick or statement. Any thread.
    void Cancel() { FCancelled.store(true); }

    TDataCompareProgressEvent OnProgress;

private:
    void OpenConnection();
    void CloseConnection();
    void Progress(bool &continueRunning);
    void RaiseProgress();

    QStringList AllTableNames();
    void CompareTable(TTableComparison &table);
    QStringList ReadDataColumns(const QString &schema, const QString &tableName);
    QStringList ReadKeyColumns(const QString &tableName);
    void ListOneSidedRows(TTableComparison &table, bool leftSide);
    void ListChangedRows(TTableComparison &table);

    QList<int> OrderTablesByForeignKeys();
    void WriteDeletes(const TTableComparison &table, QStringList &lines);
    void WriteUpdates(const TTableComparison &table, QStringList &lines);
    void WriteInserts(const TTableComparison &table, QStringList &lines);

    QString LeftTable(const TTableComparison &table) const;
    QString RightTable(const TTableComparison &table) const;

    QString FLeftFileName;
    QString FRightFileName;
    QByteArray FLeftKey;
    QByteArray FRightKey;
    // Owned; exists only between OpenConnection and CloseConnection.
    std::unique_ptr<TDLSQLiteDatabase> FDatabase;
    QString FRightSide = QStringLiteral("cmp_other");
    std::vector<std::unique_ptr<TTableComparison>> FTables;
    std::atomic<bool> FCancelled{false};
    QString FTableName;
    int FPosition = 0;
    int FTotal = 0;
    int FTicks = 0;
    int FMaxListedPerTable = 1000;
};

} // namespace Tallowin
