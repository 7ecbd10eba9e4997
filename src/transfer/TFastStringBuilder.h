// The character accumulator of the text parsers: a preallocated array that doubles when full,
// instead of a string grown one character at a time.
#pragma once

#include <QChar>
#include <QString>

#include <algorithm>
#include <vector>

namespace Tallowin {

/// Room for 256 characters at first, doubled whenever one does not fit. A value; one thread.
class TFastStringBuilder
{
public:
    static constexpr qsizetype InitialCapacity = 256;

    TFastStringBuilder() : FChars(InitialCapacity) {}

    void Append(QChar c)
    {
        if (FLength == qsizetype(FChars.size()))
            FChars.resize(FChars.size() * 2);
        FChars[size_t(FLength++)] = c;
    }
    /// Appends count characters, doubling the room until they fit.
    void Append(const QChar *chars, qsizetype count)
    {
        size_t room = FChars.size();
        while (FLength + count > qsizetype(room))
            room *= 2;
        if (room != FChars.size())
            FChars.resize(room);
        std::copy(chars, chars + count, FChars.begin() + FLength);
        FLength += count;
    }
    /// Length 0, and the room back to 256 characters.
    void Clear()
    {
        FLength = 0;
        if (FChars.size() != size_t(InitialCapacity)) {
            FChars.resize(InitialCapacity);
            FChars.shrink_to_fit();
        }
    }
    /// Length 0, keeping the room.
    void Rewind() { FLength = 0; }
    qsizetype Length() const { return FLength; }
    qsizetype Capacity() const { return qsizetype(FChars.size()); }
    const QChar *Data() const { return FChars.data(); }
    QString ToString() const { return QString(FChars.data(), FLength); }

private:
    std::vector<QChar> FChars;
    qsizetype FLength = 0;
};

} // namespace Tallowin
