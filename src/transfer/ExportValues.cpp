/*
 * Sorts field types into the groups by which values are written and read, and turns doubles and
 * bytes into text. The functions keep no state and can be called in any order. The groups overlap
 * without containing one another, so a type added to one is not thereby in the others.
 */
#include "transfer/ExportValues_p.h"

#include <charconv>

namespace Tallowin::ExportValues {

bool IsBlobType(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

// ftLongWord, ftShortint, ftByte and ftSingle are not listed, although IsIntegerType or
// IsDoubleType accepts them.
bool IsCSVSupportedType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftAutoInc:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftLargeint:
    case TFieldType::ftGuid:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsTextType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        return true;
    default:
        return false;
    }
}

bool IsDoubleType(TFieldType type)
{
    return type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftSingle;
}

void AppendShortestDouble(QString &out, double value)
{
    // 64 characters are ample: the longest shortest form of a double has 24, as in
    // "-1.7976931348623157e+308". The result's error code therefore needs no test.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out += QLatin1StringView(buffer, result.ptr - buffer);
}

QString ShortestDoubleText(double value)
{
    QString text;
    AppendShortestDouble(text, value);
    return text;
}

QString Base64WithLineBreaks(const QByteArray &bytes)
{
    constexpr qsizetype LineLength = 76;
    const QByteArray plain = bytes.toBase64();
    QString text;
    // Room for the text and its breaks: 100 bytes give 136 characters, so 136 + 1 * 2 = 138,
    // filled by lines of 76 and 60 with one CR LF between them.
    text.reserve(plain.size() + plain.size() / LineLength * 2);
    for (qsizetype start = 0; start < plain.size(); start += LineLength) {
        if (start > 0)
            text += QStringLiteral("\r\n");
        text += QLatin1StringView(plain.constData() + start, std::min(LineLength, plain.size() - start));
    }
    return text;
}

} // namespace Tallowin::ExportValues
