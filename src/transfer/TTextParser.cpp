#include "transfer/TTextParser.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tallowin {

namespace {

/// The index of the first of units that is one of stops; size when none is.
template <size_t N>
[[gnu::always_inline]] inline qsizetype FindFirstOf(const char16_t *units, qsizetype size,
                                                    const std::array<char16_t, N> &stops)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time.
    __m128i wanted[N];
    for (size_t k = 0; k < N; ++k)
        wanted[k] = _mm_set1_epi16(short(stops[k]));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        __m128i hit = _mm_cmpeq_epi16(chunk, wanted[0]);
        for (size_t k = 1; k < N; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(chunk, wanted[k]));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + qsizetype(__builtin_ctz(unsigned(mask)) / 2);
    }
#endif
    for (; i < size; ++i) {
        for (const char16_t stop : stops) {
            if (units[i] == stop)
                return i;
        }
    }
    return size;
}

} // namespace

// Inlined into the parsers, so that the stops are set up once per record.
template <size_t N> [[gnu::always_inline]] inline void TTextParser::AppendRun(const std::array<char16_t, N> &stops)
{
    for (;;) {
        const QStringView pending = FReader.Pending();
        if (pending.isEmpty())
            return;
        const qsizetype n = FindFirstOf(pending.utf16(), pending.size(), stops);
        FValue.Append(pending.data(), n);
        FReader.Skip(n);
        if (n < pending.size())
            return;
    }
}

QVariantList TTextRecord::ToValues() const
{
    QVariantList values;
    values.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i) {
        if (IsNull(i)) {
            values.push_back(QVariant());
        } else {
            // An empty value is an empty string, never a null one.
            const QStringView value = Value(i);
            values.push_back(value.isEmpty() ? QString(u""_qs) : value.toString());
        }
    }
    return values;
}

TTextParser::TTextParser(QIODevice &stream, const TEncoding &encoding) : FReader(stream, encoding) {}

TTextParser::~TTextParser() = default;

QVariantList TTextParser::ReadValues()
{
    return ReadRecord().ToValues();
}

std::unique_ptr<TTextParser> TCSVParser::Create(QIODevice &stream, const TEncoding &encoding)
{
    return std::make_unique<TCSVParser>(stream, encoding);
}

// States: 0 at the start of a record, 1 after a delimiter, 2 inside a quoted value, 3 inside an
// unquoted value, 4 after a double quote inside a quoted value (its end, or half of a doubled
// quote). A value finished in state 0 or 1 with nothing read is NULL.
const TTextRecord &TCSVParser::ReadRecord()
{
    StartRecord();
    TTextRecord &values = FRecord;
    FLastError.clear();
    FEof = false;
    bool malformed = false;
    int state = 0;
    qsizetype valueStart = 0; // in FValue, of the value being read
    const auto finish = [&](int next) {
        const qsizetype length = FValue.Length() - valueStart;
        if (length == 0 && (state == 0 || state == 1))
            values.AddNull();
        else
            values.Add(valueStart, length);
        valueStart = FValue.Length();
        state = next;
    };
    const QChar delimiter = FDelimiter;
    const char16_t delimiterUnit = delimiter.unicode();
    // The characters that end a run inside an unquoted and a quoted value; each is then read on
    // its own by the loop below.
    const std::array<char16_t, 5> endsUnquoted = {delimiterUnit, u'"', u'\r', u'\n', 0};
    const std::array<char16_t, 2> endsQuoted = {u'"', 0};
    for (;;) {
        QChar c;
        if (!GetChar(c) || c.unicode() == 0) {
            FEof = true;
            if (state != 0)
                finish(0);
            break;
        }
        if (c == u'\n') {
            if (state == 2) {
                FValue.Append(c);
                continue;
            }
            if (state != 0 || values.IsEmpty())
                finish(0);
            break;
        }
        if (c == u'\r') {
            if (state == 2)
                FValue.Append(c);
            else if (state != 0 || values.IsEmpty())
                finish(0);
            continue;
        }
        if (c == u'"') {
            switch (state) {
            case 0:
            case 1:
                state = 2;
                break;
            case 2:
                state = 4;
                break;
            case 3:
                malformed = true;
                FLastError = QStringLiteral("CSV parser error: unexpected double-quote character.");
                break;
            default:
                FValue.Append(c);
                state = 2;
                break;
            }
            continue;
        }
        if (c == delimiter && state != 2) {
            finish(1);
            continue;
        }
        switch (state) {
        case 0:
        case 1:
            FValue.Append(c);
            state = 3;
            AppendRun(endsUnquoted);
            break;
        case 2:
            FValue.Append(c);
            AppendRun(endsQuoted);
            break;
        case 3:
            FValue.Append(c);
            AppendRun(endsUnquoted);
            break;
        default:
            break; // characters between a closing quote and the delimiter are dropped
        }
    }
    if (malformed)
        values.Clear();
    return EndRecord();
}

TTSVParser::TTSVParser(QIODevice &stream, const TEncoding &encoding) : TTextParser(stream, encoding)
{
    FDelimiter = u'\t';
}

std::unique_ptr<TTextParser> TTSVParser::Create(QIODevice &stream, const TEncoding &encoding)
{
    return std::make_unique<TTSVParser>(stream, encoding);
}

// States: 0 at the start of a record, 1 after a TAB, 2 inside a value.
const TTextRecord &TTSVParser::ReadRecord()
{
    StartRecord();
    TTextRecord &values = FRecord;
    FEof = false;
    int state = 0;
    qsizetype valueStart = 0; // in FValue, of the value being read
    const auto finish = [&] {
        values.Add(valueStart, FValue.Length() - valueStart);
        valueStart = FValue.Length();
    };
    for (;;) {
        QChar c;
        if (!GetChar(c)) {
            if (state != 0)
                finish();
            FEof = true;
            break;
        }
        if (c == u'\t') {
            finish();
            state = 1;
        } else if (c == u'\n') {
            if (state != 0)
                finish();
            state = 0;
            if (!values.IsEmpty())
                break;
        } else if (c == u'\r') {
            finish();
            state = 0;
        } else {
            FValue.Append(c);
            state = 2;
        }
    }
    return EndRecord();
}

} // namespace Tallowin
