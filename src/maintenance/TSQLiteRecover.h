// Salvages a database that SQL can no longer read through the SQLite library's recover
// extension, which reads the file page by page and hands over the statements that rebuild it;
// each one runs on a new file as it arrives, into a new file or in place of the source.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSalvageConnection;
class TSQLite3Driver;
class TSQLiteRecover;

/// One log line; set continueRunning to false to stop the run (it comes in true). The texts
/// follow the repair engine's convention: "\b" replaces the previous line, " " is a placeholder.
using TRecoverCallback = std::function<void(const QString &text, bool &continueRunning)>;
/// Statements executed so far.
using TRecoverProgressEvent = std::function<void(qint64 position)>;
/// Rows counted in the source before the recovery.
using TRecoverTotalEvent = std::function<void(qint64 rows)>;
using TRecoverNotifyEvent = std::function<void(TSQLiteRecover *sender)>;

/// The recover engine. Created by its caller for one run at a time and used on the calling (main)
/// thread, where every event is raised. Without the library's recover extension a run refuses at
/// once, before it touches any file. A run reads the source through a salvage connection of its
/// own and writes a destination connection of its own, both closed when SQLiteRecover returns;
/// the library's automatically loaded extensions stay suspended while the extension works.
class TSQLiteRecover
{
public:
    TSQLiteRecover() = default;
    ~TSQLiteRecover();
    TSQLiteRecover(const TSQLiteRecover &) = delete;
    TSQLiteRecover &operator=(const TSQLiteRecover &) = delete;

    /// The table that receives rows of pages no table claims; empty (at creation) for none.
    const QString &LostAndFound() const { return FLostAndFound; }
    void SetLostAndFound(const QString &value) { FLostAndFound = value; }
    /// Read pages on the freelist too (deleted rows); only with a lost-and-found table. False at creation.
    bool FreelistCorrupt() const { return FFreelistCorrupt; }
    void SetFreelistCorrupt(bool value) { FFreelistCorrupt = value; }
    /// Keep the row ids found (true at creation).
    bool RecoverRowIDs() const { return FRecoverRowIDs; }
    void SetRecoverRowIDs(bool value) { FRecoverRowIDs = value; }

    /// The state of the last run.
    bool Aborted() const { return FAborted; }
    /// The extension's error text, empty when it reported none.
    const QString &ErrorMessage() const { return FErrorMessage; }
    qint64 Statements() const { return FStatements; }
    qint64 Failed() const { return FFailed; }
    qint64 AlreadyThere() const { return FAlreadyThere; }

    /// Recovers sourceFileName into destFileName, or in place (destFileName unused): into a
    /// temporary file beside the source that then takes the source's name, unless the run was
    /// stopped or the extension failed. encryptionKey is the key of the source's "main" database
    /// (empty for none); the destination gets the same key.
    void SQLiteRecover(TSQLite3Driver &driver, const QString &sourceFileName, const QString &destFileName,
                       const QByteArray &encryptionKey, bool inPlace);

    TRecoverCallback Callback;
    TRecoverProgressEvent OnProgress;
    TRecoverTotalEvent OnTotal;
    /// In place, before the source is moved aside: every connection to it must close.
    TRecoverNotifyEvent BeforeRecover;
    /// In place, once after BeforeRecover, however the run ends.
    TRecoverNotifyEvent AfterRecover;

private:
    static int StatementCallback(void *context, const char *sql);

    void Log(const QString &text);
    void LogProgress(const QString &text);
    void Send(const QString &text);
    void Recover(const QString &sourceFileName, const QString &destFileName, const QByteArray &encryptionKey);
    void CountRows(TSalvageConnection &source);
    void RunExtension(TSalvageConnection &source);
    int HandleStatement(const char *sql);
    void ExecuteStatement(const char *sql, const QString &text);

    // The library of the run (not owned).
    TSQLite3Driver *FSQLite3Driver = nullptr;
    QString FLostAndFound;
    bool FFreelistCorrupt = false;
    bool FRecoverRowIDs = true;
    bool FAborted = false;
    QString FErrorMessage;
    // The destination while a run lasts (owned by the run's scope).
    TDLSQLiteDatabase *FDest = nullptr;
    qint64 FStatements = 0;
    qint64 FFailed = 0;
    qint64 FAlreadyThere = 0;
    // The last log line is a progress line.
    bool FProgressPending = false;
};

} // namespace Tallowin
