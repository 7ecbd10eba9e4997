// Line-by-line comparison of two texts for a side-by-side view: display rows pairing the lines of
// both sides, blocks of changed rows, counts, and the character ranges that differ inside a
// changed line pair.
#pragma once

#include "compare/TKeyDictionary.h"
#include "compare/TSequenceDiff.h"

#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <vector>

namespace Tallowin {

/// Kind of a row or a block.
enum class TDiffLineKind : quint8 { dlkEqual, dlkModify, dlkDelete, dlkInsert };

/// A range of characters (UTF-16 code units) of one line; Start is 1-based.
struct TTextSpan
{
    qint32 Start = 0;
    qint32 Length = 0;

    /// One past the end.
    qint32 Stop() const { return Start + Length; }
    static TTextSpan Make(qint32 start, qint32 length) { return TTextSpan{start, length}; }

    friend bool operator==(const TTextSpan &, const TTextSpan &) = default;
};

using TTextSpans = std::vector<TTextSpan>;

/// One display row. Line numbers are 0-based, -1 where the side has no line; spans are filled
/// for dlkModify rows only.
struct TDiffRow
{
    TDiffLineKind Kind = TDiffLineKind::dlkEqual;
    qint32 LeftLine = -1;
    qint32 RightLine = -1;
    TTextSpans LeftSpans;
    TTextSpans RightSpans;

    bool HasLeft() const { return LeftLine >= 0; }
    bool HasRight() const { return RightLine >= 0; }
};

/// A maximal run of consecutive non-equal rows.
struct TDiffBlock
{
    qint32 FirstRow = 0;
    qint32 LastRow = 0;
    TDiffLineKind Kind = TDiffLineKind::dlkEqual;

    qint32 RowCount() const { return LastRow - FirstRow + 1; }
};

/// Treatment of blanks (U+0020) and tabs (U+0009); no other character counts as white space.
enum class TWhitespaceMode : quint8 { wmExact, wmIgnoreTrailing, wmIgnoreChanges, wmIgnoreAll };

/// How differences inside a changed line are marked.
enum class TInlineMode : quint8 { imNone, imWord, imCharacter, imWordThenCharacter };

/// Which differences count.
struct TTextCompareOptions
{
    bool IgnoreCase = false;
    TWhitespaceMode Whitespace = TWhitespaceMode::wmExact;
    TInlineMode InlineMode = TInlineMode::imWordThenCharacter;

    static TTextCompareOptions Defaults() { return TTextCompareOptions(); }

    friend bool operator==(const TTextCompareOptions &, const TTextCompareOptions &) = default;
};

/// Counts of one comparison.
struct TTextDiffStats
{
    qint32 EqualLines = 0;
    qint32 ModifiedLines = 0;
    qint32 InsertedLines = 0;
    qint32 DeletedLines = 0;
    qint32 DifferenceCount = 0;

    bool Identical() const { return ModifiedLines == 0 && InsertedLines == 0 && DeletedLines == 0; }

    friend bool operator==(const TTextDiffStats &, const TTextDiffStats &) = default;
};

/// Adds range to spans: an empty range adds nothing, one that starts at or before the end of the
/// last span (its Stop) extends that span to cover both, any other is appended.
void AddDiffSpan(TTextSpans &spans, const TTextSpan &range);

/// The form of a line that the comparison matches under options: blanks and tabs treated as
/// options.Whitespace says, then lower case (QString::toLower) when options.IgnoreCase.
QString NormalizeDiffLine(const QString &line, const TTextCompareOptions &options);

/// The lines of text, split at CR LF, lone CR and lone LF; a break at the very end adds no line and
/// an empty text has none.
/// The lines share the text's buffer, so one line kept alive keeps the whole text. When hashes is
/// given it receives TKeyDictionary::Hash of every line, computed while the line is in the cache.
QStringList SplitTextLines(QString text, std::vector<quint64> *hashes = nullptr);

/// Compares two texts line by line. A plain object owned by its creator and used by one thread at
/// a time (Cancel may come from any thread); owns its key dictionary and both searches.
///
/// The texts, names and options persist until changed. Rows, blocks and counts are those of the
/// last Execute (empty after Clear) and are replaced as a whole by the next one: changing the texts
/// or the options does not clear them, so a row may name a line the current texts no longer have
/// (the text accessors then answer empty).
class TTextComparison
{
public:
    TTextComparison();
    TTextComparison(const TTextComparison &) = delete;
    TTextComparison &operator=(const TTextComparison &) = delete;

    qint32 RowCount() const { return qint32(FRows.size()); }
    qint32 BlockCount() const { return qint32(FBlocks.size()); }
    const TTextDiffStats &Stats() const { return FStats; }
    const QStringList &LeftLines() const { return FLeft; }
    const QStringList &RightLines() const { return FRight; }

    const QString &LeftName() const { return FLeftName; }
    void SetLeftName(const QString &value) { FLeftName = value; }
    const QString &RightName() const { return FRightName; }
    void SetRightName(const QString &value) { FRightName = value; }

    /// The options of the next Execute; Defaults after construction.
    const TTextCompareOptions &Options() const { return FOptions; }
    void SetOptions(const TTextCompareOptions &value) { FOptions = value; }

    /// Raised every 512 passes of the line-level search, with this comparison as sender.
    const TDiffProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(TDiffProgressEvent handler) { FOnProgress = std::move(handler); }

