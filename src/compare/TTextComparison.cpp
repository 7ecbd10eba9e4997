/*
 * Compares two texts line by line and keeps the result as rows, blocks of adjacent changed rows
 * and counts. Execute turns each line, normalised first if the options ask for it, into an integer
 * key, gets an edit script for the two key sequences, and lets BuildRows and then BuildBlocks turn
 * the script into FRows, FBlocks and FStats. Changed lines that are paired get a second, smaller
 * diff over words or characters, which yields the spans to mark inside them. Loading, setting or
 * swapping texts leaves the previous rows in place, so Execute must run again before rows and
 * texts agree. Rows hold 0-based line indexes with -1 for a missing side, while spans count
 * characters from 1.
 */
#include "compare/TTextComparison.h"

#include "compare/LargeBuffers_p.h"
#include "foundation/ECustomException.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Tallowin {

namespace {

// Lines longer than this get no inline spans: it bounds the cost of pathological lines.
constexpr qsizetype MaxInlineLineLength = 8192;

// Normalisation and the inline tokens share this definition of a blank, so both treat the same
// characters as whitespace. Other Unicode spaces, such as a no-break space, count as ordinary
// characters.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsWordChar(QChar c)
{
    return c == u'_' || c.isLetter() || c.isDigit();
}

/// The first CR or LF in [from, to), or to. Eight characters at a time where SSE2 is there.
const char16_t *FindBreak(const char16_t *from, const char16_t *to)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; to - from >= 8; from += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        // Each 16-bit lane sets two bits of the mask, hence the halving below: a break in lane 3
        // sets bits 6 and 7, and 6 / 2 gives an offset of 3 characters.
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, lf), _mm_cmpeq_epi16(chunk, cr)));
        if (mask != 0)
            return from + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    // Handles the last 0 to 7 characters after the vector loop, or the whole range without SSE2.
    for (; from < to; ++from)
        if (*from == u'\n' || *from == u'\r')
            return from;
    return to;
}

/// Calls addLine (start, length) for every line of data: lines end at CR LF, lone CR or lone LF,
/// and a break at the very end adds no line.
template <typename AddLine> void ForEachLine(char16_t *data, qsizetype size, AddLine addLine)
{
    char16_t *start = data;
    char16_t *const end = data + size;
    while (start < end) {
        char16_t *const lineBreak = const_cast<char16_t *>(FindBreak(start, end));
        // Must be worked out before addLine runs, because SplitTextLines overwrites the break
        // character with a zero. The bounds test comes first so that nothing is read past end. For
        // "a", CR, LF, "b" the break is at 1 and the next line starts at 3.
        const bool crLf = lineBreak + 1 < end && lineBreak[0] == u'\r' && lineBreak[1] == u'\n';
        addLine(start, lineBreak - start);
        if (lineBreak == end)
            break;
        start = lineBreak + (crLf ? 2 : 1);
    }
}

