#include "transfer/TTextParser.h"

namespace Tallowin {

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
    const auto endsUnquoted = [delimiterUnit](char16_t u) {
        return u == delimiterUnit || u == u'"' || u == u'\r' || u == u'\n' || u == 0;
    };
    const auto endsQuoted = [](char16_t u) { return u == u'"' || u == 0; };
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
