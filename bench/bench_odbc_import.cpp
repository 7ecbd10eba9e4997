// Imports a 100,000-row SQLite table read through the SQLite ODBC driver into a fresh SQLite file
// with TADOToSQLiteDb and, in the same run, with a plain loop: SQLExecDirectW, SQLFetch and
// SQLGetData for each column, one prepared INSERT through our driver bound per row, in one
// transaction. Both copies must hold the source's rows.

#include "BenchDatabase.h"
#include "TransferBenchData.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TRepeatedStatement.h"
#include "transfer/TADOConnection.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOMetadata.h"
#include "transfer/TADOToSQLiteDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sql.h>
#include <sqlext.h>

using namespace Tallowin;

namespace {

// The one count used both to build the source table and to check the copies, so the two cannot
// drift apart.
constexpr int Rows = 100000;

// The driver is named by its library path rather than by a registered name, so this needs the
// x86_64 Linux layout with the library at that path. The file is appended as it stands, so its
// path must not hold a semicolon, which would end the Database value.
QString OdbcConnectionString(const QString &file)
{
    return QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=") + file;
}

// Both kinds of run get their target file here, so page size and encoding are the same on each
// side. The caller owns the result, which keeps a pointer to the driver and so must go before it.
std::unique_ptr<TDLSQLiteDatabase> CreateDestination(TSQLite3Driver &driver, const QString &path)
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &driver);
    db->SetFileName(path);
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    return db;
}

double RunOurs(TSQLite3Driver &driver, const QString &source, const QString &path)
{
    // Declared first so that it is destroyed last: metadata and service below hold plain pointers
    // into it.
    auto dest = CreateDestination(driver, path);
    TADODatabase database;
    database.Connection()->SetConnectionString(OdbcConnectionString(source));
    database.SetConnected(true);
    TADOMetadata metadata;
    metadata.SetDatabase(&database);
    metadata.SetTypeMappings(&dest->TypeMappings());
    metadata.Refresh();
    TADOToSQLiteDb service;
    service.SetSourceMetadata(&metadata);
    service.SetDestDatabase(dest.get());
    service.InitGlobalOptions();
    service.Options()->SetIncludeConstraints(true);
    service.InitDetailOptions();
    // Connecting, reading the metadata and setting the options stay outside the timing;
    // RunReference likewise connects before its timer starts.
    QElapsedTimer timer;
    timer.start();
    service.Execute();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One column of the current row by SQLGetData, in pieces for long values.
QVariant ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type)
{
    // Receives the value's length or SQL_NULL_DATA. For a NULL the buffer is not filled, so the
    // indicator decides and an invalid QVariant is returned.
    SQLLEN indicator = 0;
    switch (type) {
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_SMALLINT: {
        // The driver widens each integer type to 64 bits, so one buffer serves all three and
        // ParamType sees only LongLong.
        SQLBIGINT value = 0;
        SQLGetData(statement, column, SQL_C_SBIGINT, &value, sizeof value, &indicator);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qint64(value));
    }
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_REAL: {
        double value = 0;
        SQLGetData(statement, column, SQL_C_DOUBLE, &value, sizeof value, &indicator);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(value);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        QByteArray bytes;
        char piece[4096];
        for (;;) {
            // Repeated calls on one column continue where the last stopped, and the indicator
            // gives the bytes left before the call. A blob of 10,000 bytes reports 10000, 5904 and
            // 1808, and yields 4096, 4096 and 1808 bytes.
            const SQLRETURN rc = SQLGetData(statement, column, SQL_C_BINARY, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (indicator == SQL_NULL_DATA)
                return {};
            const SQLLEN got =
                indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof piece) ? SQLLEN(sizeof piece) : indicator;
            bytes.append(piece, got);
            // A cut-off piece returns SQL_SUCCESS_WITH_INFO, so plain SQL_SUCCESS marks the last
            // one.
            if (rc == SQL_SUCCESS)
                break;
        }
        return bytes;
    }
    // Types not listed above are also read as text, converted by the driver.
    default: {
        QString text;
        char16_t piece[2048];
        for (;;) {
            const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (indicator == SQL_NULL_DATA)
                return {};
            // Each text piece ends in a two-byte terminator that must not be copied, leaving 4094
            // bytes or 2047 UTF-16 units. A text of 3,000 units arrives as 2047 and then 953.
            const SQLLEN room = SQLLEN(sizeof piece) - 2;
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
            // Lengths are in bytes, hence the halving. A surrogate pair split between two pieces
            // is whole again once both are appended.
            text.append(QStringView(piece, got / 2));
            if (rc == SQL_SUCCESS)
                break;
        }
        return text;
    }
    }
}

