/*
 * Turns a byte stream into characters one block at a time. ReadBlock refills once the decoded
 * block is used up, and the bytes of a cut character wait in the stream or in FCarry for the next
 * call. ReadBuffer shares its position with GetChar.
 */
#include "foundation/TBuffer.h"

#include <QIODevice>

namespace Tallowin {

TBuffer::TBuffer(QIODevice &stream, const TEncoding &encoding)
    : FStream(stream), FEncoding(encoding), FBytes(BlockSize, Qt::Uninitialized)
{}

bool TBuffer::ReadBlock()
{
    for (;;) {
        // Decided before reading moves the position; a sequential device reports position 0
        // throughout, so a flag stands in for it.
        const bool atStart = FStream.isSequential() ? FFirstBlock : FStream.pos() == 0;
        FFirstBlock = false;
        qsizetype size = FCarry.size();
        if (size > 0)
            memcpy(FBytes.data(), FCarry.constData(), size_t(size));
        FCarry.clear();
        // A device may hand out less than asked before its end (pipes, sockets): read until the
        // block is full or nothing more comes.
        while (size < BlockSize) {
            const qint64 got = FStream.read(FBytes.data() + size, BlockSize - size);
            if (got <= 0)
                break;
            size += qsizetype(got);
        }
        if (size == 0) {
            FChars.clear();
            FData = nullptr;
            FCurrent = 0;
            return false;
        }
        QByteArrayView bytes(FBytes.constData(), size);
        if (atStart) {
            qsizetype markLength = 0;
            if (TEncoding::FromByteOrderMark(bytes, FEncoding, markLength))
                bytes = bytes.sliced(markLength);
        }
        // Only a full block can cut a character: if its last 2 bytes begin a 3-byte one, uncovered
        // is 2 and the stream steps back by 2. A shorter block ends the stream, so all its bytes
        // are decoded now.
        if (size == BlockSize) {
            qsizetype covered = 0;
            FChars = FEncoding.DecodeWhole(bytes, covered);
            const qsizetype uncovered = bytes.size() - covered;
            if (uncovered > 0) {
                if (FStream.isSequential())
                    FCarry = QByteArray(bytes.data() + covered, uncovered);
                else
                    FStream.seek(FStream.pos() - uncovered);
            }
        } else {
            FChars = FEncoding.Decode(bytes);
        }
        FData = FChars.constData();
        FCurrent = 0;
        if (!FChars.isEmpty())
            return true;
        // A block of nothing but a mark: the characters start in the next one.
    }
}

qsizetype TStringBuffer::ReadBuffer(QString &buffer)
{
    QChar *out = buffer.data();
    const qsizetype capacity = buffer.size();
    qsizetype count = 0;
    QChar c;
    // Capacity is tested first, so that a full buffer does not take a character that would then be
    // lost.
    while (count < capacity && GetChar(c))
        out[count++] = c;
    return count;
}

} // namespace Tallowin
