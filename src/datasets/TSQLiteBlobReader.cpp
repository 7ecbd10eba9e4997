#include "datasets/TSQLiteBlobReader.h"

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <algorithm>

#include <sqlite3.h>

namespace Tallowin {

TSQLiteBlobReader::TSQLiteBlobReader(TDLSQLiteDatabase *database) : FDatabase(database) {}

TSQLiteBlobReader::~TSQLiteBlobReader()
{
    Close();
}

bool TSQLiteBlobReader::Available(const TDLSQLiteDatabase &database)
{
    const TSQLite3Driver *driver = database.SQLite3Driver();
    return driver && driver->sqlite3_blob_open && driver->sqlite3_blob_bytes && driver->sqlite3_blob_read &&
           driver->sqlite3_blob_close;
}

bool TSQLiteBlobReader::Open(const QString &schemaName, const QString &tableName, const QString &columnName,
                             qint64 rowID)
{
    Close();
    TSQLite3Driver &driver = *FDatabase->SQLite3Driver();
    const QByteArray schema = (schemaName.isEmpty() ? QStringLiteral("main") : schemaName).toUtf8();
    const QByteArray table = tableName.toUtf8();
    const QByteArray column = columnName.toUtf8();
    sqlite3_blob *blob = nullptr;
    const int rc = driver.sqlite3_blob_open(FDatabase->Handle(), schema.constData(), table.constData(),
                                            column.constData(), rowID, 0, &blob);
    if (rc == SQLITE_OK) {
        FBlob = blob;
        return true;
    }
    if (blob)
        driver.sqlite3_blob_close(blob);
    // The engine refuses values of the other classes with this message; they are small anyway.
    const char *message = driver.sqlite3_errmsg(FDatabase->Handle());
    if (rc == SQLITE_ERROR && message && QByteArray(message).startsWith("cannot open value of type"))
        return false;
    FDatabase->CheckResult(rc, QString());
    return false;
}

qint64 TSQLiteBlobReader::Size() const
{
    return FBlob ? FDatabase->SQLite3Driver()->sqlite3_blob_bytes(FBlob) : 0;
}

std::optional<QByteArray> TSQLiteBlobReader::ReadAll(const TFullDataProgress &progress)
{
    TSQLite3Driver &driver = *FDatabase->SQLite3Driver();
    const int size = FBlob ? driver.sqlite3_blob_bytes(FBlob) : 0;
    QByteArray bytes(size, Qt::Uninitialized);
    for (int offset = 0; offset < size;) {
        const int piece = std::min(PieceSize, size - offset);
        const int rc = driver.sqlite3_blob_read(FBlob, bytes.data() + offset, piece, offset);
        if (rc != SQLITE_OK)
            FDatabase->CheckResult(rc, QString());
        offset += piece;
        bool continueReading = true;
        if (progress)
            progress(offset, size, continueReading);
        if (!continueReading)
            return std::nullopt;
    }
    return bytes;
}

void TSQLiteBlobReader::Close()
{
    if (FBlob)
        FDatabase->SQLite3Driver()->sqlite3_blob_close(FBlob);
    FBlob = nullptr;
}

} // namespace Tallowin
