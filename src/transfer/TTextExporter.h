// What every text format adds to the export loop: a delimiter, the output encoding and the
// optional byte-order mark.
#pragma once

#include "foundation/TEncoding.h"
#include "transfer/TDataSetExporter.h"

#include <QChar>
#include <QStringView>

#include <string>

namespace Tallowin {

/// The line a delimited writer builds, reused from line to line: appends copy the characters
/// into room that stays once grown. A value; one thread.
class TTextLine
{
public:
    void Clear() { FChars.clear(); }
    TTextLine &operator+=(QStringView text)
    {
        FChars.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
        return *this;
    }
    TTextLine &operator+=(QChar c)
    {
        FChars.push_back(c.unicode());
        return *this;
    }
    TTextLine &operator+=(char16_t c)
    {
        FChars.push_back(c);
        return *this;
    }
    QStringView View() const { return QStringView(FChars.data(), qsizetype(FChars.size())); }

private:
    std::u16string FChars;
};

/// Base of the delimited-text writers. Every character goes through WriteText or BufferText, so
/// the Encoding applies to all of it. Main thread only.
class TTextExporter : public TDataSetExporter
{
public:
    /// Write the encoding's byte-order mark first (the formats' header does it).
    bool WriteEncodingPreamble() const { return FWriteEncodingPreamble; }
    void SetWriteEncodingPreamble(bool value) { FWriteEncodingPreamble = value; }
    /// The field delimiter; character 0 until set.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }
    /// UTF-8 until set.
    const TEncoding &Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding &value);

protected:
    /// Writes what BufferText holds; a format that overrides it calls it last.
    void WriteFooter(QIODevice &stream) override;

    /// The encoding's byte-order mark; nothing for an encoding without one.
    void WritePreamble(QIODevice &stream);
    /// The text in the encoding; characters it cannot represent are replaced as its encoder
    /// does. An empty text writes nothing. What BufferText holds is written first.
    void WriteText(QIODevice &stream, QStringView text);
    /// The same bytes as WriteText, gathered and written in large blocks: when enough have
    /// gathered and by FlushText (WriteFooter does it).
    void BufferText(QIODevice &stream, QStringView text);
    void FlushText(QIODevice &stream);

private:
    /// How BufferText encodes: the text's own code units for UTF-16 in the machine's byte
    /// order, ASCII as it is for UTF-8, otherwise through the encoding.
    enum class TFastPath : quint8 { None, Utf8, Utf16Native };

    bool FWriteEncodingPreamble = false;
    QChar FDelimiter;
    TEncoding FEncoding;
    TFastPath FFastPath = TFastPath::Utf8;
    QByteArray FPending;
};

} // namespace Tallowin
