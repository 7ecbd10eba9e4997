#include "foundation/TEncoding.h"

#include "foundation/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace Tallowin {

namespace {

const QByteArray AnsiName = QByteArrayLiteral("WINDOWS-1252");

// Decoding without state, converting a leading U+FEFF like any other character: the caller
// decides what a mark means.
QString DecodeWithQt(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The number of leading bytes of a UTF-8 text that end with a whole sequence.
qsizetype WholeUtf8Length(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    qsizetype continuation = 0;
    while (continuation < 3 && continuation < size &&
           (static_cast<unsigned char>(bytes[size - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    if (continuation == size)
        return size;
    const auto lead = static_cast<unsigned char>(bytes[size - 1 - continuation]);
    qsizetype needed = 1;
    if (lead >= 0xF0)
        needed = 4;
    else if (lead >= 0xE0)
        needed = 3;
    else if (lead >= 0xC0)
        needed = 2;
    return continuation + 1 < needed ? size - 1 - continuation : size;
}

// The number of leading bytes of a UTF-16 text that end with a whole character: an odd byte or
// a high surrogate at the end is cut.
qsizetype WholeUtf16Length(QByteArrayView bytes, bool bigEndian)
{
    qsizetype size = bytes.size() & ~qsizetype(1);
    if (size >= 2) {
        const auto high = static_cast<unsigned char>(bytes[size - (bigEndian ? 2 : 1)]);
        if (high >= 0xD8 && high <= 0xDB)
            size -= 2;
    }
    return size;
}

// One iconv conversion of input into a growing output. At a sequence the converter rejects,
// or one cut at the end (incomplete), onReject(in, inLeft, incomplete) appends its stand-in to
// the output and returns how many input bytes it takes, or -1 to stop there. Returns the bytes
// of input converted (or stood in for).
class TIconvRun
{
public:
    TIconvRun(iconv_t converter, qsizetype sizeHint) : FConverter(converter), FOut(sizeHint + 16, Qt::Uninitialized) {}

    template <class TOnReject> qsizetype Convert(QByteArrayView input, TOnReject onReject)
    {
        char *in = const_cast<char *>(input.data());
        size_t inLeft = size_t(input.size());
        while (inLeft > 0) {
            if (Step(&in, &inLeft))
                break;
            if (errno == E2BIG) {
                FOut.resize(FOut.size() * 2);
                continue;
            }
            if (errno != EILSEQ && errno != EINVAL)
                break;
            const qsizetype taken = onReject(in, qsizetype(inLeft), errno == EINVAL);
            if (taken < 0)
                break;
            in += taken;
            inLeft -= size_t(std::min(taken, qsizetype(inLeft)));
        }
        // The shift state back to the initial one (stateful encodings such as ISO-2022).
        while (!Step(nullptr, nullptr) && errno == E2BIG)
            FOut.resize(FOut.size() * 2);
        return input.size() - qsizetype(inLeft);
    }

    /// Appends bytes of a stand-in.
    void Append(const char *bytes, qsizetype size)
    {
        if (FOut.size() - FWritten < size)
            FOut.resize(FOut.size() * 2 + size);
        memcpy(FOut.data() + FWritten, bytes, size_t(size));
        FWritten += size;
    }

    QByteArray Result() const { return FOut.first(FWritten); }

private:
    bool Step(char **in, size_t *inLeft)
    {
        char *dest = FOut.data() + FWritten;
        size_t outLeft = size_t(FOut.size() - FWritten);
        const size_t result = iconv(FConverter, in, inLeft, &dest, &outLeft);
        FWritten = FOut.size() - qsizetype(outLeft);
        return result != size_t(-1);
    }

    iconv_t FConverter;
    QByteArray FOut;
    qsizetype FWritten = 0;
};

// Decoding through iconv. Windows-1252 keeps its five undefined bytes as their own value, as
// the code page's best-fit table does; other encodings give U+FFFD for a byte they reject.
// covered (when given) receives the bytes decoded: a character cut at the end stops there.
QString DecodeWithIconv(const QByteArray &name, QByteArrayView bytes, qsizetype *covered)
{
    if (covered != nullptr)
        *covered = bytes.size();
    if (bytes.isEmpty())
        return QString();
    iconv_t converter = iconv_open("UTF-16LE", name.constData());
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes.data(), bytes.size());
    const bool keepUndefined = name == AnsiName;
    TIconvRun run(converter, bytes.size() * 2);
    const qsizetype converted = run.Convert(bytes, [&](const char *in, qsizetype, bool incomplete) -> qsizetype {
        if (incomplete && covered != nullptr)
            return -1;
        const char16_t replacement = keepUndefined ? char16_t(static_cast<unsigned char>(*in)) : char16_t(0xFFFD);
        const char unit[2] = {char(replacement & 0xFF), char(replacement >> 8)};
        run.Append(unit, 2);
        return 1;
    });
    iconv_close(converter);
    if (covered != nullptr)
        *covered = converted;
    const QByteArray out = run.Result();
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

QByteArray EncodeWithIconv(const QByteArray &name, QStringView text)
{
    iconv_t converter = iconv_open(name.constData(), "UTF-16LE");
    if (converter == iconv_t(-1))
        return text.toLatin1();
    TIconvRun run(converter, text.size() * 4);
    const QByteArrayView input(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    run.Convert(input, [&run](const char *in, qsizetype inLeft, bool) -> qsizetype {
        // A character the encoding lacks: one "?" for the whole character.
        const auto unit =
            static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        run.Append("?", 1);
        return (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) ? 4 : 2;
    });
    iconv_close(converter);
    return run.Result();
}

} // namespace

TEncoding::TEncoding() : FName(QByteArrayLiteral("UTF-8")) {}

TEncoding TEncoding::UTF8()
{
    return TEncoding();
}

TEncoding TEncoding::UTF16LE()
{
    return TEncoding(TKind::Utf16LE, QByteArrayLiteral("UTF-16LE"));
}

TEncoding TEncoding::UTF16BE()
{
    return TEncoding(TKind::Utf16BE, QByteArrayLiteral("UTF-16BE"));
}

TEncoding TEncoding::Ansi()
{
    return TEncoding(TKind::Other, AnsiName);
}

TEncoding TEncoding::FromName(const QByteArray &name)
{
    const QByteArray upper = name.trimmed().toUpper();
    if (upper == "UTF-8" || upper == "UTF8")
        return UTF8();
    if (upper == "UTF-16LE" || upper == "UTF-16")
        return UTF16LE();
    if (upper == "UTF-16BE")
        return UTF16BE();
    if (upper == "WINDOWS-1252" || upper == "CP1252")
        return Ansi();
    return TEncoding(TKind::Other, upper);
}

QByteArray TEncoding::Preamble() const
{
    switch (FKind) {
    case TKind::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case TKind::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case TKind::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case TKind::Other:
        break;
    }
    return QByteArray();
}

bool TEncoding::FromByteOrderMark(QByteArrayView bytes, TEncoding &encoding, qsizetype &markLength)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = UTF8();
        markLength = 3;
        return true;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = UTF16LE();
        markLength = 2;
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = UTF16BE();
        markLength = 2;
        return true;
    }
    return false;
}

QString TEncoding::Decode(QByteArrayView bytes) const
{
    switch (FKind) {
    case TKind::Utf8:
        return DecodeWithQt(QStringConverter::Utf8, bytes);
    case TKind::Utf16LE:
        return DecodeWithQt(QStringConverter::Utf16LE, bytes);
    case TKind::Utf16BE:
        return DecodeWithQt(QStringConverter::Utf16BE, bytes);
    case TKind::Other:
        break;
    }
    return DecodeWithIconv(FName, bytes, nullptr);
}

QString TEncoding::DecodeWhole(QByteArrayView bytes, qsizetype &covered) const
{
    switch (FKind) {
    case TKind::Utf8:
        covered = WholeUtf8Length(bytes);
        return DecodeWithQt(QStringConverter::Utf8, bytes.first(covered));
    case TKind::Utf16LE:
        covered = WholeUtf16Length(bytes, false);
        return DecodeWithQt(QStringConverter::Utf16LE, bytes.first(covered));
    case TKind::Utf16BE:
        covered = WholeUtf16Length(bytes, true);
        return DecodeWithQt(QStringConverter::Utf16BE, bytes.first(covered));
    case TKind::Other:
        break;
    }
    return DecodeWithIconv(FName, bytes, &covered);
}

QByteArray TEncoding::Encode(QStringView text) const
{
    if (text.isEmpty())
        return QByteArray();
    switch (FKind) {
    case TKind::Utf8:
        return text.toUtf8();
    case TKind::Utf16LE: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return encoder.encode(text);
    }
    case TKind::Utf16BE: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return encoder.encode(text);
    }
    case TKind::Other:
        break;
    }
    if (FName == AnsiName)
        return ToAnsiCodePage(text.toString());
    return EncodeWithIconv(FName, text);
}

} // namespace Tallowin
