/*
 * Edits a byte sequence by rearranging spans instead of moving the bytes themselves. Insert and
 * Remove first cut the span list with SplitAt so that the edit falls on span borders, then change
 * whole spans and let UpdateEnds recompute the running ends. Reads go the other way: SpanAt
 * searches those ends for an index, and SpanData turns the span into a pointer. FSpans and FEnds
 * run in parallel, so each step that adds or drops an entry in one does the same in the other.
 */
#include "platform/hexedit/TSplicedBytes.h"

#include <algorithm>
#include <cstring>

namespace Tallowin {

TSplicedBytes::TSplicedBytes(const QByteArray &original) : FOriginal(original)
{
    if (!original.isEmpty()) {
        FSpans.push_back({false, 0, original.size()});
        FEnds.push_back(original.size());
    }
}

const char *TSplicedBytes::SpanData(const TSpan &span) const
{
    return (span.Added ? FAdded.constData() : FOriginal.constData()) + span.Start;
}

int TSplicedBytes::SpanAt(qint64 index) const
{
    // Finds the first end greater than index. With ends 4, 7, 13, index 4 gives span 1, because an
    // end lies just past its span. Index Size() gives the span count.
    return int(std::upper_bound(FEnds.begin(), FEnds.end(), index) - FEnds.begin());
}

char TSplicedBytes::At(qint64 index) const
{
    const int span = SpanAt(index);
    return SpanData(FSpans[span])[index - SpanOffset(span)];
}

void TSplicedBytes::Read(qint64 index, qint64 length, char *target) const
{
    // A zero length at Size() is harmless: the span found is one past the last, but the loop never
    // looks it up.
    int span = SpanAt(index);
    qint64 inSpan = index - SpanOffset(span);
    while (length > 0) {
        const TSpan &p = FSpans[span];
        const qint64 count = std::min(length, p.Length - inSpan);
        std::memcpy(target, SpanData(p) + inSpan, size_t(count));
        target += count;
        length -= count;
        // Only the first span can be entered midway; later ones are read from their start.
        inSpan = 0;
        ++span;
    }
}

QByteArray TSplicedBytes::Mid(qint64 index, qint64 length) const
{
    index = std::clamp<qint64>(index, 0, Size());
    length = std::clamp<qint64>(length, 0, Size() - index);
    QByteArray result(length, Qt::Uninitialized);
    Read(index, length, result.data());
    return result;
}

QByteArray TSplicedBytes::ToByteArray() const
{
    if (FSpans.empty())
        return QByteArray();
    if (FSpans.size() == 1 && !FSpans[0].Added && FSpans[0].Length == FOriginal.size())
        return FOriginal;
    return Mid(0, Size());
}

bool TSplicedBytes::SharesData(const QByteArray &other) const
{
    if (FSpans.empty())
        return other.isEmpty();
    return FSpans.size() == 1 && !FSpans[0].Added && FSpans[0].Length == FOriginal.size() &&
           other.constData() == FOriginal.constData() && other.size() == FOriginal.size();
}

bool TSplicedBytes::Equals(const QByteArray &other) const
{
    if (other.size() != Size())
        return false;
    // Spans of the original that still stand where they stood need no look when other is the
    // original: a keystroke in a large value compares a few bytes, not all of them.
    const bool otherIsOriginal = other.constData() == FOriginal.constData();
    for (int i = 0; i < int(FSpans.size()); ++i) {
        const TSpan &span = FSpans[i];
        const qint64 offset = SpanOffset(i);
        // Equal Start and offset mean that both sides are the same memory. After overwriting byte
        // 4 of a 10-byte original, only that one byte is compared.
        if (otherIsOriginal && !span.Added && span.Start == offset)
            continue;
        if (std::memcmp(SpanData(span), other.constData() + offset, size_t(span.Length)) != 0)
            return false;
    }
    return true;
}

std::vector<QByteArrayView> TSplicedBytes::Runs() const
{
    std::vector<QByteArrayView> runs;
    runs.reserve(FSpans.size());
    for (const TSpan &span : FSpans)
        runs.emplace_back(SpanData(span), span.Length);
    return runs;
}

int TSplicedBytes::SplitAt(qint64 index)
{
    if (index >= Size())
        return int(FSpans.size());
    const int span = SpanAt(index);
    const qint64 offset = SpanOffset(span);
    if (offset == index)
        return span;
    // Copied by value, since the insertion below may move the vector's elements.
    TSpan tail = FSpans[span];
    tail.Start += index - offset;
    tail.Length -= index - offset;
    FSpans[span].Length = index - offset;
    FSpans.insert(FSpans.begin() + span + 1, tail);
    // The head now ends at index while the tail keeps the old end: splitting a single span of 10
    // at 4 turns the ends 10 into 4, 10.
    FEnds.insert(FEnds.begin() + span, index);
    return span + 1;
}

void TSplicedBytes::UpdateEnds(int from)
{
    qint64 end = SpanOffset(from);
    for (int i = from; i < int(FSpans.size()); ++i) {
        end += FSpans[i].Length;
        FEnds[i] = end;
    }
}

void TSplicedBytes::Insert(qint64 index, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    index = std::clamp<qint64>(index, 0, Size());
    const int span = SplitAt(index);
    // Growing is possible only if the span before ends where FAdded ends; otherwise the appended
    // bytes would not adjoin it.
    if (span > 0 && FSpans[span - 1].Added && FSpans[span - 1].Start + FSpans[span - 1].Length == FAdded.size()) {
        // Typing on at the same place grows the span it made before.
        FAdded.append(bytes);
        FSpans[span - 1].Length += bytes.size();
        UpdateEnds(span - 1);
        return;
    }
    // Start is the size of FAdded before the append, so this must come first. The 0 put in FEnds
    // is a placeholder that UpdateEnds fills.
    FSpans.insert(FSpans.begin() + span, TSpan{true, FAdded.size(), bytes.size()});
    FEnds.insert(FEnds.begin() + span, 0);
    FAdded.append(bytes);
    UpdateEnds(span);
}

void TSplicedBytes::Remove(qint64 index, qint64 length)
{
    index = std::clamp<qint64>(index, 0, Size());
    length = std::clamp<qint64>(length, 0, Size() - index);
    if (length == 0)
        return;
    const int first = SplitAt(index);
    // This later cut leaves first valid. Removing 2 bytes at 4 from 10 gives first 1 and last 2,
    // leaving ends 4, 8.
    const int last = SplitAt(index + length);
    FSpans.erase(FSpans.begin() + first, FSpans.begin() + last);
    FEnds.erase(FEnds.begin() + first, FEnds.begin() + last);
    // Two spans that meet again in the same array become one, so that deleting what was typed
    // leaves the spans as they were.
    if (first > 0 && first < int(FSpans.size())) {
        TSpan &before = FSpans[first - 1];
        const TSpan &after = FSpans[first];
        if (before.Added == after.Added && before.Start + before.Length == after.Start) {
            before.Length += after.Length;
            FSpans.erase(FSpans.begin() + first);
            FEnds.erase(FEnds.begin() + first);
        }
    }
    if (!FSpans.empty())
        UpdateEnds(std::max(0, first - 1));
}

void TSplicedBytes::Replace(qint64 index, qint64 length, QByteArrayView bytes)
{
    Remove(index, length);
    Insert(index, bytes);
}

void TSplicedBytes::SetAt(qint64 index, char value)
{
    const int span = SpanAt(index);
    const TSpan &p = FSpans[span];
    if (p.Added) {
        // Only this span holds the byte (invariant 3).
        FAdded[p.Start + index - SpanOffset(span)] = value;
        return;
    }
    // Original bytes are never written, so the new value goes to FAdded. Overwriting the next byte
    // straight afterwards grows the same added span.
    Replace(index, 1, QByteArrayView(&value, 1));
}

} // namespace Tallowin
