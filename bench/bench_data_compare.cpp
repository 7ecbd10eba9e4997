// Builds two file databases with one table t (id INTEGER PRIMARY KEY, a text, a real, an integer
// and a longer text column) of 1,000,000 rows each, the right with 1,200 differences scattered
// over the keys (800 changed rows, 200 only on the left, 200 only on the right), and times
// TDataComparer::Compare with every differing row listed (limit 1000) against sqldiff, which
// also lists every difference with its values. It also prints the peak resident memory of the
// comparison, the time of SyncScript, and the time of the comparison's own six statements for t
// run by the sqlite3 shell of the same library, as a measure of what the program adds to them.
// The script applied to a copy of the right file must leave sqldiff nothing to print.

#include "compare/TDataComparer.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/ProcessMemory.h"
#include "support/TTestSQLite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

constexpr int RowCount = 1000000;
constexpr int Changed = 800;
constexpr int OneSided = 200;

bool Exec(const QString &fileName, const QString &sql)
{
    TTestSQLiteConnection connection(fileName);
    const QString error = connection.Exec(sql);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(fileName), qPrintable(error));
    return error.isEmpty();
}

/// The ids of one kind of difference, spread over the whole key range (1 to RowCount + OneSided).
QString Ids(int count, int first, int step)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(first + i * step));
    return ids.join(u',');
}

QString RowValues()
{
    return QStringLiteral("'name ' || id, id * 0.25, id % 1000, substr('The quick brown fox jumps over the lazy dog "
                          "and keeps running far away', 1, 30 + id % 40) || ' ' || id");
}

bool BuildFiles(const QString &left, const QString &right)
{
    // Three disjoint sets (their ids differ modulo 5).
    const QString leftOnly = Ids(OneSided, 1001, 5000);
    const QString rightOnly = Ids(OneSided, 2002, 5000);
    const QString changed = Ids(Changed, 500, 1250);
    const QString build =
        QStringLiteral("pragma journal_mode = off; pragma synchronous = off; begin;"
                       "create table t(id integer primary key, a text, r real, n integer, long text);"
                       "insert into t with recursive s(id) as (select 1 union all select id + 1 from s where id < %1) "
                       "select id, %2 from s; commit;")
            .arg(RowCount + OneSided)
            .arg(RowValues());
    if (!Exec(left, build))
        return false;
    QFile::remove(right);
    if (!QFile::copy(left, right))
        return false;
    return Exec(left, QStringLiteral("delete from t where id in (%1); vacuum;").arg(rightOnly)) &&
           Exec(right, QStringLiteral("begin; delete from t where id in (%1);"
                                      "update t set a = a || ' changed', n = n + 1 where id in (%2); commit; vacuum;")
                           .arg(leftOnly, changed));
}

/// The comparison's six statements for t (three counts, three listings), as it writes them.
QString SixStatements()
{
    const QStringList columns{"id", "a", "r", "n", "long"};
    const QString left = QStringLiteral("[main].[t]");
    const QString right = QStringLiteral("[cmp_other].[t]");
    QStringList differs;
    QStringList lefts;
    QStringList rights;
    QStringList descriptors;
    QStringList shown;
    for (const QString &c : columns) {
        differs.append(QStringLiteral("l.%1 is not r.%1").arg(c));
        lefts.append(QStringLiteral("l.") + c);
        rights.append(QStringLiteral("r.") + c);
        descriptors.append(QStringLiteral("case when l.%1 is r.%1 then null else typeof(l.%1) || '/' || "
                                          "coalesce(length(l.%1), -1) || '/' || typeof(r.%1) || '/' || "
                                          "coalesce(length(r.%1), -1) end")
                               .arg(c));
        shown.append(QStringLiteral("case when typeof(%1) = 'blob' then null else %1 end, typeof(%1) || '/' || "
                                    "coalesce(length(%1), -1)")
                         .arg(c));
    }
    const auto oneSidedCount = [](const QString &a, const QString &b) {
        return QStringLiteral("select count(*) from (select id from %1 except select id from %2);\n").arg(a, b);
    };
    const auto oneSidedList = [&shown](const QString &a, const QString &b) {
        return QStringLiteral("select %1, quote(id) from %2 as p where not exists (select 1 from %3 as a where a.id "
                              "is p.id) limit 1000;\n")
            .arg(shown.join(", "), a, b);
    };
    return oneSidedCount(left, right) + oneSidedCount(right, left) +
           QStringLiteral("select count(*) from %1 as l join %2 as r on l.id is r.id where %3;\n")
               .arg(left, right, differs.join(" or ")) +
           oneSidedList(left, right) + oneSidedList(right, left) +
           QStringLiteral("select l.id, %1, %2, %3, quote(l.id) from %4 as l join %5 as r on l.id is r.id where %6 "
                          "limit 1000;\n")
               .arg(lefts.join(", "), rights.join(", "), descriptors.join(", "), left, right, differs.join(" or "));
}

