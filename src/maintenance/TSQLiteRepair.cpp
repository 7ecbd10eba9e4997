// The copy of one table's rows runs as a state machine over one open read statement:
//
//   1. The reader is a statement over the base query + " limit <offset>, -1", opened at the
//      offset of the first row not yet dealt with; a batch is the next <size> rows read from it.
//   2. offset counts every row dealt with, copied or given up; it is always the position (from 0)
//      of the next row to read.
//   3. A good batch leaves the reader open, so the next batch goes on where it ended. Any error
//      (a row the engine cannot read, a row the destination refuses) closes it; the next batch
//      opens it anew at the same offset, smaller by 4 (4096, 1024, ... 1).
//   4. At size 1 the row at the offset is given up; a scan probe decides whether the table goes
//      on past it (a row), ends there (no row) or cannot be passed by offset at all (an error:
//      the table ends and counts as not copied).
//
//      size 4096 --error--> 1024 --error--> ... 1 --error--> give up the row, probe
//        ^                                                              |
//        +---- x4 from the fifth good batch in a row <---- good batch <-+ (row found)
//
// Reading by offset on one statement costs one pass over the table; a statement opened anew at
// every batch would pass over all the earlier rows again each time.
#include "maintenance/TSQLiteRepair.h"

#include "foundation/TUpdateScope.h"
#include "maintenance/RebuildSupport.h"
#include "maintenance/TSalvageConnection.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSchemaDDLFacts.h"
#include "sqlite/TStatementGuards.h"

#include <QFileInfo>

#include <vector>

#include <sqlite3.h>

namespace Tallowin {

namespace {

constexpr int LargestBatch = 4096;
constexpr int GoodBatchesBeforeGrowth = 5;
constexpr qint64 ProgressStep = 1000;

// The storage of a zero-length blob: a null pointer would bind NULL instead.
const char EmptyBlob[1] = {0};

QString ColumnText(const TSQLite3Driver &driver, sqlite3_stmt *statement, int column)
{
    const auto *text = driver.sqlite3_column_text(statement, column);
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(text));
}

} // namespace

/// One row of the source's sqlite_master.
struct TSQLiteRepair::TMasterRow
{
    QString Type;
    QString Name;
    QString TableName;
    QString SQL;
};

namespace {

/// The columns of one table's copy: what the base query returns and which of them an insert takes.
struct TCopyColumns
{
    /// Result columns of the base query that are inserted, by their index in the query.
    std::vector<int> Sources;
    /// Their names, quoted.
    QStringList Names;
};

/// The source's row id name of a rowid table: the first of "rowid", "_rowid_", "oid" that no
/// column takes; empty for WITHOUT ROWID and when all three are columns.
QString RowIDName(const QStringList &columns, const QString &createSQL)
{
    if (TSchemaDDLFacts::Analyze(createSQL).WithoutRowID)
        return {};
    for (const char *alias : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(alias), Qt::CaseInsensitive))
            return QLatin1String(alias);
    }
    return {};
}

} // namespace

TSQLiteRepair::~TSQLiteRepair() = default;

void TSQLiteRepair::Log(const QString &text)
{
    SendLogLine(Callback, text, FAborted);
}

void TSQLiteRepair::AddProgress(qint64 rows)
{
    if (rows <= 0)
        return;
    FProgressPosition += rows;
    if (OnProgress)
        OnProgress(FProgressPosition);
}

