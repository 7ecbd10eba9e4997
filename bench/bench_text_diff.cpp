// Compares two UTF-8 files of 200,000 lines (2,000 scattered changes) with TTextComparison and, in
// the same run, with GNU diff started through QProcess. Prints where our time goes, diff's time
// with and without its process start-up, our time with the default inline options and, last,
// the speed ratio (diff's whole process time / ours, both without inline marking).

#include "compare/TTextComparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Tallowin;

namespace {

// The right file ends up with as many lines, because its 500 insertions balance its 500 deletions.
// The split into kinds in WriteInputs and the counts main checks (198,500, 1,500) are literals, so
// a change here or to ChangeCount has to be carried over to them.
constexpr int LineCount = 200000;
constexpr int ChangeCount = 2000;
constexpr int Rounds = 5;
constexpr int WarmUpRounds = 3;

double Seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

/// About 60 characters, unique through its number; now and then a non-ASCII word.
QByteArray MakeLine(QRandomGenerator &random, const char *tag, int number)
{
    static const char *const words[] = {"select", "from", "where", "order", "group", "table", "index",  "value",
                                        "größe",  "café", "join",  "limit", "count", "union", "insert", "naïve"};
    // The number follows the tag, so a "line", a "changed" and an "inserted" line with the same
    // number still differ from one another.
    QByteArray line = QByteArray(tag) + ' ' + QByteArray::number(number);
    // Sizes are in UTF-8 bytes, not characters. Words are added until the line has at least 56
    // bytes; the longest word has 7, so it ends at 63 at most (55 + a space + 7) before the line
    // feed. The bound 16 must match the length of words.
    while (line.size() < 56)
        line += ' ' + QByteArray(words[random.bounded(16)]);
    return line + '\n';
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        // Exit code 2 stands for a run that could not be carried out; main returns 1 when the
        // counts are wrong.
        std::exit(2);
    }
}

/// Writes the left file and the right file with 1,000 modified, 500 inserted and 500 deleted lines,
/// one change in each stretch of 100 lines, so that no two lie within three lines of each other.
void WriteInputs(const QString &leftName, const QString &rightName)
{
    // The fixed seed makes the same program write the same files on every run, so times can be
    // compared between runs.
    QRandomGenerator random(2026);
    QByteArray left;
    QByteArray right;
    std::vector<char> kinds(ChangeCount);
    std::fill(kinds.begin(), kinds.begin() + 1000, 'M');
    std::fill(kinds.begin() + 1000, kinds.begin() + 1500, 'I');
    std::fill(kinds.begin() + 1500, kinds.end(), 'D');
    std::shuffle(kinds.begin(), kinds.end(), random);
    std::vector<int> positions(ChangeCount);
    for (int i = 0; i < ChangeCount; ++i)
        positions[size_t(i)] = i * (LineCount / ChangeCount) + random.bounded(96);

    size_t change = 0;
    for (int i = 0; i < LineCount; ++i) {
        const QByteArray line = MakeLine(random, "line", i);
        left += line;
        // The size check comes first, since the cursor stands past the end once the last change is
        // written.
        if (change < positions.size() && positions[change] == i) {
            switch (kinds[change]) {
            // Both sides keep a line with number i but with another tag and newly drawn words: one
            // modified line for us, one removed and one added line for diff.
            case 'M':
                right += MakeLine(random, "changed", i);
                break;
            // The new line goes in front of the unchanged one, which must still be written or the
            // insertion would turn into a modification.
            case 'I':
                right += MakeLine(random, "inserted", i);
                right += line;
                break;
            // The line is already in the left file; leaving it out on the right is the deletion.
            case 'D':
                break;
            }
            ++change;
            continue;
        }
        right += line;
    }
    WriteFile(leftName, left);
    WriteFile(rightName, right);
}

struct TOurRun
{
    double Seconds = 0;
    TTextDiffStats Stats;
};

