// Rebuilds a damaged database through SQL into a fresh file: every object re-created from its
// stored CREATE text in stored order, every table's rows copied in batches that shrink around
// unreadable rows, into a new file or in place of the source.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSalvageConnection;
class TSQLite3Driver;
class TSQLiteRepair;

/// One log line; set continueRunning to false to stop the run for good (it comes in true).
/// A text starting with "\b" replaces the previous line; a single blank is a placeholder that
/// the next text replaces.
using TRepairCallback = std::function<void(const QString &text, bool &continueRunning)>;
/// Rows copied so far over all tables.
using TRepairProgressEvent = std::function<void(qint64 position)>;
/// Rows counted in the source before copying.
using TRepairTotalEvent = std::function<void(qint64 records)>;
using TRepairNotifyEvent = std::function<void(TSQLiteRepair *sender)>;
/// Test seam: every batch read of a table's rows, with its offset (rows from the table's start)
/// and the number of rows it asks for.
using TRepairBatchEvent = std::function<void(qint64 offset, int size)>;

/// The repair engine. Created by its caller for one run at a time and used on the calling (main)
/// thread, where every event is raised. A run reads the source through a salvage connection of
/// its own and writes the destination through a connection of its own; both are closed when
/// SQLiteRepair returns. Failures of the source as a whole (it cannot be opened, its schema
/// cannot be read) and a destination that cannot be created raise to the caller; everything
/// that fails inside one object or one row is logged, counted and passed over.
class TSQLiteRepair
{
public:
    TSQLiteRepair() = default;
    ~TSQLiteRepair();
    TSQLiteRepair(const TSQLiteRepair &) = delete;
    TSQLiteRepair &operator=(const TSQLiteRepair &) = delete;

    /// Copy each rowid table's row ids as they are (false at creation: rows are numbered anew).
    bool PreserveRowID() const { return FPreserveRowID; }
    void SetPreserveRowID(bool value) { FPreserveRowID = value; }

    /// The state of the last run.
    bool Aborted() const { return FAborted; }
    qint64 SkippedRecords() const { return FSkippedRecords; }
    int FailedObjects() const { return FFailedObjects; }

    /// Rebuilds sourceFileName into destFileName, or in place (destFileName unused): into a
    /// temporary file beside the source that then takes the source's name. encryptionKey is the
    /// key of the source's "main" database (empty for none); the destination gets the same key.
    void SQLiteRepair(TSQLite3Driver &driver, const QString &sourceFileName, const QString &destFileName,
                      const QByteArray &encryptionKey, bool inPlace);

    TRepairCallback Callback;
    TRepairProgressEvent OnProgress;
    TRepairTotalEvent OnTotal;
    /// In place, before the source is moved aside: every connection to it must close.
    TRepairNotifyEvent BeforeRepair;
    /// In place, once the swap has ended however it ended.
    TRepairNotifyEvent AfterRepair;
    TRepairBatchEvent OnBatchRead;

private:
    struct TMasterRow;

    void Log(const QString &text);
    void Rebuild(const QString &sourceFileName, const QString &destFileName, const QByteArray &encryptionKey);
    void Copy(TSalvageConnection &source, TDLSQLiteDatabase &dest);
    void CountRecords(TSalvageConnection &source);
    void CopyRows(TSalvageConnection &source, TDLSQLiteDatabase &dest, const QString &tableName,
                  const QString &createSQL);
    void CarryOverSequences(TSalvageConnection &source, TDLSQLiteDatabase &dest, const QStringList &tables);
    void CarryOverHeaderValues(TSalvageConnection &source, TDLSQLiteDatabase &dest);
    void AddProgress(qint64 rows);
    bool IsShadowName(const QString &name) const;
    void WriteSummary();

    // The library of the run (not owned).
    TSQLite3Driver *FSQLite3Driver = nullptr;
    bool FPreserveRowID = false;
    bool FAborted = false;
    qint64 FSkippedRecords = 0;
    int FFailedObjects = 0;
    qint64 FProgressPosition = 0;
    // Compared ignoring case; rebuilt by each run.
    QStringList FVirtualTables;
    QStringList FShadowPrefixes;
    QStringList FExistingObjects;
};

} // namespace Tallowin
