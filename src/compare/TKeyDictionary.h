// The dictionary that numbers distinct texts (normalised lines, word tokens) for the difference
// search, so that the search compares integers only.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace Tallowin {

/// Texts numbered 1, 2, 3 ... in order of first appearance; two texts get the same key exactly
/// when they are equal (ordinal, case-sensitive). An open-addressing table of 64-bit slots, each
/// holding the upper half of the text's hash and its key, so that a probe touches a text only
/// when the hashes agree. Owned by its comparison and used by one thread.
class TKeyDictionary
{
public:
    qint32 Count() const { return qint32(FTexts.size()); }
    /// Empties the dictionary; the next text gets key 1 again.
    void Clear();
    /// Makes room for count texts without growing.
    void Reserve(qsizetype count);

    /// The key of text, stored with the next key when it is new.
    qint32 Intern(const QString &text) { return Intern(text, Hash(text)); }
    /// The same with the text's Hash computed beforehand.
    qint32 Intern(const QString &text, quint64 hash);
    /// The key of text; 0 when it was never interned.
    qint32 Find(QStringView text) const;
    /// Asks the processor to fetch the slot a text of hash starts its probe at.
    void Prefetch(quint64 hash) const
    {
        if (FMask != 0)
            __builtin_prefetch(FSlots.data() + (hash & FMask));
    }

    static quint64 Hash(QStringView text);

private:
    void Rehash(size_t capacity);

    std::vector<quint64> FSlots; // (hash >> 32) << 32 | key; 0 is an empty slot
    std::vector<QString> FTexts; // text of key k at k - 1
    size_t FMask = 0;
};

} // namespace Tallowin
