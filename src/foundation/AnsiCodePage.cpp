#include "AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>

namespace Tallowin {

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

QByteArray ToAnsiCodePage(const QString &text)
{
    QString prepared = text;
    prepared.replace(QChar(0x03BC), QChar(0x00B5));
    QByteArray input = prepared.toUtf8();
    QByteArray output;
    if (input.isEmpty()) {
        return output;
    }
    const iconv_t converter = iconv_open("WINDOWS-1252", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converter: ASCII stays, everything else is unknown.
        for (const QChar c : prepared) {
            output.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        }
        return output;
    }
    // Every UTF-8 sequence becomes at most one byte.
    output.resize(input.size());
    char *in = input.data();
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    char *out = output.data();
    std::size_t outLeft = static_cast<std::size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            break;
        }
        // A character the code page lacks: one "?" for the whole sequence.
        const std::size_t skip = std::min(Utf8SequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        if (outLeft == 0) {
            break;
        }
        *out++ = '?';
        --outLeft;
    }
    iconv_close(converter);
    output.truncate(static_cast<qsizetype>(out - output.data()));
    return output;
}

} // namespace Tallowin
