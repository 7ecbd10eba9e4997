// Converts a million-row table with an index and a trigger to STRICT through the wizard's
// conversion step (script, execution, closing settings) on a fresh copy of the file, and in the
// same run has the sqlite3 shell run the same script on another fresh copy; sqldiff must find the
// two results equal in rows and schema.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "StrictBenchData.h"
#include "schema/StrictConversion.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/views/TStrictWizardViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

// Standard error is appended to the output, so a message from sqldiff counts as a difference in
// main as well.
QByteArray SQLDiff(const QStringList &args)
{
    QProcess diff;
    diff.start(QStringLiteral("sqldiff"), args);
    diff.waitForFinished(-1);
    return diff.readAllStandardOutput() + diff.readAllStandardError();
}

// QFile::copy refuses to overwrite, so the copy left by the round before must go first. In the
// first round there is nothing to remove, so the result of remove is ignored.
bool Fresh(const QString &base, const QString &copy)
{
    QFile::remove(copy);
    return QFile::copy(base, copy);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    if (!Bench::LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.db"));
    const QString scriptFile = dir.filePath(QStringLiteral("script.sql"));
    Bench::BuildStrictBenchDatabase(driver, base, true);

    // The faster of two rounds counts for each side, while a failed check in either round leaves
    // sound false to the end.
    double best = 1e300;
    double bestReference = 1e300;
    bool sound = true;
    for (int round = 0; round < 2; ++round) {
        if (!Fresh(base, ours) || !Fresh(base, theirs))
            return 1;
        // Declared outside the block below because the shell runs the same text after our
        // connection is gone.
        QString script;
        {
            // Destruction runs backwards through this block: the wizard goes before the model it
            // was given, and the model before its database. All are gone before sqldiff reads the
            // file.
            TDLSQLiteDatabase db(nullptr, &driver);
            db.SetFileName(ours);
            db.SetConnected(true);
            TDLSQLiteMetadata model;
            model.SetDatabase(&db);
            model.DatabaseAfterConnect(&db);
            TStrictWizardViewModel wizard;
            wizard.SetMetadata(&model);
            wizard.SetTables({QStringLiteral("t")});
            wizard.FillScope();
            // This step is taken before the clock starts, so the measured time leaves out the
            // examination.
            wizard.PageChanged(TStrictWizardViewModel::TPage::Examination);
            QStringList sql;
            // Taken before the conversion, while the plan still describes the table as it is.
            // SetTables named one table, so the first plan is the one for t.
            GetStrictConversionScript(model, *wizard.Plans().front(), sql);
            // No separator is put in, so the entries must bring their own.
            script = sql.join(QString());
            QElapsedTimer timer;
            timer.start();
            wizard.PageChanged(TStrictWizardViewModel::TPage::Converting);
            best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
            // A failure does not stop the round: the checks below still run and report, and the
            // exit code becomes 1.
            if (!wizard.Converted()) {
                std::fprintf(stderr, "our conversion failed: %s\n",
                             qPrintable(wizard.Log(TStrictWizardViewModel::TLog::Finish).join(u'\n')));
                sound = false;
            }
            const QString strict = db.GetStringValue(QStringLiteral("select strict from pragma_table_list where "
                                                                    "name = 't'"));
            const QString check = db.GetStringValue(QStringLiteral("pragma integrity_check"));
            if (strict != QLatin1String("1") || check != QLatin1String("ok")) {
                std::fprintf(stderr, "ours: strict %s, integrity %s\n", qPrintable(strict), qPrintable(check));
                sound = false;
            }
        }
        QFile out(scriptFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        out.write(script.toUtf8());
        // Closing flushes the buffer, so the shell process finds the whole script.
        out.close();
        bestReference = std::min(
            bestReference, Bench::RunSQLiteShell({theirs, QStringLiteral(".read '%1'").arg(scriptFile)}).Milliseconds);
        const QByteArray rows = SQLDiff({ours, theirs});
        // Plain sqldiff compares the rows and --schema only the schemas, so both runs are needed.
        const QByteArray schema = SQLDiff({QStringLiteral("--schema"), ours, theirs});
        if (!rows.isEmpty() || !schema.isEmpty()) {
            std::fprintf(stderr, "sqldiff: %s\nsqldiff --schema: %s\n", rows.left(400).constData(),
                         schema.left(400).constData());
            sound = false;
        }
    }
    std::printf("load average: %s\n", Bench::LoadAverage().constData());
    std::printf("sqldiff and sqldiff --schema empty, strict 1, integrity ok: %s\n", sound ? "yes" : "NO");
    std::printf("wizard conversion step: %.0f ms\n", best);
    std::printf("sqlite3 .read script: %.0f ms\n", bestReference);
    std::printf("speed ratio: %.2f\n", bestReference / best);
    return sound ? 0 : 1;
}
