// Opening a table as a TDLTable and reading its first window, once for a 10,000-row table and
// once for a 10,000,000-row table of the same shape in the same file. The open must not depend
// on the table's size (the row count runs in the background). Prints both times and last the
// speed ratio time(10,000 rows) / time(10,000,000 rows).
#include "BenchDatabase.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Tallowin;

namespace {

constexpr int Rounds = 25;

QString TableSQL(const QString &name, qint64 rows)
{
    return QStringLiteral("create table %1(id integer primary key, name text, amount real, note text);"
                          "with recursive r(n) as (select 1 union all select n + 1 from r where n < %2) "
                          "insert into %1 select n, 'name ' || n, n * 0.5, printf('%08d', n) from r;")
        .arg(name)
        .arg(rows);
}

/// Median milliseconds of opening the table and reading every row of its first window.
double MedianOpenMs(TDLSQLiteDatabase &db, const QString &table, qint64 &checksum)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        auto dataSet = std::make_unique<TDLTable>();
        dataSet->SetDatabase(&db);
        dataSet->SetTableName(table);
        QElapsedTimer timer;
        timer.start();
        dataSet->Open();
        TField *id = dataSet->FieldByName(QStringLiteral("id"));
        // Every row of the first window, without stepping past its last row into the next one.
        for (int i = 0; i < 512 && !dataSet->Eof(); ++i) {
            checksum += id->AsLargeInt();
            if (i < 511)
                dataSet->Next();
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        dataSet->Close();
        // Let a finished count's delivery run between rounds.
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir folder;
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(folder.filePath(QStringLiteral("bench.db")));
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), {});
    std::printf("creating tables...\n");
    std::fflush(stdout);
    db.Execute(TableSQL(QStringLiteral("small"), 10000));
    db.Execute(TableSQL(QStringLiteral("large"), 10000000));

    qint64 checksum = 0;
    // One warm-up round each, so that both read from the page cache.
    MedianOpenMs(db, QStringLiteral("small"), checksum);
    MedianOpenMs(db, QStringLiteral("large"), checksum);
    const double small = MedianOpenMs(db, QStringLiteral("small"), checksum);
    const double large = MedianOpenMs(db, QStringLiteral("large"), checksum);
    std::printf("checksum: %lld\n", static_cast<long long>(checksum));
    std::printf("open and first window, 10,000 rows: %.3f ms\n", small);
    std::printf("open and first window, 10,000,000 rows: %.3f ms\n", large);
    std::printf("speed ratio: %.3f\n", large > 0 ? small / large : 0.0);
    return 0;
}
