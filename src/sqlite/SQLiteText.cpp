/*
 * Moves text between the engine and QString with few conversions. The text noted at compilation is
 * kept per thread, and ProfiledStatementText hands it back if the engine's UTF-8 text matches,
 * decoding otherwise. A miss costs only that conversion.
 */
#include "sqlite/SQLiteText.h"

#include "sqlite/TSQLite3Driver.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tallowin {

QString ColumnText16(const TSQLite3Driver &driver, sqlite3_stmt *statement, int column)
{
    const void *text = driver.sqlite3_column_text16(statement, column);
    if (text == nullptr)
        return {};
    // The size is asked for after the text, because the text call may convert the value to UTF-16.
    // It is in bytes, two per unit.
    return QString(reinterpret_cast<const QChar *>(text), driver.sqlite3_column_bytes16(statement, column) / 2);
}

bool IsSameAsciiText(const char *utf8, const QString &text)
{
    if (utf8 == nullptr)
        return false;
    const size_t length = std::strlen(utf8);
    // ASCII takes one byte per UTF-16 unit, so equal lengths are required. This also keeps the
    // reads of units within the text.
    if (length != static_cast<size_t>(text.size()))
        return false;
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Widens 16 bytes to 16 units and compares them at once. A length of 35 takes two rounds and
    // leaves 3 for the loop below.
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(utf8 + i));
        // A byte with its high bit set is part of a character beyond ASCII.
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(_mm_unpacklo_epi8(bytes, zero), low),
                                           _mm_cmpeq_epi16(_mm_unpackhi_epi8(bytes, zero), high));
        if (_mm_movemask_epi8(same) != 0xFFFF)
            return false;
    }
#endif
    for (; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80 || units[i] != byte)
            return false;
    }
    return true;
}

namespace {

// A statement line of a script is far shorter; longer texts are converted when they finish.
constexpr qsizetype NotedTextLimit = 4096;

QString &NotedStatementText()
{
    thread_local QString text;
    return text;
}

} // namespace

void NoteCompiledStatementText(const QString &sql)
{
    QString &noted = NotedStatementText();
    // isMutable() is false for a string over raw or literal data, whose buffer the copy would not
    // own. Otherwise the assignment only shares the buffer.
    if (sql.size() <= NotedTextLimit && sql.data_ptr().isMutable())
        noted = sql;
    else
        noted.clear();
}

QString ProfiledStatementText(const char *utf8)
{
    const QString &noted = NotedStatementText();
    if (!noted.isEmpty() && IsSameAsciiText(utf8, noted))
        return noted;
    return QString::fromUtf8(utf8);
}

} // namespace Tallowin