    /// Whether the line-level search of the last or current run was cancelled.
    bool Cancelled() const { return FDiff.Cancelled(); }

    /// The interned keys of the last run: normalised lines and word tokens, numbered 1, 2, 3 ... in
    /// order of first appearance.
    const TKeyDictionary &Keys() const { return FKeys; }

    void SetLeft(const QStringList &lines);
    /// A null list gives no lines.
    void SetLeft(const QStringList *lines) { SetLeft(lines ? *lines : QStringList()); }
    void SetRight(const QStringList &lines);
    void SetRight(const QStringList *lines) { SetRight(lines ? *lines : QStringList()); }
    void SetLeftText(const QString &text) { FLeft = SplitTextLines(text, &FLeftHashes); }
    void SetRightText(const QString &text) { FRight = SplitTextLines(text, &FRightHashes); }

    /// Reads the side's lines from a file decoded with encoding and makes the file name the side's
    /// name. Throws ECustomException with the file system's message when the file cannot be read;
    /// the side then keeps its lines and its name.
    void LoadLeftFromFile(const QString &fileName, QStringConverter::Encoding encoding = QStringConverter::Utf8);
    void LoadRightFromFile(const QString &fileName, QStringConverter::Encoding encoding = QStringConverter::Utf8);

    /// Exchanges the lines and the names of the two sides; rows and blocks stay until the next run.
    void Swap();
    /// Empties both sides, both names, the rows, the blocks and the counts.
    void Clear();

    /// Compares the current texts under the current options. After a cancelled search the rows
    /// cover only the first lines of both texts and Cancelled reads true.
    void Execute();
    /// Stops the line-level search of a running Execute.
    void Cancel() { FDiff.Cancel(); }

    /// A copy of row index; throws ECustomException "List index out of bounds (%d)" outside the result.
    TDiffRow GetRow(qint32 index) const;
    /// The row itself, valid until the next Execute or Clear; throws like GetRow.
    const TDiffRow *RowPtr(qint32 index) const;
    /// Throws like GetRow.
    TDiffBlock GetBlock(qint32 index) const;

    /// The stored (not normalised) line of that side of row; empty when the row has no line there
    /// or is out of range.
    QString LeftText(qint32 row) const;
    QString RightText(qint32 row) const;
    /// The 1-based line number of that side of row; 0 when the row has no line there or is out of range.
    qint32 LeftLineNumber(qint32 row) const;
    qint32 RightLineNumber(qint32 row) const;
    /// The first row showing 0-based line of that side; -1 when none.
    qint32 RowOfLeftLine(qint32 line) const;
    qint32 RowOfRightLine(qint32 line) const;
    /// The block that holds row; -1 when the row is in no block.
    qint32 BlockOfRow(qint32 row) const;

    /// FirstRow of the first or the last block; -1 without blocks.
    qint32 FirstDifference() const;
    qint32 LastDifference() const;
    /// FirstRow of the first block that starts after fromRow; -1 when none.
    qint32 NextDifference(qint32 fromRow) const;
    /// FirstRow of the last block that ends before fromRow; -1 when none.
    qint32 PreviousDifference(qint32 fromRow) const;

private:
    /// One token of a line during inline comparison: 1-based start, length, comparison key.
    struct TInlineItem
    {
        qint32 Start = 0;
        qint32 Len = 0;
        qint32 Key = 0;
    };
    using TInlineItems = std::vector<TInlineItem>;

    static QStringList ReadFileLines(const QString &fileName, QStringConverter::Encoding encoding,
                                     std::vector<quint64> &hashes);
    /// The lines normalised under the options, with the hash of each.
    QStringList NormalisedLines(const QStringList &lines, std::vector<quint64> &hashes) const;
    /// The hash of every line of lines, computed now unless hashes already holds them.
    static void EnsureHashes(const QStringList &lines, std::vector<quint64> &hashes);
    void BuildRows(const std::vector<TEditOp> &script);
    void AppendRow(TDiffLineKind kind, qint32 leftLine, qint32 rightLine);
    void BuildBlocks();
    void ComputeInlineSpans(TDiffRow &row);
    void WordTokens(const QString &line, TInlineItems &items);
    void CharacterTokens(const QString &line, qint32 start, qint32 length, TInlineItems &items) const;
    static std::vector<qint32> KeysOf(const TInlineItems &items);
    /// Adds the differing ranges of script over the tokens to the row's spans; refines a pair of
    /// ranges by characters when refine is set.
    void AddScriptRanges(TDiffRow &row, const TInlineItems &left, const TInlineItems &right,
                         const std::vector<TEditOp> &script, bool refine);
    const TDiffRow &CheckedRow(qint32 index) const;

    QStringList FLeft;
    QStringList FRight;
    // TKeyDictionary::Hash of every stored line, or empty until a run needs them: a side set from
    // text or a file gets them while it is split.
    std::vector<quint64> FLeftHashes;
    std::vector<quint64> FRightHashes;
    QString FLeftName;
    QString FRightName;
    std::vector<TDiffRow> FRows;
    std::vector<TDiffBlock> FBlocks;
    TTextCompareOptions FOptions;
    TTextDiffStats FStats;
    TKeyDictionary FKeys;
    TSequenceDiff FDiff;
    TSequenceDiff FInlineDiff;
    TDiffProgressEvent FOnProgress;
};

} // namespace Tallowin
