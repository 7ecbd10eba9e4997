/*
 * Moves whole texts between strings and files or streams, with TEncoding doing the conversion. The
 * text loaders open the file through OpenedForReading and pass it to ReadTextFromStream, where a
 * byte-order mark overrides the encoding chosen beforehand. LoadUtf8FromFile reads the bytes
 * itself so that UTF-8 input skips the conversion. Saving runs through WriteTextToStream, and
 * failures to open or write surface as ECustomException.
 */
#include "foundation/TextFiles.h"

#include "foundation/ECustomException.h"
#include "foundation/TEncodingDetector.h"

#include <QFile>
#include <QFileInfo>

namespace Tallowin {

namespace {

QString OpenedForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
    return file.fileName();
}

void WriteAll(QIODevice &stream, const QByteArray &bytes)
{
    // A short count is treated like the -1 of a failed write, so a partly written text raises too.
    if (stream.write(bytes) != bytes.size())
        throw ECustomException(QStringLiteral("Cannot write the text: %1").arg(stream.errorString()));
}

} // namespace

QString DecodeAnsiText(const QByteArray &bytes)
{
    return TEncoding::Ansi().Decode(bytes);
}

qint64 GetFileSizeByName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.size() : 0;
}

void WriteTextToStream(const QString &text, QIODevice &stream, const std::optional<TEncoding> &encoding)
{
    const TEncoding used = encoding.value_or(TEncoding::UTF8());
    const QByteArray bytes = used.Encode(text);
    // Leaving before the preamble keeps an empty text from producing a file that holds only a
    // byte-order mark.
    if (bytes.isEmpty())
        return;
    WriteAll(stream, used.Preamble());
    WriteAll(stream, bytes);
}

void SaveTextToFile(const QString &text, const QString &fileName, const std::optional<TEncoding> &encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECustomException(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    WriteTextToStream(text, file, encoding);
    // QFile buffers its writes, so an error such as a full disk may appear only here; the
    // destructor's close could not report it.
    if (!file.flush())
        throw ECustomException(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

QString ReadTextFromStream(QIODevice &stream, const std::optional<TEncoding> &encoding)
{
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty())
        return QString();
    TEncoding used = encoding.value_or(TEncoding::Ansi());
    qsizetype markLength = 0;
    // The mark wins over a given or detected encoding: a file that says what it is, is that.
    TEncoding::FromByteOrderMark(bytes, used, markLength);
    // Without a mark markLength is still 0 and the whole array is decoded.
    return used.Decode(QByteArrayView(bytes).sliced(markLength));
}

QString LoadTextFromFileWithEncoding(const QString &fileName, const std::optional<TEncoding> &encoding)
{
    const TEncoding used = encoding.has_value() ? *encoding : DetectFileEncoding(fileName);
    QFile file(fileName);
    OpenedForReading(file);
    return ReadTextFromStream(file, used);
}

QByteArray LoadUtf8FromFile(const QString &fileName)
{
    QFile file(fileName);
    OpenedForReading(file);
    QByteArray bytes = file.readAll();
    TEncoding used;
    qsizetype markLength = 0;
    if (!TEncoding::FromByteOrderMark(bytes, used, markLength))
        used = DetectFileEncoding(fileName);
    // UTF-8 bytes are returned without a round trip through QString, which would replace invalid
    // sequences.
    if (used == TEncoding::UTF8())
        return markLength == 0 ? bytes : bytes.sliced(markLength);
    return used.Decode(QByteArrayView(bytes).sliced(markLength)).toUtf8();
}

QString LoadTextFromFile(const QString &fileName)
{
    return LoadTextFromFileWithEncoding(fileName, DetectFileEncoding(fileName));
}

void LoadStringsFromFile(QStringList &strings, const QString &fileName)
{
    QString text = LoadTextFromFile(fileName);
    // CR LF has to go first, or each pair would become two breaks. "a\r\nb\rc\n" turns into
    // "a\nb\nc\n", loses its last break and splits into a, b and c; "a\n\n" still gives "a" and an
    // empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting an empty text would give one empty string, so an empty file, or one with a single
    // line break, is turned into an empty list here.
    strings = text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString LoadTextFromFileWithAnsiDefault(const QString &fileName)
{
    QFile file(fileName);
    OpenedForReading(file);
    // Passing no encoding skips detection, so unmarked bytes reach the ANSI fallback.
    return ReadTextFromStream(file);
}

} // namespace Tallowin
