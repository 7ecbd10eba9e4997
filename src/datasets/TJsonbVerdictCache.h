// Remembered answers to "is this blob JSONB, and what is its JSON text", so that viewers asking
// on every repaint pay one hash instead of an engine query.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;

/// Verdicts keyed by a 64-bit hash of the value (FNV-1a over the bytes, then the length mixed
/// in); two values with the same hash share a verdict. Values above 1 MiB are neither hashed
/// nor cached, texts above 65,536 characters are not kept; at 1,024 entries the cache is
/// cleared before the next store, and whenever the library was loaded again. Owned by the
/// viewer that asks; main thread only.
class TJsonbVerdictCache
{
public:
    static constexpr qsizetype MaxCachedBytes = 1048576;
    static constexpr qsizetype MaxCachedText = 65536;
    static constexpr int MaxEntries = 1024;

    struct TVerdict
    {
        bool IsJsonb = false;
        /// Text holds the JSON text.
        bool HasText = false;
        /// Text is the formatted form.
        bool Formatted = false;
        QString Text;
    };

    void Clear() { FVerdicts.clear(); }
    int Count() const { return int(FVerdicts.size()); }

    /// Whether bytes is JSONB on the connection; with needText also its JSON text (formatted
    /// with two blanks per level when asked). False, text untouched, for a null connection or no
    /// bytes. Engine errors propagate, and nothing is stored then.
    bool Lookup(TDLSQLiteDatabase *database, const QByteArray &bytes, bool needText, bool formatted, QString &text);

    /// The hash the verdicts are keyed by.
    static quint64 Hash(const QByteArray &bytes);

private:
    void Store(quint64 hash, const TVerdict &verdict);

    QHash<quint64, TVerdict> FVerdicts;
    // The driver's load generation the entries belong to.
    int FGeneration = -1;
};

} // namespace Tallowin