/// The sum of the shell's "Run Time: real" figures in milliseconds, -1 when the shell failed.
double ShellMilliseconds(const QString &left, const QString &right)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), left});
    if (!shell.waitForStarted())
        return -1;
    QString script = QStringLiteral("attach '%1' as cmp_other;\n.timer on\n").arg(right);
    script += SixStatements();
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        return -1;
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    double seconds = 0;
    int statements = 0;
    for (auto it = runTime.globalMatch(output); it.hasNext();) {
        seconds += it.next().captured(1).toDouble();
        ++statements;
    }
    return statements == 6 ? seconds * 1000 : -1;
}

/// The process's user and system processor time so far, in milliseconds.
std::pair<double, double> ProcessorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

/// Milliseconds of "sqldiff [options] left right" with its output sent to the null device; -1 on failure.
double SQLDiffMilliseconds(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    if (output == nullptr)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("sqldiff"), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TSQLite3DriverList::Instance().SQLite3Driver()->sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"))) {
        std::fprintf(stderr, "cannot load libsqlite3.so.0\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString left = folder.filePath(QStringLiteral("left.db"));
    const QString right = folder.filePath(QStringLiteral("right.db"));
    if (!BuildFiles(left, right))
        return 1;

    // Ours: every table, every differing row listed with its values, on a connection of its own.
    TDataComparer comparer(left, right, {}, {});
    comparer.SetMaxListedPerTable(1000);
    const qint64 startResident = StatusKilobytes("VmRSS");
    ResetPeakMemory();
    const auto [userBefore, systemBefore] = ProcessorMilliseconds();
    QElapsedTimer timer;
    timer.start();
    comparer.Compare();
    const double ours = double(timer.nsecsElapsed()) / 1e6;
    const auto [userAfter, systemAfter] = ProcessorMilliseconds();
    const qint64 peakAboveStart = StatusKilobytes("VmHWM") - startResident;
    const TTableComparison &table = *comparer.Tables().front();
    std::printf("compare: %d only left, %d only right, %d changed, %zu listed in %.0f ms\n", table.OnlyInLeft,
                table.OnlyInRight, table.Different, table.Differences.size(), ours);
    if (table.OnlyInLeft != OneSided || table.OnlyInRight != OneSided || table.Different != Changed ||
        table.Differences.size() != std::size_t(Changed + 2 * OneSided) || table.Unreadable) {
        std::fprintf(stderr, "unexpected comparison result: %s\n", qPrintable(table.SkipReason));
        return 1;
    }
    // On a loaded machine the wall time wanders; the processor time shows the engine's share
    // (user) and the page reads through the kernel (system).
    std::printf("compare processor time: user %.0f ms, system %.0f ms\n", userAfter - userBefore,
                systemAfter - systemBefore);
    std::printf("peak resident memory above the start: %.1f MB (goal below 64 MB)\n", double(peakAboveStart) / 1024);

    timer.start();
    const QString script = comparer.SyncScript();
    std::printf("sync script: %lld lines in %.0f ms\n", static_cast<long long>(script.count(u'\n')),
                double(timer.nsecsElapsed()) / 1e6);

    const double shell = ShellMilliseconds(left, right);
    if (shell < 0) {
        std::fprintf(stderr, "the sqlite3 shell failed\n");
        return 1;
    }
    std::printf("the six statements in the sqlite3 shell: %.0f ms, ratio to ours %.2f (goal >= 0.9)\n", shell,
                shell / ours);

    const double reference = SQLDiffMilliseconds({left, right});
    if (reference < 0) {
        std::fprintf(stderr, "sqldiff failed\n");
        return 1;
    }
    std::printf("sqldiff: %.0f ms\n", reference);
    // What the six statements themselves allow, whatever the program around them does.
    std::printf("sqldiff / the six statements in the shell: %.2f\n", reference / shell);

    // Oracle: the script brings a copy of the right file to the left's rows.
    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    if (!QFile::copy(right, copy) || !Exec(copy, script))
        return 1;
    QByteArray remaining;
    if (SQLDiffMilliseconds({QStringLiteral("--primarykey"), left, copy}, &remaining) < 0 || !remaining.isEmpty()) {
        std::fprintf(stderr, "the script left differences:\n%s\n", remaining.left(2000).constData());
        return 1;
    }
    std::printf("oracle: sqldiff finds no difference after the script\n");
    std::printf("speed ratio: %.2f\n", reference / ours);
    return 0;
}
