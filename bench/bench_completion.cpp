// Sends 1,000 completion requests through TCompletionProposal into a 2,000-line script over a
// file database of 500 tables × 20 columns (an index and a trigger per table, a view per ten
// tables, one attached schema), opened in a schema model whose name lists answer, at fixed
// pseudo-random caret places of four kinds; the split cache is emptied before each request, as
// after a keystroke. The reference, in the same run, tokenizes the whole script 1,000 times.

#include "CompletionBenchData.h"
#include "schema/CompletionNames.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sql/SplitSQLScript.h"
#include "sql/TTokenizer.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "tabs/TCompletionProposal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tallowin;

namespace {

// The same count goes to the schema builder and to the script generator, so both are sized for the
// same set of tables.
constexpr int TableCount = 500;
constexpr int ScriptLines = 2000;
// Used for the number of carets picked and for the reference rounds, so the final ratio compares
// one request with one tokenization of the script.
constexpr int Requests = 1000;

// The name events the main view model installs, over the model.
void Wire(TCompletionProposal &proposal, TDLSQLiteMetadata &model, QObject &owner)
{
    // The reader is captured by value because the handler outlives this call; the model is
    // captured by reference to the caller's object, which remains valid after Wire returns.
    const auto list = [&](void (*read)(TDLSQLiteMetadata &, QStringList &)) {
        // The reader's address, written as a number, gives each name list its own key, since
        // different functions have different addresses.
        return TStringsEvent(&owner, QByteArray::number(quintptr(read)),
                             [&model, read](QObject *, QStringList &values) { read(model, values); });
    };
    const auto objects = [&](TCompletionObjectKind kind) {
        return TStringsEvent(&owner, QByteArray::number(int(kind)), [&model, kind](QObject *, QStringList &values) {
            CompletionObjectNames(model, kind, values);
        });
    };
    proposal.SetOnGetDatabases(list(&CompletionDatabaseNames));
    proposal.SetOnGetSavepoints(list(&CompletionSavepointNames));
    proposal.SetOnGetCollations(list(&CompletionCollationNames));
    proposal.SetOnGetFunctions(list(&CompletionFunctionNames));
    proposal.SetOnGetPragmas(list(&CompletionPragmaNames));
    proposal.SetOnGetTableNames(objects(TCompletionObjectKind::Table));
    proposal.SetOnGetViewNames(objects(TCompletionObjectKind::View));
    proposal.SetOnGetIndexNames(objects(TCompletionObjectKind::Index));
    proposal.SetOnGetTriggerNames(objects(TCompletionObjectKind::Trigger));
    // Unlike the other lists, field names depend on the table named by the caller, so this handler
    // passes that name on to the model.
    proposal.SetOnGetFieldNames(
        TGetFieldNamesEvent(&owner, "fields", [&model](QObject *, const QString &table, QStringList &names) {
            CompletionFieldNames(model, table, names);
        }));
}

// Takes the first space-separated figure, the one-minute average: "0.52 0.58 0.59 1/300 4242"
// gives 0.52. Yields 0 when the file cannot be opened.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TSQLite3Driver driver;
    driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
    // Locals are destroyed in reverse order, so the database goes before the folder holding its
    // files, and the driver it points to goes last.
    QTemporaryDir folder;
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(folder.filePath(QStringLiteral("schema.db")));
    db.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    // One transaction around the whole script spares SQLite a commit for each statement.
    db.Execute(QStringLiteral("begin;") + Bench::CompletionSchemaScript(TableCount) + QStringLiteral("commit;"));
    db.Execute(QStringLiteral("attach database '%1' as aux").arg(folder.filePath(QStringLiteral("aux.db"))));
    db.Execute(QStringLiteral("create table aux.archive(id integer primary key, c1, c2);"
                              "create view aux.v_archive as select * from aux.archive;"));
    TDLSQLiteMetadata model;
    model.SetDatabase(&db);
    // Runs after the last schema change, so that the attached tables and views are there to be
    // read.
    model.Refresh();

    std::vector<Bench::TCaret> places;
    // Fills places as it builds the script, so it has to run before the carets are picked from
    // them.
    const QStringList script = Bench::CompletionScript(ScriptLines, TableCount, places);
    const std::vector<Bench::TCaret> carets = Bench::PickCarets(places, Requests);

    QObject owner;
    TCompletionProposal proposal;
    Wire(proposal, model, owner);

