/*
 * Answers from stored verdicts where it can: Lookup hashes the bytes, asks the engine only when no
 * verdict is found, and makes the JSON text only when a caller wants it, storing the verdict again
 * with the text. Entries last for one load generation of the driver.
 */
#include "datasets/TJsonbVerdictCache.h"

#include "datasets/JsonHelpers.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

namespace Tallowin {

namespace {

constexpr quint64 FnvOffsetBasis = 14695981039346656037ULL;
constexpr quint64 FnvPrime = 1099511628211ULL;

} // namespace

quint64 TJsonbVerdictCache::Hash(const QByteArray &bytes)
{
    quint64 hash = FnvOffsetBasis;
    for (const char byte : bytes) {
        // The cast keeps a byte such as 0x80 at 128; as a signed char it would be extended and
        // flip the upper 56 bits too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= FnvPrime;
    }
    hash ^= static_cast<quint64>(bytes.size());
    hash *= FnvPrime;
    return hash;
}

void TJsonbVerdictCache::Store(quint64 hash, const TVerdict &verdict)
{
    if (FVerdicts.size() >= MaxEntries)
        FVerdicts.clear();
    FVerdicts.insert(hash, verdict);
}

bool TJsonbVerdictCache::Lookup(TDLSQLiteDatabase *database, const QByteArray &bytes, bool needText, bool formatted,
                                QString &text)
{
    if (database == nullptr || bytes.isEmpty())
        return false;
    const int generation = database->SQLite3Driver()->LoadGeneration();
    if (generation != FGeneration) {
        FVerdicts.clear();
        FGeneration = generation;
    }
    const bool cacheable = bytes.size() <= MaxCachedBytes;
    const quint64 hash = cacheable ? Hash(bytes) : 0;
    TVerdict verdict;
    const auto cached = cacheable ? FVerdicts.constFind(hash) : FVerdicts.constEnd();
    if (cached != FVerdicts.constEnd()) {
        // A copy, since the Store further down may clear or rehash the table under the iterator.
        verdict = *cached;
    } else {
        verdict.IsJsonb = IsJsonbBlob(database, bytes);
        if (cacheable)
            Store(hash, verdict);
    }
    if (!needText || !verdict.IsJsonb)
        return verdict.IsJsonb;
    if (verdict.HasText && verdict.Formatted == formatted) {
        text = verdict.Text;
        return true;
    }
    text = JsonbToText(database, bytes);
    if (formatted)
        text = FormatJsonText(text, 2);
    // An entry holds one text form, so asking for the other form converts again and replaces it.
    if (cacheable && text.size() <= MaxCachedText) {
        verdict.HasText = true;
        verdict.Formatted = formatted;
        verdict.Text = text;
        Store(hash, verdict);
    }
    return true;
}

} // namespace Tallowin
