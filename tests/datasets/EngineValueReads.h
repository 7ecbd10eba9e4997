// What the engine itself answers for a value, in the forms the record store keeps, for tests
// that compare records with the engine's own answers.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "values/ByteForms.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace Tallowin::Test {

/// What the engine itself answers for the one value of sql: its storage class and its byte form
/// as the record keeps it (8 little-endian bytes, the double's bytes, UTF-16 text, the blob).
struct TEngineValue
{
    int StorageClass = 0;
    QByteArray Bytes;
};

inline TEngineValue ReadThroughEngine(TDLSQLiteDatabase &db, const QString &sql)
{
    TSQLite3Driver &d = *db.SQLite3Driver();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (d.sqlite3_prepare_v2(db.Handle(), text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    TEngineValue value;
    if (d.sqlite3_step(stmt) == SQLITE_ROW) {
        value.StorageClass = d.sqlite3_column_type(stmt, 0);
        switch (value.StorageClass) {
        case SQLITE_INTEGER:
            value.Bytes = Int64ToBytes(d.sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            value.Bytes = DoubleToBytes(d.sqlite3_column_double(stmt, 0));
            break;
        case SQLITE_TEXT: {
            const void *utf16 = d.sqlite3_column_text16(stmt, 0);
            value.Bytes = QByteArray(static_cast<const char *>(utf16), d.sqlite3_column_bytes16(stmt, 0));
            break;
        }
        case SQLITE_BLOB:
            value.Bytes =
                QByteArray(static_cast<const char *>(d.sqlite3_column_blob(stmt, 0)), d.sqlite3_column_bytes(stmt, 0));
            break;
        default:
            break;
        }
    }
    d.sqlite3_finalize(stmt);
    return value;
}

} // namespace Tallowin::Test
