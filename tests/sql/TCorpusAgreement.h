// The bookkeeping of a differential test of the grammar parser against SQLite over a generated
// corpus: each statement's two verdicts checked against its group, and the failures gathered.
#pragma once

#include "SelectCorpusGenerator.h"

#include <QStringList>

#include <map>
#include <set>
#include <utility>

namespace Tallowin::Test {

/// Checks statements of a corpus one at a time against the known differences between the grammar
/// and SQLite, keyed by group, with the direction each differs in: true when the grammar parser
/// rejects what SQLite accepts. Owned by the test function; used on the test thread.
class TCorpusAgreement
{
public:
    explicit TCorpusAgreement(std::map<QString, bool> differences) : FDifferences(std::move(differences)) {}

    /// Checks one statement: whether the grammar rejects it and the message of SQLite's prepare,
    /// of which sqliteRejects tells whether it is a syntax error.
    void Check(const TCorpusStatement &statement, bool grammarRejects, bool sqliteRejects, const QString &sqliteMessage)
    {
        FGroupsSeen.insert(statement.Group);
        if (statement.Group == u"valid")
            ++FValidCount;
        ++FCheckedCount;
        if (grammarRejects == sqliteRejects)
            ++FAgreedCount;
        QString problem;
        if (statement.Group == u"valid" || statement.Group == u"error") {
            const bool expected = statement.Group == u"error";
            if (grammarRejects != expected || sqliteRejects != expected)
                problem = u"grammar "_qs + (grammarRejects ? u"rejects"_qs : u"accepts"_qs) + u", SQLite "_qs +
                          (sqliteRejects ? u"rejects ("_qs + sqliteMessage + u')' : u"accepts"_qs);
        } else {
            const auto it = FDifferences.find(statement.Group);
            if (it == FDifferences.end())
                problem = u"unlisted group"_qs;
            else if (grammarRejects != it->second || sqliteRejects == it->second)
                problem = u"the listed difference does not show: grammar "_qs +
                          (grammarRejects ? u"rejects"_qs : u"accepts"_qs) + u", SQLite "_qs +
                          (sqliteRejects ? u"rejects"_qs : u"accepts"_qs);
        }
        if (!problem.isEmpty())
            FFailures.append(statement.Group + u": "_qs + statement.SQL + u" -- "_qs + problem);
    }

    /// How many statements of the group "valid" were checked.
    int ValidCount() const { return FValidCount; }

    /// How many statements were checked, and on how many the grammar and SQLite gave the same verdict.
    int CheckedCount() const { return FCheckedCount; }
    int AgreedCount() const { return FAgreedCount; }

    /// The failures so far, followed by one for each listed difference no statement belonged to.
    QStringList Failures() const
    {
        QStringList failures = FFailures;
        for (const auto &[group, direction] : FDifferences) {
            Q_UNUSED(direction);
            if (!FGroupsSeen.count(group))
                failures.append(u"no statement of the listed difference "_qs + group);
        }
        return failures;
    }

    /// The first failures, one a line, and their number in all.
    static QString Summary(const QStringList &failures)
    {
        return failures.mid(0, 30).join(u'\n') + u"\n("_qs + QString::number(failures.size()) + u" in all)"_qs;
    }

private:
    std::map<QString, bool> FDifferences;
    std::set<QString> FGroupsSeen;
    QStringList FFailures;
    int FValidCount = 0;
    int FCheckedCount = 0;
    int FAgreedCount = 0;
};

} // namespace Tallowin::Test
