// Splits a generated 50 MB script into statements with SplitSQLScript and, in the same run, with
// a reference built on sqlite3_complete (SQLite loaded at run time), once for a script without
// triggers (the character splitter) and once for one with triggers (the token splitter).

#include "sql/SplitSQLScript.h"
#include "support/TTestSQLite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Tallowin;
using Tallowin::Test::TTestSQLiteLibrary;

namespace {

// Counted in UTF-16 characters, so the string takes about twice as many bytes in memory.
constexpr qsizetype TargetSize = 50 * 1000 * 1000;

// Appends whole groups of statements until the target is reached, so the text ends on a complete
// statement and overshoots by less than one group. A group holds 22 statements (one CREATE TABLE,
// 20 INSERTs, one UPDATE), or 23 with its trigger. It is shorter than the 4096 spare characters
// reserved, so the last group needs no reallocation.
QString GenerateScript(bool withTriggers)
{
    QString script;
    script.reserve(TargetSize + 4096);
    int n = 0;
    while (script.size() < TargetSize) {
        ++n;
        // Semicolons sit inside a comment, quoted and bracketed names and a string, where none of
        // them ends a statement.
        script += QStringLiteral("-- table %1; with a comment\n"
                                 "CREATE TABLE IF NOT EXISTS \"order;%1\" ([id] INTEGER PRIMARY KEY, "
                                 "\"name \"\"x\"\"\" TEXT DEFAULT 'a;b', [v;w] REAL /* v; w */);\n")
                      .arg(n);
        // The first arg fills %1 and the second %2, so k = 7 gives VALUES (7, 'it''s row 7; ok',
        // 7.5e1).
        for (int k = 0; k < 20; ++k)
            script +=
                QStringLiteral("INSERT INTO \"order;%1\" VALUES (%2, 'it''s row %2; ok', %2.5e1);\n").arg(n).arg(k);
        script += QStringLiteral("/* block\n comment; */ UPDATE [order;%1] SET [v;w] = CASE WHEN id > 3 THEN 1 "
                                 "ELSE 2 END WHERE id = 1;\n")
                      .arg(n);
        // The trigger is one statement despite the semicolons in its body. Its CASE has an END of
        // its own, which must not be taken for the trigger's.
        if (withTriggers)
            script += QStringLiteral("CREATE TRIGGER \"tr;%1\" AFTER INSERT ON \"order;%1\" BEGIN\n"
                                     "  UPDATE \"order;%1\" SET [v;w] = CASE WHEN new.id > 1 THEN 'x;y' END "
                                     "WHERE id = new.id;\n"
                                     "  DELETE FROM \"order;%1\" WHERE id < 0; -- body; comment\n"
                                     "END;\n")
                          .arg(n);
    }
    return script;
}

// The seconds are the fastest round's, the counts the last round's.
struct TTiming
{
    double OursSeconds = 0;
    double ReferenceSeconds = 0;
    qsizetype OursCount = 0;
    qsizetype ReferenceCount = 0;
};

// Both splitters take turns within each round, so a passing load on the machine tends to hit both,
// and the fastest of three rounds is kept. The 1e300 start values lose to the first measurement.
TTiming Measure(const QString &script, const TTestSQLiteLibrary &sqlite)
{
    TTiming timing;
    timing.OursSeconds = 1e300;
    timing.ReferenceSeconds = 1e300;
    for (int round = 0; round < 3; ++round) {
        ClearSplitCache(); // every round splits for real
        QElapsedTimer timer;
        timer.start();
        const QStringList ours = SplitSQLScript(script);
        timing.OursSeconds = std::min(timing.OursSeconds, double(timer.nsecsElapsed()) / 1e9);
        timing.OursCount = ours.size();

        timer.restart();
        const QStringList reference = sqlite.SplitByComplete(script);
        timing.ReferenceSeconds = std::min(timing.ReferenceSeconds, double(timer.nsecsElapsed()) / 1e9);
        timing.ReferenceCount = reference.size();
    }
    ClearSplitCache();
    return timing;
}

void Report(const char *name, qsizetype chars, const TTiming &timing)
{
    const double megaChars = double(chars) / 1e6;
    std::printf("%s: %.1f M characters, %lld statements (reference %lld)\n", name, megaChars,
                static_cast<long long>(timing.OursCount), static_cast<long long>(timing.ReferenceCount));
    // For example, 50 M characters in 0.25 s print as 200.0 M chars/s.
    std::printf("  SplitSQLScript:            %8.1f M chars/s (%.3f s)\n", megaChars / timing.OursSeconds,
                timing.OursSeconds);
    std::printf("  sqlite3_complete splitter: %8.1f M chars/s (%.3f s)\n", megaChars / timing.ReferenceSeconds,
                timing.ReferenceSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TTestSQLiteLibrary &sqlite = TTestSQLiteLibrary::Instance();
    if (!sqlite.IsLoaded()) {
        std::fprintf(stderr, "SQLite could not be loaded: %s\n", qPrintable(sqlite.LoadError()));
        return 1;
    }
    std::printf("SQLite %s\n", qPrintable(sqlite.Version()));

    const QString plain = GenerateScript(false);
    const QString triggers = GenerateScript(true);
    const TTiming plainTiming = Measure(plain, sqlite);
    const TTiming triggerTiming = Measure(triggers, sqlite);
    Report("script without triggers", plain.size(), plainTiming);
    Report("script with triggers", triggers.size(), triggerTiming);
    // Differing counts only print a warning; the exit code stays 0.
    if (plainTiming.OursCount != plainTiming.ReferenceCount || triggerTiming.OursCount != triggerTiming.ReferenceCount)
        std::printf("warning: the statement counts differ\n");

    // A ratio of summed times, so longer runs weigh more: reference 1.0 + 2.0 s against 0.5 + 0.25
    // s gives 4.00, where the mean of the ratios 2 and 8 would be 5.
    const double ratio = (plainTiming.ReferenceSeconds + triggerTiming.ReferenceSeconds) /
                         (plainTiming.OursSeconds + triggerTiming.OursSeconds);
    std::printf("speed ratio: %.2f\n", ratio);
    return 0;
}
