// A connection for reading a damaged database: the file opened as it is, with none of the checks
// and settings an ordinary connection applies when it opens, so that a file cut short or with a
// broken schema can still be read as far as the engine gets.
#pragma once

#include "sqlite/TStatementGuards.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace Tallowin {

class TSQLite3Driver;

/// One raw engine connection to an existing file, owned by the repair or recover run that opened
/// it and used on that run's thread. Opening never creates a file (a missing file is an error),
/// applies the key of "main" when one is given and switches "writable_schema" on (errors
/// ignored) before anything is read, so that a schema the engine would refuse still reads. Every
/// failure raises ESQLiteException with the engine's message.
class TSalvageConnection
{
public:
    TSalvageConnection(TSQLite3Driver &driver, const QString &fileName, const QByteArray &encryptionKey);
    ~TSalvageConnection();
    TSalvageConnection(const TSalvageConnection &) = delete;
    TSalvageConnection &operator=(const TSalvageConnection &) = delete;

    TSQLite3Driver &Driver() const { return FDriver; }
    sqlite3 *Handle() const { return FHandle; }
    const QString &FileName() const { return FFileName; }

    /// The compiled first statement of sql.
    TStatementGuard Prepare(const QString &sql) const;
    /// The first column of the first row as text; empty for no row or NULL.
    QString StringValue(const QString &sql) const;
    /// The first column of every row as text.
    QStringList StringValues(const QString &sql) const;
    /// The first column of the first row as an integer; 0 for no row.
    qint64 IntegerValue(const QString &sql) const;
    /// Runs every statement of sql through the engine's exec call.
    void Execute(const QString &sql) const;
    /// Raises the engine's error for a failing result code (SQLITE_ROW and SQLITE_DONE pass).
    void Check(int resultCode) const;
    /// The engine's message for a failing result code.
    QString ErrorMessage(int resultCode) const;

private:
    TSQLite3Driver &FDriver;
    QString FFileName;
    sqlite3 *FHandle = nullptr;
};

} // namespace Tallowin
