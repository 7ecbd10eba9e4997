// The engine's plan of one or more statements as trees of classified steps, with the findings
// drawn from them (temporary indexes, sorts through temporary b-trees, correlated subqueries,
// full scans) and the plan written out as text.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

/// What a step of the plan does, as its detail text tells.
enum class TQueryPlanNodeKind {
    pnkScan,
    pnkSearch,
    pnkAutomaticIndex,
    pnkTempBTree,
    pnkSubquery,
    pnkMaterialize,
    pnkCompound,
    pnkOther
};

/// What a finding points out.
enum class TQueryPlanFindingKind { pfkAutomaticIndex, pfkTempBTree, pfkCorrelatedSubquery, pfkFullScan };

/// One row of EXPLAIN QUERY PLAN. Owned by its parent node or by its statement's roots; owns its
/// children. Built once and read only afterwards, on the thread that built it.
class TQueryPlanNode
{
public:
    TQueryPlanNodeKind Kind = TQueryPlanNodeKind::pnkOther;
    int ID = 0;
    int ParentID = 0;
    /// The detail text as the engine gave it.
    QString Detail;
    /// The table, view or subquery a scan or search reads.
    QString ObjectName;
    /// The index the detail names; empty when none.
    QString IndexName;
    /// A short localized remark ("full scan", "temporary index", ...).
    QString Note;
    /// In row order.
    std::vector<std::unique_ptr<TQueryPlanNode>> Children;
};

/// One statement of the explained text. Owned by its plan.
class TQueryPlanStatement
{
public:
    TQueryPlanStatement(const QString &sql, int line) : SQL(sql), Line(line) {}

    /// The trimmed text; with a line feed, its first line right-trimmed followed by " ...".
    QString Caption() const;

    /// The statement as split from the text, untrimmed.
    QString SQL;
    /// The 1-based editor line where the statement's text begins.
    int Line = 0;
    /// The message of a failed explain; empty when it succeeded.
    QString ErrorMessage;
    std::vector<std::unique_ptr<TQueryPlanNode>> Roots;
};

/// A remark on the plan, with a ready CREATE INDEX statement where one could be derived.
/// Owned by its plan.
class TQueryPlanFinding
{
public:
    /// Every kind but a full scan warns.
    bool IsWarning() const { return Kind != TQueryPlanFindingKind::pfkFullScan; }

    TQueryPlanFindingKind Kind = TQueryPlanFindingKind::pfkFullScan;
    QString Text;
    /// The suggested statement; empty when none. Only ever offered, never run here.
    QString SQL;
    /// The line of the statement it was found in.
    int Line = 0;
};

/// The plans of the statements of one text and their findings. Built by `TQueryPlanBuilder`,
/// owned by its caller, not changed after it is built.
class TQueryPlan
{
public:
    /// True when at least one statement has a root node.
    bool HasPlan() const;
    /// The first non-empty error message of a statement; empty when none failed.
    QString GetErrorMessage() const;
    /// Appends the plan as lines: with several statements an empty line before each but the
    /// first and its caption; the error message or the nodes indented two blanks per level; then,
    /// when there are findings, an empty line, "Findings:" and one "- " line per finding, followed
    /// by its SQL indented by two blanks when it has any.
    void GetText(QStringList &lines) const;

    /// Adds the finding unless one of the same kind and text is listed already; returns whether
    /// it was added.
    bool AddFinding(TQueryPlanFindingKind kind, const QString &text, const QString &sql, int line);

    std::vector<std::unique_ptr<TQueryPlanStatement>> Statements;
    std::vector<std::unique_ptr<TQueryPlanFinding>> Findings;
};

/// Sets the node's Kind, ObjectName, IndexName and Note from its Detail. Never fails: a detail
/// of no known form becomes `pnkOther`.
void ClassifyPlanDetail(TQueryPlanNode &node);

/// The localized notes the classifier gives.
QString PlanNoteFullScan();
QString PlanNoteCoveringIndex();
QString PlanNoteTemporaryIndex();
QString PlanNoteCorrelated();
QString PlanNoteTemporaryBTree();

} // namespace Tallowin
