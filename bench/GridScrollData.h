// The database side of bench_grid_scroll, apart from the widgets: the connection's headers and the
// grid's event properties do not meet in one file.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace Tallowin {
class TDLSQLiteDatabase;
}

namespace GridScrollBench {

/// The benchmark's table t(id integer primary key, a, b, c) of rowCount rows in fileName.
class TBenchDatabase
{
public:
    TBenchDatabase(const QString &fileName, long long rowCount);
    ~TBenchDatabase();
    /// A connection of its own, open.
    Tallowin::TDLSQLiteDatabase *Connection();
    bool Loaded() const;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

/// Reads the rows around every depth once (untimed), so that both runs find the same pages in
/// the operating system's cache instead of the first one paying for reading them from disk.
void WarmUp(TBenchDatabase &db, const std::vector<long long> &depths);

/// One jump of the model run: the rows it showed and the pager windows the dataset loaded for it.
struct TJump
{
    long long Top = 0;
    int Rows = 0;
    std::vector<long long> Offsets;
};

/// The same reads on a keyset pager over "select * from t" (its count prepared first, not timed):
/// each jump's windows and its rows' columns as text. Returns the seconds of the reads and the
/// first id of each jump.
double ReferenceRun(TBenchDatabase &db, const std::vector<TJump> &jumps, std::vector<QString> &firstIds);

} // namespace GridScrollBench
