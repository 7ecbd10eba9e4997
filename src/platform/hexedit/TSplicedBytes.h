// The bytes the hex editor shows and edits, held as a list of spans so that an edit anywhere in a
// value of hundreds of megabytes moves no more than the bytes it changes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace Tallowin {

/// A byte sequence as spans of two arrays: the original one, shared with the caller and never
/// written, and an append-only array of the bytes added since. A value; one thread at a time.
///
/// Invariants:
///  1. The spans in order spell the value; none is empty.
///  2. FEnds[i] is the value offset just after span i, so FEnds.back() is the size.
///  3. Each added byte belongs to at most one span, so it may be rewritten in place.
///  4. While nothing has changed the value is one span over the whole original (or none when
///     the original is empty), and ToByteArray() gives the original array itself.
class TSplicedBytes
{
public:
    TSplicedBytes() = default;
    explicit TSplicedBytes(const QByteArray &original);

    qint64 Size() const { return FEnds.empty() ? 0 : FEnds.back(); }
    bool IsEmpty() const { return FEnds.empty(); }
    /// The byte at index; 0 <= index < Size().
    char At(qint64 index) const;
    /// Copies the bytes of [index, index + length) into target; the range lies inside the value.
    void Read(qint64 index, qint64 length, char *target) const;
    /// The bytes of [index, index + length), clamped to the value.
    QByteArray Mid(qint64 index, qint64 length) const;
    /// The whole value: the original array itself while nothing has changed, else a new array.
    QByteArray ToByteArray() const;
    /// Whether the value still is the original array and that array is other.
    bool SharesData(const QByteArray &other) const;
    /// Whether the value holds the same bytes as other, comparing only the spans that may differ.
    bool Equals(const QByteArray &other) const;
    /// The spans in order as views of the arrays (valid until the next change).
    std::vector<QByteArrayView> Runs() const;
    int SpanCount() const { return int(FSpans.size()); }

    void Insert(qint64 index, QByteArrayView bytes);
    void Remove(qint64 index, qint64 length);
    /// Removes length bytes at index and inserts bytes there.
    void Replace(qint64 index, qint64 length, QByteArrayView bytes);
    /// Sets the byte at index; 0 <= index < Size().
    void SetAt(qint64 index, char value);

private:
    struct TSpan
    {
        bool Added = false;
        qint64 Start = 0;
        qint64 Length = 0;
    };

    const char *SpanData(const TSpan &span) const;
    // The span holding the byte at index (0 <= index < Size()).
    int SpanAt(qint64 index) const;
    qint64 SpanOffset(int span) const { return span == 0 ? 0 : FEnds[span - 1]; }
    // Makes index a span boundary and returns the span that starts there (the count at the end).
    int SplitAt(qint64 index);
    void UpdateEnds(int from);

    QByteArray FOriginal;
    QByteArray FAdded;
    std::vector<TSpan> FSpans;
    std::vector<qint64> FEnds;
};

} // namespace Tallowin
