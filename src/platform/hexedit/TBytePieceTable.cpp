/*
 * Edits a byte sequence without moving its bulk: the content is a list of pieces, each a range of
 * either the unchanged FOriginal or the growing FAdded. FEnds runs parallel to FPieces and holds
 * where each piece ends in the content, so PieceAt can search it by bisection. Insert and Remove
 * first call SplitAt to get piece borders at the edit, then change both lists together and let
 * UpdateEnds recompute the ends from the first changed piece. Reading walks the pieces in order.
 */
#include "platform/hexedit/TBytePieceTable.h"

#include <algorithm>
#include <cstring>

namespace Tallowin {

TBytePieceTable::TBytePieceTable(const QByteArray &original) : FOriginal(original)
{
    // Empty content has no pieces at all, so no piece has length zero.
    if (!original.isEmpty()) {
        FPieces.push_back({false, 0, original.size()});
        FEnds.push_back(original.size());
    }
}

const char *TBytePieceTable::PieceData(const TPiece &piece) const
{
    return (piece.Added ? FAdded.constData() : FOriginal.constData()) + piece.Start;
}

int TBytePieceTable::PieceAt(qint64 index) const
{
    // The first end greater than index marks the piece: with ends 4 and 10, index 3 gives piece 0
    // and index 4 gives piece 1. An index equal to Size gives the piece count, which is not a
    // piece, so At and SetAt need an index below Size.
    return int(std::upper_bound(FEnds.begin(), FEnds.end(), index) - FEnds.begin());
}

char TBytePieceTable::At(qint64 index) const
{
    const int piece = PieceAt(index);
    return PieceData(FPieces[piece])[index - PieceOffset(piece)];
}

void TBytePieceTable::Read(qint64 index, qint64 length, char *target) const
{
    int piece = PieceAt(index);
    qint64 inPiece = index - PieceOffset(piece);
    while (length > 0) {
        const TPiece &p = FPieces[piece];
        const qint64 count = std::min(length, p.Length - inPiece);
        std::memcpy(target, PieceData(p) + inPiece, size_t(count));
        target += count;
        length -= count;
        // Only the first piece is entered midway; the following ones are read from their start.
        inPiece = 0;
        ++piece;
    }
}

QByteArray TBytePieceTable::Mid(qint64 index, qint64 length) const
{
    index = std::clamp<qint64>(index, 0, Size());
    length = std::clamp<qint64>(length, 0, Size() - index);
    QByteArray result(length, Qt::Uninitialized);
    Read(index, length, result.data());
    return result;
}

QByteArray TBytePieceTable::ToByteArray() const
{
    if (FPieces.empty())
        return QByteArray();
    // Unedited content is returned as the shared original, without copying its bytes.
    if (FPieces.size() == 1 && !FPieces[0].Added && FPieces[0].Length == FOriginal.size())
        return FOriginal;
    return Mid(0, Size());
}

bool TBytePieceTable::SharesData(const QByteArray &other) const
{
    if (FPieces.empty())
        return other.isEmpty();
    return FPieces.size() == 1 && !FPieces[0].Added && FPieces[0].Length == FOriginal.size() &&
           other.constData() == FOriginal.constData() && other.size() == FOriginal.size();
}

bool TBytePieceTable::Equals(const QByteArray &other) const
{
    if (other.size() != Size())
        return false;
    // Pieces of the original that still stand where they stood need no look when other is the
    // original: a keystroke in a large value compares a few bytes, not all of them.
    const bool otherIsOriginal = other.constData() == FOriginal.constData();
    for (int i = 0; i < int(FPieces.size()); ++i) {
        const TPiece &piece = FPieces[i];
        const qint64 offset = PieceOffset(i);
        // An insertion shifts the later original pieces, so these are compared byte by byte even
        // against the original.
        if (otherIsOriginal && !piece.Added && piece.Start == offset)
            continue;
        if (std::memcmp(PieceData(piece), other.constData() + offset, size_t(piece.Length)) != 0)
            return false;
    }
    return true;
}

std::vector<QByteArrayView> TBytePieceTable::Runs() const
{
    std::vector<QByteArrayView> runs;
    runs.reserve(FPieces.size());
    for (const TPiece &piece : FPieces)
        runs.emplace_back(PieceData(piece), piece.Length);
    return runs;
}

int TBytePieceTable::SplitAt(qint64 index)
{
    if (index >= Size())
        return int(FPieces.size());
    const int piece = PieceAt(index);
    const qint64 offset = PieceOffset(piece);
    if (offset == index)
        return piece;
    // Splitting a piece of length 10 at 4 leaves a head of length 4 and a tail starting 4 further
    // on with length 6; the end 10 becomes the ends 4 and 10. No bytes move.
    TPiece tail = FPieces[piece];
    tail.Start += index - offset;
    tail.Length -= index - offset;
    FPieces[piece].Length = index - offset;
    FPieces.insert(FPieces.begin() + piece + 1, tail);
    FEnds.insert(FEnds.begin() + piece, index);
    return piece + 1;
}

void TBytePieceTable::UpdateEnds(int from)
{
    qint64 end = PieceOffset(from);
    for (int i = from; i < int(FPieces.size()); ++i) {
        end += FPieces[i].Length;
        FEnds[i] = end;
    }
}

void TBytePieceTable::Insert(qint64 index, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    index = std::clamp<qint64>(index, 0, Size());
    const int piece = SplitAt(index);
    // The piece must end where FAdded ends, or the appended bytes would not follow it.
    if (piece > 0 && FPieces[piece - 1].Added &&
        FPieces[piece - 1].Start + FPieces[piece - 1].Length == FAdded.size()) {
        // Typing on at the same place grows the piece it made before.
        FAdded.append(bytes);
        FPieces[piece - 1].Length += bytes.size();
        UpdateEnds(piece - 1);
        return;
    }
    FPieces.insert(FPieces.begin() + piece, TPiece{true, FAdded.size(), bytes.size()});
    // A placeholder keeps both lists the same length until UpdateEnds fills it in.
    FEnds.insert(FEnds.begin() + piece, 0);
    FAdded.append(bytes);
    UpdateEnds(piece);
}

void TBytePieceTable::Remove(qint64 index, qint64 length)
{
    index = std::clamp<qint64>(index, 0, Size());
    length = std::clamp<qint64>(length, 0, Size() - index);
    if (length == 0)
        return;
    const int first = SplitAt(index);
    // This split lies behind the first one, so first stays valid.
    const int last = SplitAt(index + length);
    FPieces.erase(FPieces.begin() + first, FPieces.begin() + last);
    FEnds.erase(FEnds.begin() + first, FEnds.begin() + last);
    // Two pieces that meet again in the same array become one, so that deleting what was typed
    // leaves the pieces as they were.
    if (first > 0 && first < int(FPieces.size())) {
        TPiece &before = FPieces[first - 1];
        const TPiece &after = FPieces[first];
        if (before.Added == after.Added && before.Start + before.Length == after.Start) {
            before.Length += after.Length;
            FPieces.erase(FPieces.begin() + first);
            FEnds.erase(FEnds.begin() + first);
        }
    }
    // Starts one piece early because a merge may have lengthened that piece.
    if (!FPieces.empty())
        UpdateEnds(std::max(0, first - 1));
}

void TBytePieceTable::Replace(qint64 index, qint64 length, QByteArrayView bytes)
{
    Remove(index, length);
    Insert(index, bytes);
}

void TBytePieceTable::SetAt(qint64 index, char value)
{
    const int piece = PieceAt(index);
    const TPiece &p = FPieces[piece];
    if (p.Added) {
        // Only this piece holds the byte (invariant 3).
        FAdded[p.Start + index - PieceOffset(piece)] = value;
        return;
    }
    // FOriginal must stay as it is, so the byte becomes an added piece.
    Replace(index, 1, QByteArrayView(&value, 1));
}

} // namespace Tallowin
