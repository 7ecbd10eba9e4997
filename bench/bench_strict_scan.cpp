// Examines a million-row table of eight columns for a STRICT conversion, and in the same run has
// the sqlite3 shell run the census statement the examination ran; both must give the same 73
// numbers. The shell's plain typeof census (five sums per column) is printed for scale.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "StrictBenchData.h"
#include "schema/StrictConversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

// Puts the row count first, then nine counts per column in the order of the braces: 1 + 8 * 9 = 73
// for eight columns. The list is compared position by position with the shell's row, so this order
// must match the select list of GetTableCensusSQL.
QStringList PlanNumbers(const TStrictTablePlan &plan)
{
    QStringList numbers{QString::number(plan.Rows())};
    for (const auto &column : plan.Columns()) {
        const TStrictColumnCounts &c = column->Counts();
        for (qint64 value : {c.Nulls, c.Integers, c.BigIntegers, c.Reals, c.WholeReals, c.Texts, c.NumericTexts,
                             c.IntegralTexts, c.Blobs})
            numbers << QString::number(value);
    }
    return numbers;
}

// In SQLite a comparison yields 1 or 0, so each sum counts the rows of one type. Eight columns
// make 1 + 8 * 5 = 41 results. The names go in unquoted and must therefore be plain identifiers.
QString TypeofCensusSQL(const TStrictTablePlan &plan)
{
    QString sql = QStringLiteral("select count(*)");
    for (const auto &column : plan.Columns())
        for (const char *type : {"null", "integer", "real", "text", "blob"})
            sql += QStringLiteral(", sum(typeof(%1) = '%2')").arg(column->ColumnName(), QLatin1String(type));
    return sql + QStringLiteral(" from t");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strict.db"));
    QElapsedTimer build;
    build.start();
    Bench::BuildStrictBenchDatabase(driver, file, false);
    std::printf("data: %d rows of 8 columns, built in %.1f s\n", Bench::StrictBenchRows, double(build.elapsed()) / 1e3);

    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(file);
    db.SetConnected(true);
    double best = 1e300;
    double bestReference = 1e300;
    double bestTypeof = 1e300;
    bool same = true;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Kept for the whole round because both shell statements below are built from this plan.
        const std::unique_ptr<TStrictTablePlan> plan =
            ExamineTableForStrict(db, QStringLiteral("main"), QStringLiteral("t"));
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        const QStringList ours = PlanNumbers(*plan);

        // The option -readonly keeps the shell from changing the file while db has it open.
        const Bench::TShellRun reference =
            Bench::RunSQLiteShell({QStringLiteral("-readonly"), file, GetTableCensusSQL(*plan)});
        bestReference = std::min(bestReference, reference.Milliseconds);
        // The shell's default output puts | between the columns of a row. Trimming takes off the
        // line end, which would otherwise stick to the last number and make it differ.
        const QStringList theirs = QString::fromUtf8(reference.Output.trimmed()).split(u'|');
        // The length is checked apart from equality, since two lists of another length could still
        // agree.
        if (ours.size() != 73 || theirs != ours) {
            same = false;
            std::fprintf(stderr, "the numbers differ:\n ours   %s\n theirs %s\n", qPrintable(ours.join(u' ')),
                         qPrintable(theirs.join(u' ')));
        }
        // Only the time is used; this output is not compared with anything.
        bestTypeof =
            std::min(bestTypeof,
                     Bench::RunSQLiteShell({QStringLiteral("-readonly"), file, TypeofCensusSQL(*plan)}).Milliseconds);
    }
    std::printf("load average: %s\n", Bench::LoadAverage().constData());
    std::printf("same 73 numbers: %s\n", same ? "yes" : "NO");
    std::printf("ExamineTableForStrict: %.0f ms\n", best);
    std::printf("sqlite3 census statement: %.0f ms\n", bestReference);
    std::printf("sqlite3 typeof census (no goal): %.0f ms\n", bestTypeof);
    // Above 1 the examination is the faster: 900 ms for the shell's census against 600 ms prints
    // 1.50. The typeof census does not enter into it.
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return same ? 0 : 1;
}