    qint64 total = 0;
    qint64 slowest = 0;
    qint64 items = 0;
    int empty = 0;
    // Indexed by the caret's Place, in the order the printed labels use: alias, FROM, INSERT
    // column list, WHERE. A fifth kind would need longer arrays here and new labels below.
    int emptyByPlace[4] = {0, 0, 0, 0};
    double slowestByPlace[4] = {0, 0, 0, 0};
    const Bench::TCaret *slowestCaret = nullptr;
    for (const Bench::TCaret &caret : carets) {
        // Clearing the cache and building the request happen before the timer starts, so neither
        // counts towards the measured time.
        ClearSplitCache();
        TCompletionRequest request;
        request.Lines = script;
        request.CaretLine = caret.Line;
        request.CaretColumn = caret.Column;
        QList<TCompletionItem> list;
        QElapsedTimer timer;
        timer.start();
        proposal.CompletionProposalExecute(request, list);
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        // Times stay in nanoseconds here and become milliseconds when printed. The pointer kept
        // for the rerun stays valid because carets is const and lives to the end of main.
        if (elapsed > slowest) {
            slowest = elapsed;
            slowestCaret = &caret;
        }
        slowestByPlace[int(caret.Place)] = std::max(slowestByPlace[int(caret.Place)], elapsed / 1e6);
        items += list.size();
        empty += list.isEmpty() ? 1 : 0;
        emptyByPlace[int(caret.Place)] += list.isEmpty() ? 1 : 0;
    }

    // The slowest request again, five times: what it costs when nothing else takes the core.
    double slowestAgain = 0;
    // Null only if no request measured above zero; the rerun figure then stays 0.
    if (slowestCaret) {
        for (int i = 0; i < 5; ++i) {
            ClearSplitCache();
            TCompletionRequest request;
            request.Lines = script;
            request.CaretLine = slowestCaret->Line;
            request.CaretColumn = slowestCaret->Column;
            QList<TCompletionItem> list;
            QElapsedTimer again;
            again.start();
            proposal.CompletionProposalExecute(request, list);
            const double ms = again.nsecsElapsed() / 1e6;
            // The first round sets the value, because a minimum taken against the initial 0 would
            // stay 0. Rounds of 3.1, 2.8 and 3.0 ms leave 2.8.
            slowestAgain = i == 0 ? ms : std::min(slowestAgain, ms);
        }
    }

    // Joined before the timer starts, so the reference pays only for tokenizing.
    const QString text = script.join(QLatin1Char('\n'));
    QElapsedTimer timer;
    timer.start();
    qint64 tokens = 0;
    for (int i = 0; i < Requests; ++i) {
        // A new tokenizer each round, so its construction and destruction are part of the
        // reference time.
        TTokenizer tokenizer;
        tokenizer.SetText(text);
        const int count = tokenizer.TokenCount();
        for (int k = 0; k < count; ++k)
            tokens += tokenizer.Tokens(k)->FSize > 0 ? 1 : 0;
    }
    const qint64 reference = timer.nsecsElapsed();

    std::printf("script: %lld lines, %lld characters; %d tables\n", qlonglong(script.size()), qlonglong(text.size()),
                TableCount);
    std::printf("requests: %d, items on average: %.0f, empty lists: %d\n", Requests, double(items) / Requests, empty);
    std::printf("empty lists after an alias, after FROM, in an INSERT column list, in a WHERE expression: %d, %d, "
                "%d, %d\n",
                emptyByPlace[0], emptyByPlace[1], emptyByPlace[2], emptyByPlace[3]);
    std::printf("load average: %.2f\n", LoadAverage());
    std::printf("ours total: %.1f ms\n", double(total) / 1e6);
    std::printf("ours slowest request: %.2f ms (the same request again, fastest of five: %.2f ms)\n",
                double(slowest) / 1e6, slowestAgain);
    std::printf("slowest after an alias, after FROM, in an INSERT column list, in a WHERE expression: %.2f, %.2f, "
                "%.2f, %.2f ms\n",
                slowestByPlace[0], slowestByPlace[1], slowestByPlace[2], slowestByPlace[3]);
    std::printf("reference (tokenize the script %d times, %lld tokens): %.1f ms\n", Requests, qlonglong(tokens),
                double(reference) / 1e6);
    // Both totals are in nanoseconds, so the units cancel. A reference of 4000 ms against 2000 ms
    // of requests prints 2.00; above 1 means a request costs less than tokenizing the script.
    std::printf("speed ratio: %.2f\n", double(reference) / double(total));
    return 0;
}
