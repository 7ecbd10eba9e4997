#include "foundation/TextFiles.h"

#include "foundation/ECustomException.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace Tallowin {

QString DecodeAnsiText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (converter == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dest = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &dest, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // The five bytes Windows-1252 leaves undefined keep their value, as the code page's
        // best-fit table does.
        *dest++ = *in;
        *dest++ = 0;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    const qsizetype written = out.size() - qsizetype(outLeft);
    return QString(reinterpret_cast<const QChar *>(out.constData()), written / 2);
}

QString ReadTextFromStream(QIODevice &stream)
{
    const QByteArray bytes = stream.readAll();
    if (bytes.isEmpty())
        return QString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return DecodeAnsiText(bytes);
}

QString LoadTextFromFileWithAnsiDefault(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return ReadTextFromStream(file);
}

} // namespace Tallowin
