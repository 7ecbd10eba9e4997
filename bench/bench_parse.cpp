// Parses a generated corpus of SELECT statements with the grammar parser (building the statement
// objects) and, in the same run, prepares each with sqlite3_prepare_v2 (SQLite loaded at run time)
// against a schema that defines the names. Before the ratio it times the parse and the rendering
// of long operator chains and nested calls, whose cost must grow linearly with their length.

#include "sql/SelectCorpusGenerator.h"
#include "sql/TSQLiteBaseParser.h"
#include "support/TTestSQLite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Parses and renders one chain of terms, printing the best of three rounds of each.
void TimeChain(const char *name, const QString &sql, int terms)
{
    TSQLiteBaseParser parser;
    // The start value is larger than any real measurement, so the first round replaces it. Keeping
    // the minimum drops rounds slowed by cold caches or other processes.
    double parseSeconds = 1e300;
    double renderSeconds = 1e300;
    bool successful = false;
    qsizetype length = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        parser.SetSourceStream(sql);
        parser.Execute();
        parseSeconds = std::min(parseSeconds, double(timer.nsecsElapsed()) / 1e9);
        successful = parser.Successful();
        // The restart separates the two costs: everything before it is parsing, everything after
        // it is turning the built statements back into text.
        timer.restart();
        // A refused text is rendered and timed as well; its output line is marked so that the
        // figures are not read as those of a full parse.
        length = parser.SQLList().Text().size();
        renderSeconds = std::min(renderSeconds, double(timer.nsecsElapsed()) / 1e9);
    }
    std::printf("  %-8s %5d terms: parse %8.2f ms, render %8.2f ms%s\n", name, terms, parseSeconds * 1e3,
                renderSeconds * 1e3, successful ? "" : " (refused: deeper than the nesting limit)");
    (void)length;
}

void TimeLongChains()
{
    // Pairs the label to print with the piece that adds one more operand to the chain.
    struct TLink
    {
        const char *Name;
        QString Link;
    };
    const TLink links[] = {{"AND", QStringLiteral(" AND 1")},
                           {"OR", QStringLiteral(" OR 1")},
                           {"+", QStringLiteral(" + 1")},
                           {"*", QStringLiteral(" * 1")},
                           {"||", QStringLiteral(" || 1")}};
    std::printf("long chains (best of 3):\n");
    // Lengths double from 400 to 3200, so linear cost shows as times that roughly double per line,
    // while quadratic cost would quadruple them. The leading 1 is already a term, hence terms - 1
    // repeats: three terms give "SELECT 1 AND 1 AND 1".
    for (const TLink &link : links)
        for (int terms = 400; terms <= 3200; terms *= 2)
            TimeChain(link.Name, QStringLiteral("SELECT 1") + link.Link.repeated(terms - 1), terms);
    // Here the count is the nesting depth: two terms give "SELECT abs(abs(1))".
    for (int terms = 400; terms <= 3200; terms *= 2)
        TimeChain("abs(...)",
                  QStringLiteral("SELECT ") + QStringLiteral("abs(").repeated(terms) + QStringLiteral("1") +
                      QStringLiteral(")").repeated(terms),
                  terms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TTestSQLiteLibrary &sqlite = TTestSQLiteLibrary::Instance();
    // Without the library there is nothing to compare with, so no figures are printed.
    if (!sqlite.IsLoaded()) {
        std::fprintf(stderr, "SQLite could not be loaded: %s\n", qPrintable(sqlite.LoadError()));
        return 1;
    }
    std::printf("SQLite %s\n", qPrintable(sqlite.Version()));

    TTestSQLiteConnection connection;
    // Preparing resolves table and column names, so the schema must exist before the first corpus
    // statement is prepared.
    for (const QString &sql : SelectCorpusSchema())
        connection.Exec(sql);
    std::vector<QString> texts;
    std::vector<QByteArray> utf8;
    qsizetype characters = 0;
    // Both encodings are made before any timer starts, so neither side pays for converting: the
    // parser reads the QString, SQLite the UTF-8 bytes.
    for (const TCorpusStatement &statement : GenerateSelectCorpus(2400)) {
        texts.push_back(statement.SQL);
        utf8.push_back(statement.SQL.toUtf8());
        characters += statement.SQL.size();
    }

    TSQLiteBaseParser parser;
    double oursSeconds = 1e300;
    double referenceSeconds = 1e300;
    qsizetype parsedStatements = 0;
    int prepared = 0;
    // The two sides take turns within each round, so a slow phase of the machine tends to hit
    // both. Both counters are reset per round and finally hold the last round's numbers, not a sum
    // over five.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        parsedStatements = 0;
        for (const QString &text : texts) {
            parser.SetSourceStream(text);
            parser.Execute();
            parsedStatements += parser.SQLList().Count();
        }
        oursSeconds = std::min(oursSeconds, double(timer.nsecsElapsed()) / 1e9);

        timer.restart();
        prepared = 0;
        for (const QByteArray &text : utf8) {
            sqlite3_stmt *stmt = nullptr;
            // The result 0 means success. A statement SQLite rejects still costs time but is not
            // counted, so the printed number shows how much of the corpus was accepted.
            if (sqlite.FPrepareV2(connection.Handle(), text.constData(), int(text.size()), &stmt, nullptr) == 0)
                ++prepared;
            // A failed prepare leaves the pointer null. Finalizing belongs to the measured time,
            // and without it the statements would pile up on the connection.
            if (stmt)
                sqlite.FFinalize(stmt);
        }
        referenceSeconds = std::min(referenceSeconds, double(timer.nsecsElapsed()) / 1e9);
    }

    // Runs after the corpus rounds, so the long texts cannot influence those times.
    TimeLongChains();
    const double count = double(texts.size());
    std::printf("corpus: %zu statements, %.1f k characters\n", texts.size(), double(characters) / 1e3);
    std::printf("  grammar parser:     %10.0f statements/s (%.3f s, %lld statements built)\n", count / oursSeconds,
                oursSeconds, static_cast<long long>(parsedStatements));
    std::printf("  sqlite3_prepare_v2: %10.0f statements/s (%.3f s, %d prepared)\n", count / referenceSeconds,
                referenceSeconds, prepared);
    // Above 1 the grammar parser is faster: 0.10 s for SQLite against 0.05 s prints 2.00.
    std::printf("speed ratio: %.2f\n", referenceSeconds / oursSeconds);
    return 0;
}