// Each round builds a new comparison and times loading and Execute together, because diff also has
// to read its files. The fastest round is kept, while the statistics are those of the last round.
TOurRun RunOurs(const QString &leftName, const QString &rightName, const TTextCompareOptions &options)
{
    // The first rounds only warm up, as a running application is warm: the file cache, and the
    // allocator, which settles on reusing freed memory instead of mapping fresh pages. Not timed.
    TOurRun best;
    best.Seconds = 1e300;
    // Rounds -3 to -1 warm up and rounds 0 to 4 are timed, so the sign of the round decides
    // whether it counts.
    for (int round = -WarmUpRounds; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        TTextComparison comparison;
        comparison.SetOptions(options);
        comparison.LoadLeftFromFile(leftName);
        comparison.LoadRightFromFile(rightName);
        comparison.Execute();
        if (round >= 0)
            best.Seconds = std::min(best.Seconds, Seconds(timer));
        best.Stats = comparison.Stats();
    }
    return best;
}

/// Where our time goes, each part measured on its own as Load and Execute do it: reading and
/// decoding both files, splitting them into lines (hashing each line), numbering the lines in the
/// key dictionary, the line-level search; rows and blocks are the rest of Execute.
void ReportPhases(const QString &leftName, const QString &rightName)
{
    // Each phase keeps its own minimum over all eight rounds. The warm-up rounds take part here,
    // as a slow round cannot raise a minimum.
    double decode = 1e300, split = 1e300, intern = 1e300, search = 1e300, execute = 1e300;
    for (int round = -WarmUpRounds; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QString texts[2];
        const QString names[2] = {leftName, rightName};
        for (int side = 0; side < 2; ++side) {
            QFile file(names[side]);
            if (!file.open(QIODevice::ReadOnly))
                std::exit(2);
            QStringDecoder decoder(QStringConverter::Utf8);
            // The view points into the mapped file, so the text has to be decoded before file goes
            // out of scope at the end of this pass.
            texts[side] = decoder.decode(QByteArrayView(file.map(0, file.size()), file.size()));
        }
        decode = std::min(decode, Seconds(timer));

        timer.restart();
        QStringList lines[2];
        std::vector<quint64> hashes[2];
        // The text is moved into the split and must not be used afterwards; the later phases need
        // just the lines and their hashes.
        for (int side = 0; side < 2; ++side)
            lines[side] = SplitTextLines(std::move(texts[side]), &hashes[side]);
        split = std::min(split, Seconds(timer));

        timer.restart();
        // One dictionary numbers both sides, since the search compares keys across them and a line
        // must have the same key left and right.
        TKeyDictionary dictionary;
        dictionary.Reserve(lines[0].size() + lines[1].size());
        std::vector<qint32> keys[2];
        for (int side = 0; side < 2; ++side) {
            for (size_t i = 0; i < hashes[side].size(); ++i) {
                // The hint runs 16 lines ahead of the line being numbered; the check ends it for
                // the last 16, where no such hash exists.
                if (i + 16 < hashes[side].size())
                    dictionary.Prefetch(hashes[side][i + 16]);
                keys[side].push_back(dictionary.Intern(lines[side].at(qsizetype(i)), hashes[side][i]));
            }
        }
        intern = std::min(intern, Seconds(timer));

        TSequenceDiff diff;
        timer.restart();
        diff.Execute(keys[0], keys[1]);
        search = std::min(search, Seconds(timer));

        TTextComparison comparison;
        TTextCompareOptions options;
        options.InlineMode = TInlineMode::imNone;
        comparison.SetOptions(options);
        comparison.LoadLeftFromFile(leftName);
        comparison.LoadRightFromFile(rightName);
        // Restarted after loading, so that execute holds Execute alone.
        timer.restart();
        comparison.Execute();
        execute = std::min(execute, Seconds(timer));
    }
    // The time for rows and blocks is not measured but left over: execute less intern and search.
    // The three minima may come from different rounds, so the difference can fall below zero and
    // is cut off there.
    std::printf("  reading and decoding %.3f s, splitting and hashing %.3f s, numbering the lines %.3f s, "
                "the search %.3f s, rows and blocks %.3f s\n",
                decode, split, intern, search, std::max(0.0, execute - intern - search));
}

