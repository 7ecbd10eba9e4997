#include "transfer/TTextExporter.h"

#include <QScopeGuard>
#include <QSysInfo>

#include <cstring>

namespace Tallowin {

namespace {

/// Gathered bytes are written once they pass this size.
constexpr qsizetype FlushSize = 64 * 1024;

} // namespace

void TTextExporter::SetEncoding(const TEncoding &value)
{
    FEncoding = value;
    if (FEncoding == TEncoding::UTF8())
        FFastPath = TFastPath::Utf8;
    else if (FEncoding == (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TEncoding::UTF16LE() : TEncoding::UTF16BE()))
        FFastPath = TFastPath::Utf16Native;
    else
        FFastPath = TFastPath::None;
}

void TTextExporter::WriteFooter(QIODevice &stream)
{
    FlushText(stream);
}

void TTextExporter::WritePreamble(QIODevice &stream)
{
    FlushText(stream);
    WriteBytes(stream, FEncoding.Preamble());
}

void TTextExporter::WriteText(QIODevice &stream, QStringView text)
{
    FlushText(stream);
    if (text.isEmpty())
        return;
    WriteBytes(stream, FEncoding.Encode(text));
}

void TTextExporter::BufferText(QIODevice &stream, QStringView text)
{
    if (text.isEmpty())
        return;
    switch (FFastPath) {
    case TFastPath::Utf16Native: {
        const qsizetype bytes = text.size() * qsizetype(sizeof(char16_t));
        const qsizetype at = FPending.size();
        FPending.resize(at + bytes);
        std::memcpy(FPending.data() + at, text.utf16(), size_t(bytes));
        break;
    }
    case TFastPath::Utf8: {
        // ASCII is its own UTF-8: narrowed in one pass, which is taken back for any other text.
        const qsizetype at = FPending.size();
        FPending.resize(at + text.size());
        char *out = FPending.data() + at;
        char16_t any = 0;
        for (const QChar c : text) {
            any |= c.unicode();
            *out++ = char(c.unicode());
        }
        if (any >= 0x80) {
            FPending.resize(at);
            FPending += FEncoding.Encode(text);
        }
        break;
    }
    case TFastPath::None:
        FPending += FEncoding.Encode(text);
        break;
    }
    if (FPending.size() >= FlushSize)
        FlushText(stream);
}

void TTextExporter::FlushText(QIODevice &stream)
{
    if (FPending.isEmpty())
        return;
    // Emptied also when the write fails, so the footer does not write the same bytes again.
    const auto emptied = qScopeGuard([this] { FPending.resize(0); });
    WriteBytes(stream, FPending);
}

} // namespace Tallowin
