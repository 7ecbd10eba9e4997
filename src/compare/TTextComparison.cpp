#include "compare/TTextComparison.h"

#include "foundation/ECustomException.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace Tallowin {

namespace {

// Lines longer than this get no inline spans: it bounds the cost of pathological lines.
constexpr qsizetype MaxInlineLineLength = 8192;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsWordChar(QChar c)
{
    return c == u'_' || c.isLetter() || c.isDigit();
}

[[noreturn]] void ThrowIndexError(qint32 index)
{
    throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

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

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

TTextComparison::TTextComparison()
{
    FDiff.SetOnProgress([this](void *, bool &cancel) {
        if (FOnProgress)
            FOnProgress(this, cancel);
    });
}

QStringList TTextComparison::ReadFileLines(const QString &fileName, QStringConverter::Encoding encoding)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw ECustomException(
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QStringDecoder decoder(encoding);
    return SplitTextLines(decoder.decode(bytes));
}

void TTextComparison::LoadLeftFromFile(const QString &fileName, QStringConverter::Encoding encoding)
{
    FLeft = ReadFileLines(fileName, encoding);
    FLeftName = fileName;
}

void TTextComparison::LoadRightFromFile(const QString &fileName, QStringConverter::Encoding encoding)
{
    FRight = ReadFileLines(fileName, encoding);
    FRightName = fileName;
}

void TTextComparison::Swap()
{
    FLeft.swap(FRight);
    FLeftName.swap(FRightName);
}

void TTextComparison::Clear()
{
    FLeft.clear();
    FRight.clear();
    FLeftName.clear();
    FRightName.clear();
    FRows.clear();
    FRowCount = 0;
    FBlocks.clear();
    FStats = TTextDiffStats();
}

qint32 TTextComparison::Intern(const QString &text)
{
    // A new entry is 0 until numbered: keys run 1, 2, 3 ... in order of first appearance.
    qint32 &key = FKeys[text];
    if (key == 0)
        key = qint32(FKeys.size());
    return key;
}

void TTextComparison::Execute()
{
    FKeys.clear();
    FKeys.reserve(FLeft.size() + FRight.size());
    std::vector<qint32> leftKeys(size_t(FLeft.size()));
    std::vector<qint32> rightKeys(size_t(FRight.size()));
    for (qsizetype i = 0; i < FLeft.size(); ++i)
        leftKeys[size_t(i)] = Intern(NormalizeDiffLine(FLeft.at(i), FOptions));
    for (qsizetype i = 0; i < FRight.size(); ++i)
        rightKeys[size_t(i)] = Intern(NormalizeDiffLine(FRight.at(i), FOptions));

    const std::vector<TEditOp> script = FDiff.Execute(leftKeys, rightKeys);
    BuildRows(script);
    BuildBlocks();
}

void TTextComparison::AppendRow(TDiffLineKind kind, qint32 leftLine, qint32 rightLine)
{
    if (FRowCount == qsizetype(FRows.size()))
        FRows.resize(std::max<size_t>(FRows.size() * 2, 64));
    TDiffRow &row = FRows[size_t(FRowCount++)];
    row.Kind = kind;
    row.LeftLine = leftLine;
    row.RightLine = rightLine;
}

void TTextComparison::BuildRows(const std::vector<TEditOp> &script)
{
    FRows.clear();
    FRows.resize(script.size());
    FRowCount = 0;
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
    FRows.resize(size_t(FRowCount));

    for (TDiffRow &row : FRows)
        if (row.Kind == TDiffLineKind::dlkModify)
            ComputeInlineSpans(row);
}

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
            if (FRows[size_t(row)].Kind != block.Kind)
                block.Kind = TDiffLineKind::dlkModify;
            ++row;
        }
        block.LastRow = row - 1;
        if (count == qsizetype(FBlocks.size()))
            FBlocks.resize(std::max<size_t>(FBlocks.size() * 2, 16));
        FBlocks[size_t(count++)] = block;
    }
    FBlocks.resize(size_t(count));
    FStats.DifferenceCount = qint32(count);
}

void TTextComparison::ComputeInlineSpans(TDiffRow &row)
{
    row.LeftSpans.clear();
    row.RightSpans.clear();
    if (FOptions.InlineMode == TInlineMode::imNone)
        return;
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
    const std::vector<TEditOp> script = FInlineDiff.Execute(KeysOf(leftItems), KeysOf(rightItems));
    AddScriptRanges(row, leftItems, rightItems, script, FOptions.InlineMode == TInlineMode::imWordThenCharacter);
}

void TTextComparison::AddScriptRanges(TDiffRow &row, const TInlineItems &left, const TInlineItems &right,
                                      const std::vector<TEditOp> &script, bool refine)
{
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
            if (FOptions.Whitespace == TWhitespaceMode::wmIgnoreAll) {
                i = end;
                continue;
            }
            key = FOptions.Whitespace == TWhitespaceMode::wmIgnoreChanges ? -1 : Intern(line.mid(i, end - i));
        } else if (IsWordChar(c)) {
            while (end < size && IsWordChar(line.at(end)))
                ++end;
            const QString word = line.mid(i, end - i);
            key = Intern(FOptions.IgnoreCase ? word.toLower() : word);
        } else {
            key = Intern(QString(c));
        }
        items.push_back(TInlineItem{i + 1, end - i, key});
        i = end;
    }
}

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

qint32 TTextComparison::LeftLineNumber(qint32 row) const
{
    return row >= 0 && row < RowCount() ? FRows[size_t(row)].LeftLine + 1 : 0;
}

qint32 TTextComparison::RightLineNumber(qint32 row) const
{
    return row >= 0 && row < RowCount() ? FRows[size_t(row)].RightLine + 1 : 0;
}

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

qint32 TTextComparison::LastDifference() const
{
    return FBlocks.empty() ? -1 : FBlocks.back().FirstRow;
}

qint32 TTextComparison::NextDifference(qint32 fromRow) const
{
    const auto it = std::partition_point(FBlocks.begin(), FBlocks.end(),
                                         [fromRow](const TDiffBlock &b) { return b.FirstRow <= fromRow; });
    return it == FBlocks.end() ? -1 : it->FirstRow;
}

qint32 TTextComparison::PreviousDifference(qint32 fromRow) const
{
    const auto it = std::partition_point(FBlocks.begin(), FBlocks.end(),
                                         [fromRow](const TDiffBlock &b) { return b.LastRow < fromRow; });
    return it == FBlocks.begin() ? -1 : std::prev(it)->FirstRow;
}

} // namespace Tallowin
