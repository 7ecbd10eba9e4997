/*
 * Turns the detail texts of EXPLAIN QUERY PLAN rows into a kind, names and a note, and writes a
 * finished plan out as lines of text. ClassifyPlanDetail picks the form of a detail by its opening
 * words and hands scans and searches on to a helper that cuts out the table and index. The notes
 * are translated when asked for, and the plan builder reads them back to decide which findings to
 * add. GetText walks the same trees depth first, so the printed order is the row order within each
 * parent.
 */
#include "tabs/TQueryPlan.h"

#include <QCoreApplication>

namespace Tallowin {

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("TQueryPlan", text);
}

// The comparison is case-sensitive, so the prefix must be in upper case to match the upper-cased
// text that callers pass.
bool StartsWith(const QString &upper, const char *prefix)
{
    return upper.startsWith(QLatin1String(prefix));
}

// "SCAN ..." and "SEARCH ...": rest is the text after the keyword.
void ClassifyScanOrSearch(TQueryPlanNode &node, bool isScan, const QString &rest)
{
    // A starting value only: an automatic index replaces it below.
    node.Kind = isScan ? TQueryPlanNodeKind::pnkScan : TQueryPlanNodeKind::pnkSearch;
    const QString restUpper = rest.toUpper();
    const QLatin1String usingMark(" USING ");
    const QLatin1String virtualMark(" VIRTUAL TABLE INDEX ");
    QString usingPart;
    bool hasUsingPart = false;
    bool isVirtualTable = false;
    if (const qsizetype at = restUpper.indexOf(usingMark); at >= 0) {
        hasUsingPart = true;
        usingPart = rest.mid(at + usingMark.size());
        // For "SEARCH t1 USING INDEX idx (a=?)" rest is "t1 USING INDEX idx (a=?)", which gives
        // the object "t1" and the using part "INDEX idx (a=?)".
        node.ObjectName = rest.left(at).trimmed();
    } else if (const qsizetype vt = restUpper.indexOf(virtualMark); vt >= 0) {
        // The module decides how a virtual table is read: that is not a full scan of stored rows.
        isVirtualTable = true;
        node.ObjectName = rest.left(vt).trimmed();
    } else {
        node.ObjectName = rest.trimmed();
    }

    const QString usingUpper = usingPart.toUpper();
    // Tested before the scan notes, so a step over a temporary index gets this kind and note
    // whether it was a scan or a search.
    if (usingUpper.contains(QLatin1String("AUTOMATIC"))) {
        node.Kind = TQueryPlanNodeKind::pnkAutomaticIndex;
        node.Note = PlanNoteTemporaryIndex();
    } else if (isScan) {
        // A scan through an index that is not covering keeps an empty note, as does a plain
        // search.
        if (hasUsingPart && usingUpper.contains(QLatin1String("COVERING INDEX")))
            node.Note = PlanNoteCoveringIndex();
        else if (!hasUsingPart && !isVirtualTable)
            node.Note = PlanNoteFullScan();
    }
    // The mark is also found inside "COVERING INDEX idx". "INTEGER PRIMARY KEY (rowid=?)" does not
    // contain it, so IndexName stays empty there.
    const QLatin1String indexMark("INDEX ");
    if (const qsizetype at = usingUpper.indexOf(indexMark); at >= 0) {
        QString name = usingPart.mid(at + indexMark.size()).trimmed();
        // What follows the parenthesis is the list of constraints. For "AUTOMATIC COVERING INDEX
        // (a=?)" nothing stands before it, so the name ends up empty.
        if (const qsizetype paren = name.indexOf(QLatin1Char('(')); paren >= 0)
            name.truncate(paren);
        node.IndexName = name.trimmed();
    }
}

// Writes each node before its children, two blanks deeper per level: a root starts at column 0,
// its grandchild after four blanks.
void AppendNodes(const std::vector<std::unique_ptr<TQueryPlanNode>> &nodes, int level, QStringList &lines)
{
    for (const std::unique_ptr<TQueryPlanNode> &node : nodes) {
        lines.append(QString(level * 2, QLatin1Char(' ')) + node->Detail);
        AppendNodes(node->Children, level + 1, lines);
    }
}

bool AnyRoots(const std::vector<std::unique_ptr<TQueryPlanStatement>> &statements)
{
    for (const std::unique_ptr<TQueryPlanStatement> &statement : statements)
        if (!statement->Roots.empty())
            return true;
    return false;
}

} // namespace

// The builder compares a scan's Note with this text to recognize a full scan, so the classifier
// must take the note from here too.
QString PlanNoteFullScan()
{
    return Translate("full scan");
}

QString PlanNoteCoveringIndex()
{
    return Translate("covering index");
}