bool TSQLiteRepair::IsShadowName(const QString &name) const
{
    for (const QString &prefix : FShadowPrefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void TSQLiteRepair::SQLiteRepair(TSQLite3Driver &driver, const QString &sourceFileName, const QString &destFileName,
                                 const QByteArray &encryptionKey, bool inPlace)
{
    FAborted = false;
    FSkippedRecords = 0;
    FFailedObjects = 0;
    FProgressPosition = 0;
    FSQLite3Driver = &driver;

    if (!inPlace) {
        Rebuild(sourceFileName, destFileName, encryptionKey);
        WriteSummary();
        return;
    }

    const TRebuiltFiles files = TRebuiltFiles::Beside(sourceFileName, QStringLiteral(".repaired"));
    Rebuild(sourceFileName, files.Temporary, encryptionKey);
    if (FAborted) {
        Log(QStringLiteral("Repair aborted!"));
        Log(QStringLiteral("The repaired database has been saved to ") + files.Temporary);
        return;
    }
    // While anything is missing from the rebuilt file, the original stays beside it.
    const bool keepBackup = FSkippedRecords > 0 || FFailedObjects > 0;
    if (CloseAndSwap(
            files, QStringLiteral("repaired"), keepBackup, [this](const QString &text) { Log(text); },
            [this] {
                if (BeforeRepair)
                    BeforeRepair(this);
            },
            [this] {
                if (AfterRepair)
                    AfterRepair(this);
            }))
        WriteSummary();
}

void TSQLiteRepair::WriteSummary()
{
    if (FAborted)
        Log(QStringLiteral("Repair aborted!"));
    else if (FSkippedRecords > 0 || FFailedObjects > 0)
        Log(QStringLiteral("Repair finished with problems: %1 record(s) skipped, %2 object(s) not copied.")
                .arg(FSkippedRecords)
                .arg(FFailedObjects));
    else
        Log(QStringLiteral("Repair successful!"));
}

void TSQLiteRepair::Rebuild(const QString &sourceFileName, const QString &destFileName, const QByteArray &encryptionKey)
{
    TSalvageConnection source(*FSQLite3Driver, sourceFileName, encryptionKey);
    const QString encoding = source.StringValue(QStringLiteral("pragma encoding"));
    const int pageSize = static_cast<int>(source.IntegerValue(QStringLiteral("pragma page_size")));
    const int autoVacuum = static_cast<int>(source.IntegerValue(QStringLiteral("pragma auto_vacuum")));

    Log(QStringLiteral("Creating database ") + destFileName);
    TDLSQLiteDatabase dest(nullptr, FSQLite3Driver);
    dest.SetFileName(destFileName);
    dest.CreateDatabase(autoVacuum, pageSize, encoding, encryptionKey);
    // The connections go with this scope; what closing them says changes nothing any more.
    TClosingScope close([&dest] {
        try {
            dest.SetConnected(false);
        } catch (...) {
        }
    });

    Log(QStringLiteral("Opening transaction"));
    dest.Execute(QStringLiteral("PRAGMA foreign_keys=OFF;"));
    dest.Execute(QStringLiteral("BEGIN TRANSACTION"));
    TClosingScope commit([this, &dest] {
        Log(QStringLiteral("Closing transaction"));
        dest.Execute(QStringLiteral("COMMIT TRANSACTION"));
    });
    Copy(source, dest);
}

void TSQLiteRepair::Copy(TSalvageConnection &source, TDLSQLiteDatabase &dest)
{
    const TSQLite3Driver &d = *FSQLite3Driver;
    FVirtualTables.clear();
    FShadowPrefixes.clear();
    FExistingObjects.clear();

    std::vector<TMasterRow> master;
    {
        const TStatementGuard statement = source.Prepare(QStringLiteral("select * from sqlite_master"));
        int typeColumn = -1, nameColumn = -1, tableColumn = -1, sqlColumn = -1;
        for (int column = 0; column < d.sqlite3_column_count(statement.Get()); ++column) {
            const QString name = QString::fromUtf8(d.sqlite3_column_name(statement.Get(), column));
            if (name.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0)
                typeColumn = column;
            else if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                nameColumn = column;
            else if (name.compare(QLatin1String("tbl_name"), Qt::CaseInsensitive) == 0)
                tableColumn = column;
            else if (name.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
                sqlColumn = column;
        }
        int rc = SQLITE_ROW;
        while ((rc = d.sqlite3_step(statement.Get())) == SQLITE_ROW)
            master.push_back({ColumnText(d, statement.Get(), typeColumn), ColumnText(d, statement.Get(), nameColumn),
                              ColumnText(d, statement.Get(), tableColumn), ColumnText(d, statement.Get(), sqlColumn)});
        source.Check(rc);
    }

    for (const TMasterRow &row : master) {
        if (row.Type.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0 &&
            StartsWithText(WithoutLeadingBlanks(row.SQL), QLatin1String("CREATE VIRTUAL TABLE"))) {
            FVirtualTables.append(row.Name);
            FShadowPrefixes.append(row.Name + u'_');
        }
    }
    if (!FVirtualTables.isEmpty())
        Log(QStringLiteral("Virtual tables: ") + FVirtualTables.join(QStringLiteral(", ")));

    try {
        dest.GetValues(QStringLiteral("select name from sqlite_master"), FExistingObjects);
    } catch (const ECustomException &) {
        FExistingObjects.clear();
    }

    if (OnTotal)
        CountRecords(source);

    QStringList copiedTables;
    for (const TMasterRow &row : master) {
        if (StartsWithText(row.TableName, QLatin1String("sqlite_")) || IsShadowName(row.Name))
            continue;
        try {
            if (!row.SQL.isEmpty()) {
                if (FExistingObjects.contains(row.Name, Qt::CaseInsensitive))
                    Log(QStringLiteral("%1 is already in the new database and is left as it is").arg(row.Name));
                else
                    dest.Execute(row.SQL);
            }
            if (row.Type == QLatin1String("table")) {
                copiedTables.append(row.TableName);
                CopyRows(source, dest, row.TableName, row.SQL);
            }
        } catch (const std::exception &error) {
            ++FFailedObjects;
            Log(QStringLiteral("Could not copy %1: %2").arg(row.Name, PlainErrorMessage(error)));
        }
    }
    CarryOverSequences(source, dest, copiedTables);
    CarryOverHeaderValues(source, dest);
}

void TSQLiteRepair::CountRecords(TSalvageConnection &source)
{
    const std::optional<QStringList> tables =
        UserTableNames(source, [this](const QString &name) { return !IsShadowName(name); });
    if (!tables)
        return;
    const std::optional<qint64> total = CountTableRows(
        source, *tables, QStringLiteral("Counting records"), [this](const QString &text) { Log(text); },
        [this] { return FAborted; });
    if (total)
        OnTotal(*total);
}

void TSQLiteRepair::CopyRows(TSalvageConnection &source, TDLSQLiteDatabase &dest, const QString &tableName,
                             const QString &createSQL)
{
    Log(QStringLiteral("Copying table ") + tableName);
    if (FAborted)
        return;
    const TSQLite3Driver &d = *FSQLite3Driver;
    const bool isVirtual = FVirtualTables.contains(tableName, Qt::CaseInsensitive);
    const QString quotedTable = QuoteIdentifier(tableName);

    // The table's columns: for the row id rule, and the generated ones, which take no value.
    // Libraries before table_xinfo (SQLCipher's) answer it with no rows; table_info then lists them.
    QStringList columns;
    QStringList generated;
    for (const char *pragma : {"table_xinfo", "table_info"}) {
        const TStatementGuard info =
            source.Prepare(QStringLiteral("pragma %1(%2)").arg(QLatin1String(pragma), quotedTable));
        const bool extended = d.sqlite3_column_count(info.Get()) > 6;
        int rc = SQLITE_ROW;
        while ((rc = d.sqlite3_step(info.Get())) == SQLITE_ROW) {
            const QString name = ColumnText(d, info.Get(), 1);
            const int hidden = extended ? d.sqlite3_column_int(info.Get(), 6) : 0;
            if (hidden == 2 || hidden == 3)
                generated.append(name);
            if (hidden != 1)
                columns.append(name);
        }
        source.Check(rc);
        if (!columns.isEmpty())
            break;
    }
    const QString rowID = FPreserveRowID && !isVirtual ? RowIDName(columns, createSQL) : QString();
    const QString baseQuery =
        (rowID.isEmpty() ? QStringLiteral("select * from ") : QStringLiteral("select %1 as %1, * from ").arg(rowID)) +
        quotedTable;

    // The base query's fields, and the insert that takes them.
    TCopyColumns copy;
    {
        const TStatementGuard fields = source.Prepare(baseQuery);
        QStringList names;
        for (int column = 0; column < d.sqlite3_column_count(fields.Get()); ++column)
            names.append(QString::fromUtf8(d.sqlite3_column_name(fields.Get(), column)));
        const QString leftOut = rowID.isEmpty() && !names.contains(QLatin1String("rowid"), Qt::CaseInsensitive)
                                    ? QStringLiteral("rowid")
                                    : QString();
        const int firstColumn = rowID.isEmpty() ? 0 : 1;
        for (int column = 0; column < names.size(); ++column) {
            const QString &name = names.at(column);
            if (name.compare(leftOut, Qt::CaseInsensitive) == 0 && !leftOut.isEmpty())
                continue;
            if (column >= firstColumn && generated.contains(name, Qt::CaseInsensitive))
                continue;
            copy.Sources.push_back(column);
            copy.Names.append(QuoteIdentifier(name));
        }
    }
    QStringList placeholders;
    for (qsizetype i = 0; i < copy.Names.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    const QString insertSQL =
        QStringLiteral("insert into %1(%2) values(%3)")
            .arg(quotedTable, copy.Names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    TStatementGuard insert(d);
    dest.CheckResult(d.sqlite3_prepare_v2(dest.Handle(), insertSQL.toUtf8().constData(), -1, insert.Receive(), nullptr),
                     insertSQL);

    Log(QStringLiteral(" "));
    qint64 offset = 0;
    qint64 copied = 0;
    qint64 skipped = 0;
    qint64 reported = 0;
    int batchSize = LargestBatch;
    int goodBatches = 0;
    QString unpassable;
    TStatementGuard reader(d);

    // Copies the reader's current row; the destination's message when it refuses the row.
    const auto copyRow = [&]() -> QString {
        sqlite3_stmt *from = reader.Get();
        sqlite3_stmt *to = insert.Get();
        for (int param = 0; param < static_cast<int>(copy.Sources.size()); ++param) {
            const int column = copy.Sources[param];
            switch (d.sqlite3_column_type(from, column)) {
            case SQLITE_INTEGER:
                d.sqlite3_bind_int64(to, param + 1, d.sqlite3_column_int64(from, column));
                break;
            case SQLITE_FLOAT:
                d.sqlite3_bind_double(to, param + 1, d.sqlite3_column_double(from, column));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(d.sqlite3_column_text(from, column));
                const int bytes = d.sqlite3_column_bytes(from, column);
                d.sqlite3_bind_text(to, param + 1, text != nullptr ? text : "", bytes, SQLITE_STATIC);
                break;
            }
            case SQLITE_BLOB: {
                const void *blob = d.sqlite3_column_blob(from, column);
                const int bytes = d.sqlite3_column_bytes(from, column);
                d.sqlite3_bind_blob(to, param + 1, bytes > 0 && blob != nullptr ? blob : EmptyBlob, bytes,
                                    SQLITE_STATIC);
                break;
            }
            default:
                d.sqlite3_bind_null(to, param + 1);
                break;
            }
        }
        const int rc = d.sqlite3_step(to);
        const QString message = rc == SQLITE_DONE ? QString() : d.sqlite3drv_get_error_msg(dest.Handle(), rc);
        d.sqlite3_reset(to);
        return message;
    };

    bool stopped = false;
    while (!stopped) {
        if (OnBatchRead)
            OnBatchRead(offset, batchSize);
        QString error;
        bool tableEnded = false;
        if (!reader) {
            const QString sql =
                baseQuery + QStringLiteral(" limit ") + QString::number(offset) + QStringLiteral(", -1");
            const int rc =
                d.sqlite3_prepare_v2(source.Handle(), sql.toUtf8().constData(), -1, reader.Receive(), nullptr);
            if (rc != SQLITE_OK || !reader) {
                error = source.ErrorMessage(rc);
                reader.Reset();
            }
        }
        for (int row = 0; error.isEmpty() && row < batchSize; ++row) {
            const int rc = d.sqlite3_step(reader.Get());
            if (rc == SQLITE_DONE) {
                tableEnded = true;
                break;
            }
            if (rc != SQLITE_ROW) {
                error = source.ErrorMessage(rc);
                break;
            }
            error = copyRow();
            if (!error.isEmpty())
                break;
            ++offset;
            ++copied;
            if (copied % ProgressStep == 0) {
                Log(QStringLiteral("\bCopied %1 records.").arg(copied));
                AddProgress(copied - reported);
                reported = copied;
                if (FAborted) {
                    stopped = true;
                    break;
                }
            }
        }
        if (stopped || tableEnded)
            break;
        if (error.isEmpty()) {
            ++goodBatches;
            if (goodBatches >= GoodBatchesBeforeGrowth && batchSize < LargestBatch)
                batchSize *= 4;
            stopped = FAborted;
            continue;
        }

        // The reader stands past the failed row or broke down; the next batch reads the row again.
        reader.Reset();
        goodBatches = 0;
        if (batchSize >= 4) {
            batchSize /= 4;
            continue;
        }
        ++skipped;
        ++offset;
        Log(QStringLiteral("Skipped record %1: %2").arg(offset).arg(error));
        Log(QStringLiteral(" "));

        // Can a scan get past the given-up row without reading any row's values?
        const QString probeSQL = QStringLiteral("select 1 from ") + quotedTable +
                                 (isVirtual ? QString() : QStringLiteral(" not indexed")) +
                                 QStringLiteral(" limit 1 offset ") + QString::number(offset);
        TStatementGuard probe(d);
        int rc = d.sqlite3_prepare_v2(source.Handle(), probeSQL.toUtf8().constData(), -1, probe.Receive(), nullptr);
        if (rc == SQLITE_OK && probe)
            rc = d.sqlite3_step(probe.Get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            unpassable = source.ErrorMessage(rc);
            break;
        }
        stopped = FAborted;
    }

    reader.Reset();
    AddProgress(copied - reported);
    FSkippedRecords += skipped;
    Log(QStringLiteral("Records copied: %1, skipped: %2").arg(copied).arg(skipped));
    if (!unpassable.isEmpty())
        throw ESQLiteException(unpassable);
}

void TSQLiteRepair::CarryOverSequences(TSalvageConnection &source, TDLSQLiteDatabase &dest, const QStringList &tables)
{
    // The walk passes over sqlite_sequence with every "sqlite_" row; without its counters a
    // rebuilt AUTOINCREMENT table would hand out again the row ids of rows deleted before.
    const TSQLite3Driver &d = *FSQLite3Driver;
    try {
        const TStatementGuard statement = source.Prepare(QStringLiteral("select name, seq from sqlite_sequence"));
        while (d.sqlite3_step(statement.Get()) == SQLITE_ROW) {
            const QString name = ColumnText(d, statement.Get(), 0);
            const qint64 sequence = d.sqlite3_column_int64(statement.Get(), 1);
            if (!tables.contains(name, Qt::CaseInsensitive))
                continue;
            try {
                dest.Execute(QStringLiteral("insert into sqlite_sequence(name, seq) select ?1, ?2 where not exists "
                                            "(select 1 from sqlite_sequence where name = ?1)"),
                             QVariantList{name, sequence});
                dest.Execute(QStringLiteral("update sqlite_sequence set seq = ?2 where name = ?1 and seq < ?2"),
                             QVariantList{name, sequence});
            } catch (const ECustomException &) {
                // The counter stays as the copy left it.
            }
        }
    } catch (const ECustomException &) {
        // No sequence table, or one that cannot be read: the copied rows set the counters.
    }
}

void TSQLiteRepair::CarryOverHeaderValues(TSalvageConnection &source, TDLSQLiteDatabase &dest)
{
    // Programs read user_version as their schema version; both live in the file's header, which
    // the copy does not carry.
    for (const QString &pragma : {QStringLiteral("user_version"), QStringLiteral("application_id")}) {
        try {
            const qint64 value = source.IntegerValue(QStringLiteral("pragma ") + pragma);
            if (value != 0)
                dest.Execute(QStringLiteral("pragma %1 = %2").arg(pragma).arg(value));
        } catch (const ECustomException &) {
        }
    }
}

} // namespace Tallowin
