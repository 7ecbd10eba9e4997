/*
 * Gives equal texts the same small integer by probing a power-of-two slot table linearly. The low
 * bits of a text's hash choose the first slot, the high 32 bits are stored as a tag, and the text
 * itself is compared only when the tags agree. Texts are appended and never removed singly, so a
 * key stays valid until Clear and an empty slot proves a text absent. Growth moves slots but keeps
 * keys.
 */
#include "compare/TKeyDictionary.h"

#include "compare/LargeBuffers_p.h"

#include <bit>
#include <cstring>

namespace Tallowin {

namespace {

constexpr quint64 Multiplier1 = 0x9E3779B97F4A7C15ull;
constexpr quint64 Multiplier2 = 0xC2B2AE3D27D4EB4Full;

quint64 Mix(quint64 h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

quint64 Load64(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

void TKeyDictionary::Clear()
{
    FSlots.clear();
    FTexts.clear();
    FMask = 0;
}

void TKeyDictionary::Reserve(qsizetype count)
{
    // At most half the slots are ever in use.
    const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(count, 8)) * 2);
    if (wanted > FSlots.size())
        Rehash(wanted);
    if (size_t(count) > FTexts.capacity()) {
        FTexts.reserve(size_t(count));
        AdviseHugePages(FTexts.data(), qsizetype(FTexts.capacity() * sizeof(QString)));
    }
}

quint64 TKeyDictionary::Hash(QStringView text)
{
    // Two independent lanes over 16 bytes at a time keep the multiplications from waiting on each other.
    const char *p = reinterpret_cast<const char *>(text.utf16());
    size_t n = size_t(text.size()) * 2;
    // The length goes into the seed because the tail is padded with zeros; otherwise a text and
    // the same text with a trailing null character could hash alike.
    quint64 a = Multiplier1 ^ n;
    quint64 b = Multiplier2;
    while (n >= 16) {
        a = std::rotl((a ^ Load64(p)) * Multiplier1, 29);
        b = std::rotl((b ^ Load64(p + 8)) * Multiplier2, 31);
        p += 16;
        n -= 16;
    }
    if (n >= 8) {
        a = std::rotl((a ^ Load64(p)) * Multiplier1, 29);
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        quint64 tail = 0;
        std::memcpy(&tail, p, n);
        b = std::rotl((b ^ tail) * Multiplier2, 31);
    }
    return Mix(a ^ std::rotl(b, 17));
}

qint32 TKeyDictionary::Intern(const QString &text, quint64 hash)
{
    // Grows before the table is more than half full, so a probe always meets an empty slot and
    // ends. With 16 slots the eighth text still fits and the ninth doubles them.
    if ((FTexts.size() + 1) * 2 > FSlots.size())
        Rehash(std::max<size_t>(FSlots.size() * 2, 16));
    // The given hash must equal Hash(text), because Rehash recomputes it to place the slot again.
    const quint64 tag = hash & 0xFFFFFFFF00000000ull;
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
        const quint64 slot = FSlots[i];
        if (slot == 0) {
            FTexts.push_back(text);
            const qint32 key = qint32(FTexts.size());
            // Keys start at 1, so a used slot is never 0 even if its tag is.
            FSlots[i] = tag | quint32(key);
            return key;
        }
        if ((slot & 0xFFFFFFFF00000000ull) == tag) {
            const qint32 key = qint32(quint32(slot));
            if (FTexts[size_t(key - 1)] == text)
                return key;
        }
    }
}

qint32 TKeyDictionary::Find(QStringView text) const
{
    if (FSlots.empty())
        return 0;
    const quint64 hash = Hash(text);
    const quint64 tag = hash & 0xFFFFFFFF00000000ull;
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
        const quint64 slot = FSlots[i];
        if (slot == 0)
            return 0;
        const qint32 key = qint32(quint32(slot));
        if ((slot & 0xFFFFFFFF00000000ull) == tag && FTexts[size_t(key - 1)] == text)
            return key;
    }
}

void TKeyDictionary::Rehash(size_t capacity)
{
    std::vector<quint64> slots;
    slots.reserve(capacity);
    AdviseHugePages(slots.data(), qsizetype(capacity * sizeof(quint64)));
    slots.resize(capacity, 0);
    const size_t mask = capacity - 1;
    for (const quint64 slot : FSlots) {
        if (slot == 0)
            continue;
        const qint32 key = qint32(quint32(slot));
        // The slot keeps only the upper half of the hash, while the position needs the lower bits,
        // so the text is hashed again.
        size_t i = Hash(FTexts[size_t(key - 1)]) & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    FSlots = std::move(slots);
    FMask = mask;
}

} // namespace Tallowin
