// Running a SQL script of any size, read from a stream in a chosen encoding, statement by
// statement against a SQLite database inside the destination frame.
#pragma once

#include "foundation/TEncoding.h"
#include "transfer/TDataMigrationService.h"

#include <optional>

class QIODevice;

namespace Tallowin {

class TDLSQLiteDatabase;

/// Options of a script run. Owned by its service; main thread.
class TSQLiteScriptToSQLiteOptions : public TDataMigrationOptions
{
    Q_OBJECT
    Q_PROPERTY(bool UseTransaction READ UseTransaction WRITE SetUseTransaction)
    Q_PROPERTY(bool HideExceptions READ HideExceptions WRITE SetHideExceptions)

public:
    Q_INVOKABLE explicit TSQLiteScriptToSQLiteOptions(QObject *parent = nullptr) : TDataMigrationOptions(parent) {}

    /// Run inside the destination frame's savepoint.
    bool UseTransaction() const { return FUseTransaction; }
    void SetUseTransaction(bool value) { FUseTransaction = value; }
    /// After OnTransferError, raise nothing.
    bool HideExceptions() const { return FHideExceptions; }
    void SetHideExceptions(bool value) { FHideExceptions = value; }
    /// The encoding of the script's bytes (UTF-8 when none); a byte-order mark wins over it.
    const std::optional<TEncoding> &Encoding() const { return FEncoding; }
    void SetEncoding(const std::optional<TEncoding> &value) { FEncoding = value; }

private:
    bool FUseTransaction = false;
    bool FHideExceptions = false;
    std::optional<TEncoding> FEncoding;
};

/// Runs the script of SourceStream (not owned, open for reading) on DestDatabase (not owned).
/// Not registered: callers create it. Writes no log lines. Main thread.
class TSQLiteScriptToSQLite : public TDataMigrationService
{
    Q_OBJECT

public:
    /// Streams from this size on are read in chunks; smaller ones whole.
    static constexpr qint64 WholeScriptLimit = 10485760;
    /// Characters asked of the reader per chunk.
    static constexpr qsizetype ChunkCharacters = 262144;

    /// How the last run read its script.
    enum class TReadingPath { None, Whole, Chunked };

    Q_INVOKABLE explicit TSQLiteScriptToSQLite(QObject *parent = nullptr);
    ~TSQLiteScriptToSQLite() override;

    const QMetaObject *GetOptionsClass() const override;
    const QMetaObject *SourceClass() const override;
    const QMetaObject *DestClass() const override;
    TSQLiteScriptToSQLiteOptions *Options() const;
    QIODevice *SourceStream() const;
    void SetSourceStream(QIODevice *value);
    TDLSQLiteDatabase *DestDatabase() const;
    void SetDestDatabase(TDLSQLiteDatabase *value);

    /// UseTransaction on.
    void InitGlobalOptions() override;
    /// The destination frame around RunScript, without the skipped summary.
    void Execute() override;
    /// Reads and runs the script; the first statement the engine rejects raises its error.
    void RunScript();

    TReadingPath LastReadingPath() const { return FLastReadingPath; }

private:
    void RunWholeScript();
    void RunScriptInChunks();
    void ExecuteStatement(const QString &sql);

    TReadingPath FLastReadingPath = TReadingPath::None;
};

/// The statements of a script as SplitSQLScript gives them, without its cache (a script read
/// in chunks never repeats a text).
QStringList SplitScriptUncached(const QString &text);

} // namespace Tallowin
