// A text encoding as a small value: what it decodes and encodes, and its byte-order mark.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Tallowin {

/// UTF-8, UTF-16 in either byte order, the ANSI code page (Windows-1252) or any other encoding
/// iconv knows by name. A value, copied freely; usable on any thread.
class TEncoding
{
public:
    /// UTF-8.
    TEncoding();

    static TEncoding UTF8();
    static TEncoding UTF16LE();
    static TEncoding UTF16BE();
    /// Windows-1252, the code page of text files written without a mark by older tools.
    static TEncoding Ansi();
    /// The encoding iconv knows by that name ("ISO-8859-2", "SHIFT_JIS", "UTF-8", ...).
    static TEncoding FromName(const QByteArray &name);

    /// The encoding's name as iconv spells it ("UTF-8", "UTF-16LE", "WINDOWS-1252", ...).
    const QByteArray &Name() const { return FName; }
    /// The byte-order mark written before the text (EF BB BF, FF FE, FE FF); empty for the rest.
    QByteArray Preamble() const;

    /// All bytes as text; bytes that are no character of the encoding become U+FFFD (Windows-1252
    /// keeps the five bytes it leaves undefined as their own value). A mark is not removed.
    QString Decode(QByteArrayView bytes) const;
    /// The longest start of bytes that ends with a whole character, decoded; covered receives
    /// its length in bytes (a character cut at the end is left out).
    QString DecodeWhole(QByteArrayView bytes, qsizetype &covered) const;
    /// The text's bytes, without a mark; characters the encoding lacks become "?".
    QByteArray Encode(QStringView text) const;

    /// The encoding whose mark starts bytes (UTF-8, UTF-16LE, UTF-16BE) and the mark's length;
    /// false when bytes start with none.
    static bool FromByteOrderMark(QByteArrayView bytes, TEncoding &encoding, qsizetype &markLength);

    friend bool operator==(const TEncoding &a, const TEncoding &b) { return a.FName == b.FName; }

private:
    enum class TKind { Utf8, Utf16LE, Utf16BE, Other };
    TEncoding(TKind kind, QByteArray name) : FKind(kind), FName(std::move(name)) {}

    TKind FKind = TKind::Utf8;
    QByteArray FName;
};

} // namespace Tallowin