// Chooses by the value, not the column: a NULL from ReadColumn matches no case and is declared
// ftWideString even in a numeric column.
TFieldType ParamType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
        return TFieldType::ftFloat;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftWideString;
    }
}

double RunReference(TSQLite3Driver &driver, const QString &source, const QString &path)
{
    auto dest = CreateDestination(driver, path);
    // The six columns must match the source's order, since the insert binds by position. The index
    // exists before the first row, so its upkeep is part of the measured time.
    dest->Execute(QStringLiteral("create table t(id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty INTEGER, "
                                 "note TEXT, data BLOB); create index t_name on t(name)"));
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    // The ODBC version has to be set before a connection handle is allocated from the environment.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    const QString connectionString = OdbcConnectionString(source);
    SQLDriverConnectW(connection, nullptr, reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(connectionString.utf16())),
                      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);

    QElapsedTimer timer;
    timer.start();
    const QString sql = QStringLiteral("select * from t");
    SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(sql.utf16())), SQL_NTS);
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement, &count);
    std::vector<SQLSMALLINT> types(static_cast<size_t>(count));
    // Types are fetched once, before the rows, for ReadColumn to choose its branch. ODBC numbers
    // columns from 1, the vector from 0.
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLDescribeColW(statement, i, nullptr, 0, nullptr, &types[i - 1], &size, &digits, &nullable);
    }
    TRepeatedStatement insert(*dest);
    const QString insertSQL = QStringLiteral("insert into t values(?, ?, ?, ?, ?, ?)");
    dest->BeginTransaction();
    while (SQLFetch(statement) == SQL_SUCCESS) {
        TParams params;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            const QVariant value = ReadColumn(statement, i, types[i - 1]);
            // Parameters have no names, so the order of creation ties each to its question mark.
            TParam &param = params.CreateParam(ParamType(value), QString());
            param.SetValue(value);
        }
        insert.Execute(insertSQL, &params);
    }
    dest->Commit();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Handles are released from child to parent, and the connection must be closed before its
    // handle can be freed.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return ms;
}

// Gives an empty string where the file cannot be opened.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).trimmed() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    Bench::BuildTransferSource(driver, source, Rows);
    // Warm-up of the file system, the driver and the library, then the measured runs, in both
    // orders.
    RunReference(driver, source, dir.filePath(QStringLiteral("warm.db")));
    // Each run writes to a file name of its own, so none starts on a filled database.
    const double reference1 = RunReference(driver, source, dir.filePath(QStringLiteral("reference1.db")));
    const double ours1 = RunOurs(driver, source, dir.filePath(QStringLiteral("ours1.db")));
    const double ours2 = RunOurs(driver, source, dir.filePath(QStringLiteral("ours2.db")));
    const double reference2 = RunReference(driver, source, dir.filePath(QStringLiteral("reference2.db")));
    const bool same = Bench::SameTransferTable(driver, source, dir.filePath(QStringLiteral("ours1.db")), Rows) &&
                      Bench::SameTransferTable(driver, source, dir.filePath(QStringLiteral("reference1.db")), Rows);
    // The lower time counts, as it is the one less disturbed by other work on the machine.
    const double reference = std::min(reference1, reference2);
    const double ours = std::min(ours1, ours2);
    std::printf("rows: %d, copies equal: %s\n", Rows, same ? "yes" : "NO");
    std::printf("load average: %s\n", qPrintable(LoadAverage()));
    std::printf("plain ODBC loop: %.1f ms (%.1f, %.1f)\n", reference, reference1, reference2);
    std::printf("TADOToSQLiteDb: %.1f ms (%.1f, %.1f)\n", ours, ours1, ours2);
    // Above 1 means TADOToSQLiteDb was faster: 900 ms against 600 ms prints 1.500.
    std::printf("speed ratio: %.3f\n", reference / ours);
    // Differing copies fail the run only after the times are printed.
    return same ? 0 : 1;
}
