// Reading one large TEXT or BLOB value of a table row through the engine's incremental blob I/O,
// in pieces with progress and a stop, so that a value of many megabytes never holds the caller
// for one long step.
#pragma once

#include "datasets/TDLDataSet.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3_blob;

namespace Tallowin {

class TDLSQLiteDatabase;

/// One value opened read-only by row id. Owned by the code that reads (on the stack); used on
/// the connection's thread. The handle is closed when the reader goes.
class TSQLiteBlobReader
{
public:
    /// Bytes read in one step.
    static constexpr int PieceSize = 1 << 20;

    explicit TSQLiteBlobReader(TDLSQLiteDatabase *database);
    ~TSQLiteBlobReader();
    TSQLiteBlobReader(const TSQLiteBlobReader &) = delete;
    TSQLiteBlobReader &operator=(const TSQLiteBlobReader &) = delete;

    /// Whether the connection's library offers incremental blob I/O.
    static bool Available(const TDLSQLiteDatabase &database);

    /// Opens column of the row rowID of schemaName.tableName (plain names, not quoted). False
    /// when the value is neither TEXT nor BLOB (the caller reads it with a select); any other
    /// engine error (no such row, no such column, a view) raises ESQLiteException.
    bool Open(const QString &schemaName, const QString &tableName, const QString &columnName, qint64 rowID);
    /// The value's size in bytes (in the database's text encoding for a text).
    qint64 Size() const;
    /// All bytes, read in PieceSize pieces with progress after each; nothing when progress
    /// cleared its flag. An engine error (the row changed meanwhile) raises.
    std::optional<QByteArray> ReadAll(const TFullDataProgress &progress);

private:
    void Close();

    TDLSQLiteDatabase *FDatabase;  // not owned
    sqlite3_blob *FBlob = nullptr; // owned, closed by Close
};

} // namespace Tallowin