QString PlanNoteTemporaryIndex()
{
    return Translate("temporary index");
}

QString PlanNoteCorrelated()
{
    return Translate("runs once per row");
}

QString PlanNoteTemporaryBTree()
{
    return Translate("temporary b-tree");
}

// All four results are reset first, so classifying a node again leaves nothing from the earlier
// detail. The order of the tests matters: "SCAN SUBQUERY 1" must be taken as a scan before the
// search for "SUBQUERY" anywhere in the text sees it.
void ClassifyPlanDetail(TQueryPlanNode &node)
{
    const QString detail = node.Detail.trimmed();
    const QString upper = detail.toUpper();
    node.Kind = TQueryPlanNodeKind::pnkOther;
    node.ObjectName.clear();
    node.IndexName.clear();
    node.Note.clear();
    if (StartsWith(upper, "SCAN ")) {
        ClassifyScanOrSearch(node, true, detail.mid(5));
    } else if (StartsWith(upper, "SEARCH ")) {
        ClassifyScanOrSearch(node, false, detail.mid(7));
    } else if (StartsWith(upper, "USE TEMP B-TREE FOR")) {
        node.Kind = TQueryPlanNodeKind::pnkTempBTree;
        // 19 is the length of the prefix: "USE TEMP B-TREE FOR ORDER BY" leaves the note "ORDER
        // BY", which the builder quotes in its finding.
        node.Note = detail.mid(19).trimmed();
    } else if (upper.contains(QLatin1String("SUBQUERY"))) {
        node.Kind = TQueryPlanNodeKind::pnkSubquery;
        // The note doubles as a flag: the builder reports a subquery only when its note is not
        // empty.
        if (StartsWith(upper, "CORRELATED"))
            node.Note = PlanNoteCorrelated();
    } else if (StartsWith(upper, "MATERIALIZE") || StartsWith(upper, "CO-ROUTINE")) {
        node.Kind = TQueryPlanNodeKind::pnkMaterialize;
    } else if (StartsWith(upper, "COMPOUND QUERY") || StartsWith(upper, "UNION") || StartsWith(upper, "EXCEPT") ||
               StartsWith(upper, "INTERSECT")) {
        node.Kind = TQueryPlanNodeKind::pnkCompound;
        if (upper.contains(QLatin1String("TEMP B-TREE")))
            node.Note = PlanNoteTemporaryBTree();
    }
}

QString TQueryPlanStatement::Caption() const
{
    // Trimming first keeps leading line feeds from producing an empty caption: "\nselect a
    // \r\nfrom t" becomes "select a ...".
    const QString text = SQL.trimmed();
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return text;
    QString first = text.left(lineFeed);
    while (!first.isEmpty() && first.back().isSpace())
        first.chop(1);
    return first + QStringLiteral(" ...");
}

bool TQueryPlan::HasPlan() const
{
    return AnyRoots(Statements);
}

QString TQueryPlan::GetErrorMessage() const
{
    for (const std::unique_ptr<TQueryPlanStatement> &statement : Statements)
        if (!statement->ErrorMessage.isEmpty())
            return statement->ErrorMessage;
    return QString();
}

void TQueryPlan::GetText(QStringList &lines) const
{
    const bool several = Statements.size() > 1;
    bool first = true;
    for (const std::unique_ptr<TQueryPlanStatement> &statement : Statements) {
        if (several) {
            if (!first)
                lines.append(QString());
            lines.append(statement->Caption());
        }
        first = false;
        // The message takes the place of the tree. A statement with neither a message nor roots
        // adds no line of its own here.
        if (!statement->ErrorMessage.isEmpty())
            lines.append(statement->ErrorMessage);
        else
            AppendNodes(statement->Roots, 0, lines);
    }
    if (Findings.empty())
        return;
    lines.append(QString());
    lines.append(QStringLiteral("Findings:"));
    for (const std::unique_ptr<TQueryPlanFinding> &finding : Findings) {
        lines.append(QStringLiteral("- ") + finding->Text);
        if (!finding->SQL.isEmpty())
            lines.append(QStringLiteral("  ") + finding->SQL);
    }
}

bool TQueryPlan::AddFinding(TQueryPlanFindingKind kind, const QString &text, const QString &sql, int line)
{
    // The line is not compared, so two statements that fully scan the same table share one
    // finding, which keeps the line and SQL of the first.
    for (const std::unique_ptr<TQueryPlanFinding> &finding : Findings)
        if (finding->Kind == kind && finding->Text == text)
            return false;
    auto finding = std::make_unique<TQueryPlanFinding>();
    finding->Kind = kind;
    finding->Text = text;
    finding->SQL = sql;
    finding->Line = line;
    Findings.push_back(std::move(finding));
    return true;
}

} // namespace Tallowin