[[noreturn]] void ThrowIndexError(qint32 index)
{
    throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// Appends a span or merges it into the last one when they overlap or touch: start 3, length 2,
// followed by start 5, length 1, becomes start 3, length 3. Just the last span is examined, so
// callers have to add spans from left to right. Empty spans are dropped.
void AddDiffSpan(TTextSpans &spans, const TTextSpan &range)
{
    if (range.Length <= 0)
        return;
    if (!spans.empty() && spans.back().Stop() >= range.Start) {
        TTextSpan &last = spans.back();
        const qint32 stop = std::max(last.Stop(), range.Stop());
        last.Start = std::min(last.Start, range.Start);
        last.Length = stop - last.Start;
        return;
    }
    spans.push_back(range);
}

// Returns the form of a line used for comparing; the caller keeps the original for display. Two
// lines count as equal exactly when these forms are equal, so a change here changes which lines
// match.
QString NormalizeDiffLine(const QString &line, const TTextCompareOptions &options)
{
    QString result;
    switch (options.Whitespace) {
    case TWhitespaceMode::wmExact:
        result = line;
        break;
    case TWhitespaceMode::wmIgnoreTrailing: {
        qsizetype end = line.size();
        while (end > 0 && IsBlank(line.at(end - 1)))
            --end;
        result = end == line.size() ? line : line.left(end);
        break;
    }
    case TWhitespaceMode::wmIgnoreChanges: {
        result.reserve(line.size());
        bool pendingBlank = false;
        for (const QChar c : line) {
            if (IsBlank(c)) {
                // A blank run is remembered, not written, until a non-blank follows. Leading
                // blanks are dropped because result is still empty, and trailing ones because
                // nothing follows them: " a", tab, space, "b " becomes "a b".
                pendingBlank = !result.isEmpty();
                continue;
            }
            if (pendingBlank)
                result += u' ';
            pendingBlank = false;
            result += c;
        }
        break;
    }
    case TWhitespaceMode::wmIgnoreAll:
        // A line without blanks shares its buffer with the result instead of being rebuilt
        // character by character.
        if (std::none_of(line.begin(), line.end(), IsBlank)) {
            result = line;
            break;
        }
        result.reserve(line.size());
        for (const QChar c : line)
            if (!IsBlank(c))
                result += c;
        break;
    }
    if (options.IgnoreCase)
        result = std::move(result).toLower();
    return result;
}

// Takes the text by value, since its buffer is modified and then shared by the lines. That buffer
// lives as long as one line still refers to it, so keeping a single line keeps the whole text in
// memory. When hashes is given, it ends up with one entry per line, in line order.
QStringList SplitTextLines(QString text, std::vector<quint64> *hashes)
{
    QStringList lines;
    if (hashes)
        hashes->clear();
    if (text.isEmpty())
        return lines;
    // Every line shares the one buffer of the text, at its own offset: no allocation and no copy
    // per line. The break after a line (or the text's own terminator) is overwritten with a zero,
    // so that each line is zero-terminated as QString::utf16() promises. A line that is changed
    // later detaches as any shared string does.
    char16_t *data = reinterpret_cast<char16_t *>(text.data());
    // Fetched after text.data(), which detaches a shared string; taken earlier, the header could
    // belong to the buffer that was left behind.
    QString::DataPointer &whole = text.data_ptr();
    ForEachLine(data, text.size(), [&](char16_t *line, qsizetype length) {
        line[length] = u'\0';
        // The DataPointer built below takes over a reference without adding one, so each line has
        // to bring its own. Without this the buffer would be freed while lines still point into
        // it.
        whole.d_ptr()->ref();
        lines.append(QString(QString::DataPointer(whole.d_ptr(), line, length)));
        if (hashes)
            hashes->push_back(TKeyDictionary::Hash(QStringView(line, length)));
    });
    return lines;
}

// FOnProgress is looked up at each call, so a handler set later still takes effect, and it
// receives this object as sender instead of the inner search. The lambda is bound to the address
// of this object.
TTextComparison::TTextComparison()
{
    FDiff.SetOnProgress([this](void *, bool &cancel) {
        if (FOnProgress)
            FOnProgress(this, cancel);
    });
}

QStringList TTextComparison::ReadFileLines(const QString &fileName, QStringConverter::Encoding encoding,
                                           std::vector<quint64> &hashes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // A mapped file spares one copy of the whole text; files that cannot be mapped are read.
    QByteArray bytes;
    QByteArrayView view;
    const qint64 size = file.size();
    // An empty file is not mapped and goes through readAll. A mapped view is valid just while file
    // is open, which suffices because decoding finishes before the function returns.
    if (const uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        view = QByteArrayView(mapped, size);
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ECustomException(QStringLiteral("Cannot read file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        view = bytes;
    }
    QStringDecoder decoder(encoding);
    // requiredSpace is an upper bound, so the buffer is allocated once, left uninitialised, and
    // cut below to what the decoder really wrote.
    QString text(decoder.requiredSpace(view.size()), Qt::Uninitialized);
    AdviseHugePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    const QChar *end = decoder.appendToBuffer(text.data(), view);
    text.truncate(end - text.constData());
    return SplitTextLines(std::move(text), &hashes);
}

// Reads into locals first: if ReadFileLines throws, the left text, its hashes and its name stay as
// they were.
void TTextComparison::LoadLeftFromFile(const QString &fileName, QStringConverter::Encoding encoding)
{
    std::vector<quint64> hashes;
    FLeft = ReadFileLines(fileName, encoding, hashes);
    FLeftHashes = std::move(hashes);
    FLeftName = fileName;
}

void TTextComparison::LoadRightFromFile(const QString &fileName, QStringConverter::Encoding encoding)
{
    std::vector<quint64> hashes;
    FRight = ReadFileLines(fileName, encoding, hashes);
    FRightHashes = std::move(hashes);
    FRightName = fileName;
}

// The hashes must be cleared here, because EnsureHashes compares counts alone and would accept
// stale hashes for a new list of the same length. The name of the left side is kept.
void TTextComparison::SetLeft(const QStringList &lines)
{
    FLeft = lines;
    FLeftHashes.clear();
}

void TTextComparison::SetRight(const QStringList &lines)
{
    FRight = lines;
    FRightHashes.clear();
}

// Hashes travel with their lines, so they need no recomputation. Rows and blocks are not mirrored;
// they still describe the earlier order until the next Execute.
void TTextComparison::Swap()
{
    FLeft.swap(FRight);
    FLeftHashes.swap(FRightHashes);
    FLeftName.swap(FRightName);
}

// Options, the progress handler and the key dictionary are left untouched.
void TTextComparison::Clear()
{
    FLeft.clear();
    FRight.clear();
    FLeftHashes.clear();
    FRightHashes.clear();
    FLeftName.clear();
    FRightName.clear();
    FRows.clear();
    FBlocks.clear();
    FStats = TTextDiffStats();
}

// Runs the whole comparison and replaces the previous result. A cancelled search yields a script
// for a prefix of both texts, so the rows then end early. 3 (n + m) + 16 has to fit a 32-bit
// signed integer, which allows 715,827,877 lines in both texts together; beyond that the search
// throws and the earlier rows remain.
void TTextComparison::Execute()
{
    // Without normalisation the stored lines are interned as they are, with the hashes kept for them;
    // the lists are shared, never copied line by line (each line's reference count would cost a
    // cache miss).
    const bool normalise = FOptions.Whitespace != TWhitespaceMode::wmExact || FOptions.IgnoreCase;
    QStringList leftLines = FLeft;
    QStringList rightLines = FRight;
    std::vector<quint64> normalisedHashes[2];
    if (normalise) {
        leftLines = NormalisedLines(FLeft, normalisedHashes[0]);
        rightLines = NormalisedLines(FRight, normalisedHashes[1]);
    } else {
        EnsureHashes(FLeft, FLeftHashes);
        EnsureHashes(FRight, FRightHashes);
    }
    const std::vector<quint64> &leftHashes = normalise ? normalisedHashes[0] : FLeftHashes;
    const std::vector<quint64> &rightHashes = normalise ? normalisedHashes[1] : FRightHashes;

    // Both sides go through one dictionary, so equal lines get equal keys whichever side they come
    // from. It stays filled afterwards because WordTokens interns into it while the rows are
    // built.
    FKeys.Clear();
    FKeys.Reserve(leftLines.size() + rightLines.size());
    std::vector<qint32> keys;
    keys.reserve(size_t(leftLines.size() + rightLines.size()));
    // Left first, then right: the split of keys at FLeft.size() below depends on this order, and
    // on normalisation returning exactly one line per input line.
    for (const auto &[lines, hashes] : {std::pair(&leftLines, &leftHashes), std::pair(&rightLines, &rightHashes)}) {
        // Probing with the slots fetched ahead lets the memory accesses overlap.
        constexpr size_t PrefetchDistance = 16;
        for (size_t i = 0; i < hashes->size(); ++i) {
            if (i + PrefetchDistance < hashes->size())
                FKeys.Prefetch((*hashes)[i + PrefetchDistance]);
            keys.push_back(FKeys.Intern(lines->at(qsizetype(i)), (*hashes)[i]));
        }
    }

    const std::span<const qint32> all(keys);
    const std::vector<TEditOp> script =
        FDiff.Execute(all.first(size_t(FLeft.size())), all.subspan(size_t(FLeft.size())));
    // BuildRows has to come first: BuildBlocks reads FRows and writes DifferenceCount into the
    // FStats that BuildRows resets.
    BuildRows(script);
    BuildBlocks();
}

// Appends to hashes, so the caller passes an empty vector; the hashes are those of the normalised
// lines, not of the stored ones.
QStringList TTextComparison::NormalisedLines(const QStringList &lines, std::vector<quint64> &hashes) const
{
    QStringList result;
    result.reserve(lines.size());
    hashes.reserve(size_t(lines.size()));
    for (const QString &line : lines) {
        result.append(NormalizeDiffLine(line, FOptions));
        hashes.push_back(TKeyDictionary::Hash(result.constLast()));
    }
    return result;
}

// Matching sizes are taken as proof that the hashes belong to the lines, so code that replaces a
// list must clear or replace its hashes too.
void TTextComparison::EnsureHashes(const QStringList &lines, std::vector<quint64> &hashes)
{
    if (qsizetype(hashes.size()) == lines.size())
        return;
    hashes.clear();
    hashes.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        hashes.push_back(TKeyDictionary::Hash(line));
}

void TTextComparison::AppendRow(TDiffLineKind kind, qint32 leftLine, qint32 rightLine)
{
    if (FRows.size() == FRows.capacity())
        FRows.reserve(std::max<size_t>(FRows.capacity() * 2, 64));
    FRows.push_back(TDiffRow{kind, leftLine, rightLine, {}, {}});
}

void TTextComparison::BuildRows(const std::vector<TEditOp> &script)
{
    // Never more rows than steps: the capacity set here is not exceeded.
    FRows.clear();
    // clear keeps the old capacity; releasing it first avoids holding the buffer of the previous
    // run alongside the new one.
    FRows.shrink_to_fit();
    FRows.reserve(script.size());
    AdviseHugePages(FRows.data(), qsizetype(FRows.capacity() * sizeof(TDiffRow)));
    FStats = TTextDiffStats();

    std::vector<qint32> deleted;
    std::vector<qint32> inserted;
    size_t i = 0;
    while (i < script.size()) {
        if (script[i].Kind == TEditKind::ekEqual) {
            AppendRow(TDiffLineKind::dlkEqual, script[i].Index1, script[i].Index2);
            ++FStats.EqualLines;
            ++i;
            continue;
        }
        // A run of changes: its deletions and insertions are paired by position only.
        deleted.clear();
        inserted.clear();
        for (; i < script.size() && script[i].Kind != TEditKind::ekEqual; ++i) {
            if (script[i].Kind == TEditKind::ekDelete)
                deleted.push_back(script[i].Index1);
            else
                inserted.push_back(script[i].Index2);
        }
        // With 3 deletions and 1 insertion, the first deletion and the insertion form one modified
        // row, and 2 deleted rows follow. Both lists are ascending, so line numbers on each side
        // keep rising from row to row.
        const size_t paired = std::min(deleted.size(), inserted.size());
        for (size_t j = 0; j < paired; ++j)
            AppendRow(TDiffLineKind::dlkModify, deleted[j], inserted[j]);
        for (size_t j = paired; j < deleted.size(); ++j)
            AppendRow(TDiffLineKind::dlkDelete, deleted[j], -1);
        for (size_t j = paired; j < inserted.size(); ++j)
            AppendRow(TDiffLineKind::dlkInsert, -1, inserted[j]);
        FStats.ModifiedLines += qint32(paired);
        FStats.DeletedLines += qint32(deleted.size() - paired);
        FStats.InsertedLines += qint32(inserted.size() - paired);
    }

    // Done once the rows are complete, so the reference passed on cannot be invalidated by growth
    // of FRows.
    for (TDiffRow &row : FRows)
        if (row.Kind == TDiffLineKind::dlkModify)
            ComputeInlineSpans(row);
}

// Gathers each maximal run of changed rows into one block. Blocks are therefore in ascending
// order, disjoint and separated by at least one equal row, which the binary searches further down
// rely on.
void TTextComparison::BuildBlocks()
{
    FBlocks.clear();
    qsizetype count = 0;
    const qint32 rowCount = qint32(FRows.size());
    qint32 row = 0;
    while (row < rowCount) {
        if (FRows[size_t(row)].Kind == TDiffLineKind::dlkEqual) {
            ++row;
            continue;
        }
        TDiffBlock block;
        block.FirstRow = row;
        block.Kind = FRows[size_t(row)].Kind;
        while (row < rowCount && FRows[size_t(row)].Kind != TDiffLineKind::dlkEqual) {
            // A block keeps the kind of its rows if they agree; a modified row followed by a
            // deleted one makes the block modified.
            if (FRows[size_t(row)].Kind != block.Kind)
                block.Kind = TDiffLineKind::dlkModify;
            ++row;
        }
        block.LastRow = row - 1;
        // Until the final resize, count and not the vector's size tells how many blocks are in
        // use; the size goes 16, 32, 64 and so on.
        if (count == qsizetype(FBlocks.size()))
            FBlocks.resize(std::max<size_t>(FBlocks.size() * 2, 16));
        FBlocks[size_t(count++)] = block;
    }
    FBlocks.resize(size_t(count));
    FStats.DifferenceCount = qint32(count);
}

// Expects a row with a line on both sides, as at() is called with both indexes. A row left without
// spans is still a modified row.
void TTextComparison::ComputeInlineSpans(TDiffRow &row)
{
    row.LeftSpans.clear();
    row.RightSpans.clear();
    if (FOptions.InlineMode == TInlineMode::imNone)
        return;
    // The stored lines are used, not the normalised ones, so that span positions fit the text
    // LeftText and RightText return. The tokenisers apply the whitespace and case options
    // themselves.
    const QString &left = FLeft.at(row.LeftLine);
    const QString &right = FRight.at(row.RightLine);
    if (left.size() > MaxInlineLineLength || right.size() > MaxInlineLineLength)
        return;

    TInlineItems leftItems;
    TInlineItems rightItems;
    if (FOptions.InlineMode == TInlineMode::imCharacter) {
        CharacterTokens(left, 1, qint32(left.size()), leftItems);
        CharacterTokens(right, 1, qint32(right.size()), rightItems);
    } else {
        WordTokens(left, leftItems);
        WordTokens(right, rightItems);
    }
    // The temporary key vectors live until the end of this statement, long enough for the spans
    // that Execute takes over them.
    const std::vector<TEditOp> script = FInlineDiff.Execute(KeysOf(leftItems), KeysOf(rightItems));
    AddScriptRanges(row, leftItems, rightItems, script, FOptions.InlineMode == TInlineMode::imWordThenCharacter);
}

// Turns each run of changed items into one span per side. With refine, a run that changes both
// sides is diffed again by character, so that just the differing characters are marked; a run on
// one side alone is marked whole.
void TTextComparison::AddScriptRanges(TDiffRow &row, const TInlineItems &left, const TInlineItems &right,
                                      const std::vector<TEditOp> &script, bool refine)
{
    // Covers everything from the start of the first item to the end of the last, including blanks
    // that were left out of the items: items at 1 with length 3 and at 5 with length 2 give start
    // 1, length 5 + 2 - 1 = 6.
    const auto rangeOf = [](const TInlineItems &items, qint32 first, qint32 last) {
        if (first < 0)
            return TTextSpan();
        const TInlineItem &a = items[size_t(first)];
        const TInlineItem &b = items[size_t(last)];
        return TTextSpan::Make(a.Start, b.Start + b.Len - a.Start);
    };

    size_t i = 0;
    while (i < script.size()) {
        if (script[i].Kind == TEditKind::ekEqual) {
            ++i;
            continue;
        }
        qint32 firstDeleted = -1;
        qint32 lastDeleted = -1;
        qint32 firstInserted = -1;
        qint32 lastInserted = -1;
        for (; i < script.size() && script[i].Kind != TEditKind::ekEqual; ++i) {
            if (script[i].Kind == TEditKind::ekDelete) {
                if (firstDeleted < 0)
                    firstDeleted = script[i].Index1;
                lastDeleted = script[i].Index1;
            } else {
                if (firstInserted < 0)
                    firstInserted = script[i].Index2;
                lastInserted = script[i].Index2;
            }
        }
        const TTextSpan leftRange = rangeOf(left, firstDeleted, lastDeleted);
        const TTextSpan rightRange = rangeOf(right, firstInserted, lastInserted);
        if (refine && leftRange.Length > 0 && rightRange.Length > 0) {
            TInlineItems leftChars;
            TInlineItems rightChars;
            CharacterTokens(FLeft.at(row.LeftLine), leftRange.Start, leftRange.Length, leftChars);
            CharacterTokens(FRight.at(row.RightLine), rightRange.Start, rightRange.Length, rightChars);
            // Passing false ends the recursion after this one level. The character items carry
            // positions in the full line, so their spans need no offset.
            AddScriptRanges(row, leftChars, rightChars, FInlineDiff.Execute(KeysOf(leftChars), KeysOf(rightChars)),
                            false);
            continue;
        }
        AddDiffSpan(row.LeftSpans, leftRange);
        AddDiffSpan(row.RightSpans, rightRange);
    }
}

std::vector<qint32> TTextComparison::KeysOf(const TInlineItems &items)
{
    std::vector<qint32> keys(items.size());
    std::transform(items.begin(), items.end(), keys.begin(), [](const TInlineItem &item) { return item.Key; });
    return keys;
}

// Splits a line into blank runs, word runs and single other characters, with 1-based starts: "ab
// c+" gives items at 1, 3, 5 and 6 with lengths 2, 2, 1 and 1.
void TTextComparison::WordTokens(const QString &line, TInlineItems &items)
{
    const qint32 size = qint32(line.size());
    qint32 i = 0;
    while (i < size) {
        const QChar c = line.at(i);
        qint32 end = i + 1;
        qint32 key = 0;
        if (IsBlank(c)) {
            while (end < size && IsBlank(line.at(end)))
                ++end;
            // Skipped blanks leave a gap between item positions, which rangeOf bridges when both
            // neighbours have changed.
            if (FOptions.Whitespace == TWhitespaceMode::wmIgnoreAll) {
                i = end;
                continue;
            }
            // The shared key -1 makes blank runs equal whatever their length or mix of spaces and
            // tabs. In the other modes the exact run is the key.
            key = FOptions.Whitespace == TWhitespaceMode::wmIgnoreChanges ? -1 : FKeys.Intern(line.mid(i, end - i));
        } else if (IsWordChar(c)) {
            while (end < size && IsWordChar(line.at(end)))
                ++end;
            const QString word = line.mid(i, end - i);
            key = FKeys.Intern(FOptions.IgnoreCase ? word.toLower() : word);
        } else {
            key = FKeys.Intern(QString(c));
        }
        items.push_back(TInlineItem{i + 1, end - i, key});
        i = end;
    }
}

// Makes one item per UTF-16 unit of a 1-based range: start 3 and length 2 visit indexes 2 and 3.
// The key is the character code itself, 0 to 65535, so no dictionary is needed and -1 stays free
// for blanks. These keys must not be mixed with those of WordTokens in one search.
void TTextComparison::CharacterTokens(const QString &line, qint32 start, qint32 length, TInlineItems &items) const
{
    for (qint32 p = start - 1; p < start - 1 + length; ++p) {
        QChar c = line.at(p);
        if (IsBlank(c)) {
            if (FOptions.Whitespace == TWhitespaceMode::wmIgnoreAll)
                continue;
            if (FOptions.Whitespace == TWhitespaceMode::wmIgnoreChanges) {
                items.push_back(TInlineItem{p + 1, 1, -1});
                continue;
            }
        }
        if (FOptions.IgnoreCase)
            c = c.toLower();
        items.push_back(TInlineItem{p + 1, 1, qint32(c.unicode())});
    }
}

const TDiffRow &TTextComparison::CheckedRow(qint32 index) const
{
    if (index < 0 || index >= RowCount())
        ThrowIndexError(index);
    return FRows[size_t(index)];
}

TDiffRow TTextComparison::GetRow(qint32 index) const
{
    return CheckedRow(index);
}

// The pointer refers into FRows and is valid until the next Execute or Clear; GetRow returns a
// copy instead. An index out of range throws.
const TDiffRow *TTextComparison::RowPtr(qint32 index) const
{
    return &CheckedRow(index);
}

TDiffBlock TTextComparison::GetBlock(qint32 index) const
{
    if (index < 0 || index >= BlockCount())
        ThrowIndexError(index);
    return FBlocks[size_t(index)];
}

// Lenient where GetRow throws: a row out of range reads as empty, as does a row with no line on
// this side.
QString TTextComparison::LeftText(qint32 row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    // The texts may have changed since the run (Swap, SetLeft): a line they lack reads empty.
    const qint32 line = FRows[size_t(row)].LeftLine;
    return line >= 0 && line < FLeft.size() ? FLeft.at(line) : QString();
}

QString TTextComparison::RightText(qint32 row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    const qint32 line = FRows[size_t(row)].RightLine;
    return line >= 0 && line < FRight.size() ? FRight.at(line) : QString();
}

// Returns the 1-based number for display. A missing side is stored as -1 and so becomes 0, the
// same value as for a row out of range.
qint32 TTextComparison::LeftLineNumber(qint32 row) const
{
    return row >= 0 && row < RowCount() ? FRows[size_t(row)].LeftLine + 1 : 0;
}

qint32 TTextComparison::RightLineNumber(qint32 row) const
{
    return row >= 0 && row < RowCount() ? FRows[size_t(row)].RightLine + 1 : 0;
}

// A linear scan, so its cost grows with the row count. The line is 0-based and must not be
// negative, since -1 would match the first row that has no left line. Lines that a cancelled run
// did not reach give -1.
qint32 TTextComparison::RowOfLeftLine(qint32 line) const
{
    const auto it = std::find_if(FRows.begin(), FRows.end(), [line](const TDiffRow &r) { return r.LeftLine == line; });
    return it == FRows.end() ? -1 : qint32(it - FRows.begin());
}

qint32 TTextComparison::RowOfRightLine(qint32 line) const
{
    const auto it = std::find_if(FRows.begin(), FRows.end(), [line](const TDiffRow &r) { return r.RightLine == line; });
    return it == FRows.end() ? -1 : qint32(it - FRows.begin());
}

// Finds the first block that does not end before row, then checks that it has already begun. With
// blocks 2..4 and 8..9, row 9 gives index 1, while row 5 also lands on the second block but lies
// before 8, so the result is -1.
qint32 TTextComparison::BlockOfRow(qint32 row) const
{
    const auto it =
        std::partition_point(FBlocks.begin(), FBlocks.end(), [row](const TDiffBlock &b) { return b.LastRow < row; });
    return it != FBlocks.end() && it->FirstRow <= row ? qint32(it - FBlocks.begin()) : -1;
}

qint32 TTextComparison::FirstDifference() const
{
    return FBlocks.empty() ? -1 : FBlocks.front().FirstRow;
}

// Returns the first row of the last block, not its last row, in line with the other navigation
// methods.
qint32 TTextComparison::LastDifference() const
{
    return FBlocks.empty() ? -1 : FBlocks.back().FirstRow;
}

// Finds the first block that starts after fromRow, so a position inside a block moves on to the
// following one. With blocks 2..4 and 8..9, row 3 gives 8 and row 8 gives -1; passing -1 also
// finds a block that starts at row 0.
qint32 TTextComparison::NextDifference(qint32 fromRow) const
{
    const auto it = std::partition_point(FBlocks.begin(), FBlocks.end(),
                                         [fromRow](const TDiffBlock &b) { return b.FirstRow <= fromRow; });
    return it == FBlocks.end() ? -1 : it->FirstRow;
}

// Skips the block that contains fromRow: with blocks 2..4 and 8..9, row 9 gives 2, not 8, and row
// 4 gives -1.
qint32 TTextComparison::PreviousDifference(qint32 fromRow) const
{
    const auto it = std::partition_point(FBlocks.begin(), FBlocks.end(),
                                         [fromRow](const TDiffBlock &b) { return b.LastRow < fromRow; });
    return it == FBlocks.begin() ? -1 : std::prev(it)->FirstRow;
}

} // namespace Tallowin
