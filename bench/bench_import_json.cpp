// Imports a JSON file of 1,000,000 records (one array; id, name with quotes, backslashes and \u
// escapes, amount, qty, flag, and a note left out of every fifth record) into a new table of a
// fresh file database the way the file import wizard does: LoadFromFile, the columns inferred,
// CreateFields on a table dataset for the new table, one transaction, the close, field reset and
// reopen of the dataset, Import with progress (pending events every 500 records), commit. In the
// same run Debian's Python (json.load, the columns in first-appearance order, executemany in one
// transaction) imports the file into another fresh database. Checks both tables hold the same
// rows (count, sum of id, total of amount), prints both times, where ours goes, our peak resident
// memory above the start and Python's, and last the speed ratio (Python time / our time). An
// argument sets another record count.
#include "BenchDatabase.h"
#include "PythonImportReference.h"
#include "datasets/TDLTable.h"
#include "support/ProcessMemory.h"
#include "transfer/TJsonImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

int RecordCount = 1000000;

bool WriteFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = "[\n";
    for (int n = 1; n <= RecordCount; ++n) {
        block += "{\"id\":" + QByteArray::number(n) + ",\"name\":\"name \\\"" + QByteArray::number(n % 1000) +
                 "\\\" a\\\\b \\u00e9\\u20ac " + QByteArray::number(n) +
                 "\",\"amount\":" + QByteArray::number(n * 0.37 + 0.01, 'g', 17) +
                 ",\"qty\":" + QByteArray::number(n % 1000) + ",\"flag\":" + (n % 2 == 0 ? "true" : "false");
        if (n % 5 != 0)
            block += ",\"note\":\"note " + QByteArray::number(n % 97) + "\"";
        block += n == RecordCount ? "}\n" : "},\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    block += "]\n";
    file.write(block);
    return true;
}

const char *PythonImport = R"(import json, resource, sqlite3, sys
with open(sys.argv[1], encoding='utf-8') as f:
    rows = json.load(f)
columns = []
seen = set()
for row in rows:
    for key in row:
        if key not in seen:
            seen.add(key)
            columns.append(key)
con = sqlite3.connect(sys.argv[2])
con.execute('create table t(%s)' % ', '.join('"%s"' % c for c in columns))
with con:
    con.executemany('insert into t values(%s)' % ', '.join('?' * len(columns)),
                    ([row.get(c) for c in columns] for row in rows))
con.close()
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        RecordCount = std::max(1, QByteArray(argv[1]).toInt());
    Bench::TBenchDatabase ours;
    Bench::TBenchDatabase pythonTarget;
    if (!ours.Open() || !pythonTarget.Open())
        return 1;
    const QString jsonFile = ours.Folder.filePath(QStringLiteral("data.json"));
    std::printf("writing a %d-record JSON file...\n", RecordCount);
    std::fflush(stdout);
    if (!WriteFile(jsonFile))
        return 1;
    const QString pythonDb = Bench::HandOverDatabaseFile(pythonTarget);
    const std::optional<Bench::TPythonRun> python = Bench::RunPython(PythonImport, {jsonFile, pythonDb});
    if (!python)
        return 1;
    const double pythonSeconds = python->Seconds;
    const double pythonPeakMB = python->PeakMB;

    Test::ResetPeakMemory();
    QElapsedTimer timer;
    const qint64 startKB = Test::StatusKilobytes("VmRSS");
    timer.start();
    QElapsedTimer phase;
    phase.start();
    double loadSeconds = 0;
    double createSeconds = 0;
    double importSeconds = 0;
    double commitSeconds = 0;
    qint64 progressCalls = 0;
    {
        TJsonImporter importer;
        importer.LoadFromFile(jsonFile);
        loadSeconds = Bench::Seconds(phase);
        phase.restart();
        importer.SetOnProgress([&progressCalls](TQeltDataImporter *, qint32 row, qint32 total, bool &) {
            if (row % 500 == 0 || row == total) {
                ++progressCalls;
                QCoreApplication::processEvents();
            }
        });
        TDLSQLiteDatabase &db = *ours.Database;
        db.DisableChangeNotifications();
        db.BeginTransaction();
        TDLTable table;
        table.SetDatabase(&db);
        table.SetTableName(QStringLiteral("t"));
        table.SetKeysetPaging(true);
        importer.CreateFields(table);
        table.Close();
        table.ClearFields();
        table.Open();
        createSeconds = Bench::Seconds(phase);
        phase.restart();
        importer.Import(table);
        table.Close();
        importSeconds = Bench::Seconds(phase);
        phase.restart();
        db.Commit();
        db.EnableChangeNotifications();
        commitSeconds = Bench::Seconds(phase);
        if (!importer.Errors().isEmpty()) {
            std::fprintf(stderr, "import errors, the first: %s\n", qPrintable(importer.Errors().front()));
            return 1;
        }
    }
    const double ourSeconds = Bench::Seconds(timer);
    const qint64 peakKB = Test::StatusKilobytes("VmHWM");

    pythonTarget.Database->SetConnected(true);
    const QString check = QStringLiteral("select count(*) || ' ' || sum(id) || ' ' || printf('%.17g', total(amount)) "
                                         "from t");
    const QString ourCheck = ours.Database->GetStringValue(check);
    const QString pythonCheck = pythonTarget.Database->GetStringValue(check);
    std::printf("rows, sum of id, total of amount: ours %s, Python %s; progress calls %lld\n", qPrintable(ourCheck),
                qPrintable(pythonCheck), static_cast<long long>(progressCalls));
    if (ourCheck != pythonCheck || !ourCheck.startsWith(QString::number(RecordCount) + u' ')) {
        std::fprintf(stderr, "the two tables differ\n");
        return 1;
    }
    std::printf("Python (json.load, executemany): %.3f s, peak resident memory %.1f MB\n", pythonSeconds, pythonPeakMB);
    std::printf("TJsonImporter: %.3f s (load and analyse %.3f s, create %.3f s, import %.3f s, commit %.3f s)\n",
                ourSeconds, loadSeconds, createSeconds, importSeconds, commitSeconds);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKB - startKB) / 1024.0);
    std::printf("speed ratio: %.3f\n", ourSeconds > 0 ? pythonSeconds / ourSeconds : 0.0);
    return 0;
}
