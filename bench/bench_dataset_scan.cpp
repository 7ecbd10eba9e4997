// Reads every row and every field of a 1,000,000-row table through a TDLSQLDataSet (First, then
// Next to the end, each field in its native type) and, in the same run, through a plain
// prepare / step / column loop over the same statement. Prints both times, the peak resident
// memory above the start of the dataset's scan and, last, the speed ratio (reference / ours).
// An optional first argument gives another row count (for profiling runs).
#include "BenchDatabase.h"
#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

using namespace Tallowin;

namespace {

constexpr int DefaultRowCount = 1000000;

const char TableSQL[] =
    "create table t(id integer primary key, a text, r real, i integer, d date);"
    "with recursive s(n) as (select 1 union all select n + 1 from s where n < %1) "
    "insert into t select n, 'name ' || n, n * 0.25, n % 1000, date('2000-01-01', '+' || (n % 9000) || ' days') "
    "from s;";

// The Julian day of 1899-12-30, day 0 of the dataset's date-times.
constexpr qint64 DayZero = 2415019;

const QString SelectSQL = QStringLiteral("select id, a, r, i, d from t");

// The resident set of the process in kilobytes.
qint64 ResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Q_NEVER_INLINE double ScanDataSet(TDLSQLiteDatabase &db, qint64 &checksum, qint64 &peakKB)
{
    TDLSQLDataSet dataSet;
    dataSet.SetDatabase(&db);
    dataSet.SetSQLStr(SelectSQL);
    const qint64 startKB = ResidentKB();
    QElapsedTimer timer;
    timer.start();
    dataSet.Open();
    TField *id = dataSet.Field(0);
    TField *a = dataSet.Field(1);
    TField *r = dataSet.Field(2);
    TField *i = dataSet.Field(3);
    TField *d = dataSet.Field(4);
    const bool dateField = d->DataType() == TFieldType::ftDate || d->DataType() == TFieldType::ftDateTime;
    qint64 rows = 0;
    peakKB = 0;
    dataSet.First();
    while (!dataSet.Eof()) {
        checksum += id->AsLargeInt() + a->AsString().size() + qint64(r->AsFloat()) + i->AsLargeInt() +
                    (dateField ? qint64(d->AsDateTime()) : d->AsString().size());
        if (++rows % 50000 == 0)
            peakKB = std::max(peakKB, ResidentKB() - startKB);
        dataSet.Next();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    peakKB = std::max(peakKB, ResidentKB() - startKB);
    checksum += rows;
    return seconds;
}

QString ColumnText(TSQLite3Driver &d, sqlite3_stmt *stmt, int column)
{
    const void *text = d.sqlite3_column_text16(stmt, column);
    const int bytes = d.sqlite3_column_bytes16(stmt, column);
    return QString(static_cast<const QChar *>(text), bytes / 2);
}

Q_NEVER_INLINE double ScanReference(TDLSQLiteDatabase &db, TSQLite3Driver &d, qint64 &checksum)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = SelectSQL.toUtf8();
    if (d.sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return 0;
    qint64 rows = 0;
    while (d.sqlite3_step(stmt) == SQLITE_ROW) {
        // The date as the dataset reads it: days since 1899-12-30.
        const QDate date = QDate::fromString(ColumnText(d, stmt, 4), Qt::ISODate);
        checksum += d.sqlite3_column_int64(stmt, 0) + ColumnText(d, stmt, 1).size() +
                    qint64(d.sqlite3_column_double(stmt, 2)) + d.sqlite3_column_int64(stmt, 3) +
                    (date.toJulianDay() - DayZero);
        ++rows;
    }
    d.sqlite3_finalize(stmt);
    checksum += rows;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench::TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    TDLSQLiteDatabase &db = *bench.Database;
    TSQLite3Driver &driver = bench.Driver;
    const int rowCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultRowCount;
    db.Execute(QString::fromLatin1(TableSQL).arg(rowCount));

    qint64 oursChecksum = 0;
    qint64 referenceChecksum = 0;
    qint64 peakKB = 0;
    // A warm-up read, so that both scans read from the page cache.
    ScanReference(db, driver, referenceChecksum);
    referenceChecksum = 0;
    const double ours = ScanDataSet(db, oursChecksum, peakKB);
    const double reference = ScanReference(db, driver, referenceChecksum);
    std::printf("rows: %d, checksums: %lld (dataset) %lld (reference)\n", rowCount,
                static_cast<long long>(oursChecksum), static_cast<long long>(referenceChecksum));
    std::printf("scan: dataset %.3f s, reference %.3f s\n", ours, reference);
    std::printf("peak resident memory above start: %.1f MB\n", peakKB / 1024.0);
    std::printf("speed ratio: %.4f\n", ours > 0 ? reference / ours : 0.0);
    return 0;
}