// Gives the seconds from starting the process to its end. With output set, the standard output is
// also collected; main does that once, to count lines, and ignores that run's time.
double RunDiff(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    if (output)
        process.setProcessChannelMode(QProcess::SeparateChannels);
    else
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // Waits without a time limit. diff exits with 0 for equal files, 1 for differing ones and more
    // than 1 for trouble, so 1 is the normal result here.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        std::fprintf(stderr, "diff failed: %s\n", qPrintable(process.errorString()));
        std::exit(2);
    }
    const double seconds = Seconds(timer);
    if (output)
        *output = process.readAllStandardOutput();
    return seconds;
}

double BestDiff(const QString &program, const QStringList &arguments, int rounds)
{
    for (int round = 0; round < WarmUpRounds; ++round) // warm-up, as for ours
        RunDiff(program, arguments, nullptr);
    double best = 1e300;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, RunDiff(program, arguments, nullptr));
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString diffProgram = QStandardPaths::findExecutable(QStringLiteral("diff"));
    if (diffProgram.isEmpty()) {
        std::fprintf(stderr, "diff (diffutils) not found\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString leftName = dir.filePath(QStringLiteral("left.txt"));
    const QString rightName = dir.filePath(QStringLiteral("right.txt"));
    WriteInputs(leftName, rightName);
    // Two one-line files leave diff almost nothing to compare, so its time on them is taken as its
    // start-up.
    const QString oneLeft = dir.filePath(QStringLiteral("one-left.txt"));
    const QString oneRight = dir.filePath(QStringLiteral("one-right.txt"));
    WriteFile(oneLeft, "a\n");
    WriteFile(oneRight, "b\n");

    bool ok = true;
    TTextCompareOptions plain;
    plain.InlineMode = TInlineMode::imNone;
    const TOurRun ours = RunOurs(leftName, rightName, plain);
    // 200,000 left lines less 1,000 modified and 500 deleted leave 198,500 equal. The number of
    // differences is copied from the result itself, so it is printed but not checked here.
    const TTextDiffStats expected{198500, 1000, 500, 500, ours.Stats.DifferenceCount};
    if (!(ours.Stats == expected)) {
        std::printf("wrong counts: %d equal, %d modified, %d inserted, %d deleted\n", ours.Stats.EqualLines,
                    ours.Stats.ModifiedLines, ours.Stats.InsertedLines, ours.Stats.DeletedLines);
        ok = false;
    }
    std::printf("ours (imNone): %.3f s for 2 x %d lines, %d differences\n", ours.Seconds, LineCount,
                ours.Stats.DifferenceCount);
    ReportPhases(leftName, rightName);

    const double diffSeconds = BestDiff(diffProgram, {leftName, rightName}, Rounds);
    QByteArray output;
    RunDiff(diffProgram, {leftName, rightName}, &output);
    int removed = 0;
    int added = 0;
    // In diff's normal format "< " marks a line of the left file and "> " one of the right.
    // Modified lines count on both sides: 1,000 + 500 deleted are removed, 1,000 + 500 inserted
    // are added.
    for (const QByteArray &line : output.split('\n')) {
        removed += line.startsWith("< ") ? 1 : 0;
        added += line.startsWith("> ") ? 1 : 0;
    }
    if (removed != 1500 || added != 1500) {
        std::printf("diff reports %d removed and %d added lines\n", removed, added);
        ok = false;
    }
    const double startUp = BestDiff(diffProgram, {oneLeft, oneRight}, 5);
    std::printf("diff: %.3f s (start-up %.3f s), %d removed and %d added lines\n", diffSeconds, startUp, removed,
                added);
    // Start-up is taken off diff's time alone, as ours runs inside this process and has none.
    std::printf("ratio without diff's start-up: %.4f\n", (diffSeconds - startUp) / ours.Seconds);

    // Inline marking works within lines, so it must leave the line statistics as they were without
    // it.
    const TOurRun marked = RunOurs(leftName, rightName, TTextCompareOptions::Defaults());
    if (!(marked.Stats == ours.Stats))
        ok = false;
    std::printf("ours with the default options (imWordThenCharacter): %.3f s\n", marked.Seconds);

    std::printf("speed ratio: %.4f\n", diffSeconds / ours.Seconds);
    return ok ? 0 : 1;
}
