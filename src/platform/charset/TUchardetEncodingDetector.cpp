/*
 * Reduces each request to a byte sample: a file is opened as a stream, and the stream is read up
 * to SampleSize. The sample is checked for a byte-order mark before uchardet sees it. An
 * unreadable file, an empty sample or a uchardet failure gives UTF-8.
 */
#include "platform/charset/TUchardetEncodingDetector.h"

#include <QFile>
#include <QIODevice>

#include <memory>

#include <uchardet.h>

namespace Tallowin {

namespace {

struct TUchardetDeleter
{
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

} // namespace

TEncoding TUchardetEncodingDetector::GetStreamEncoding(QIODevice &stream) const
{
    // The read moves the stream past the sample; a caller that wants the whole text must seek back
    // itself.
    return GetBytesEncoding(stream.read(SampleSize));
}

TEncoding TUchardetEncodingDetector::GetFileEncoding(const QString &fileName) const
{
    QFile file(fileName);
    // A file that cannot be read has no encoding to guess; reading it reports the error.
    if (!file.open(QIODevice::ReadOnly))
        return TEncoding::UTF8();
    return GetStreamEncoding(file);
}

TEncoding TUchardetEncodingDetector::GetBytesEncoding(QByteArrayView bytes) const
{
    TEncoding marked;
    qsizetype markLength = 0;
    if (TEncoding::FromByteOrderMark(bytes, marked, markLength))
        return marked;
    const QByteArrayView sample = bytes.first(qMin(bytes.size(), SampleSize));
    if (sample.isEmpty())
        return TEncoding::UTF8();
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, TUchardetDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), static_cast<size_t>(sample.size())) != 0)
        return TEncoding::UTF8();
    uchardet_data_end(detector.get());
    const QByteArray name(uchardet_get_charset(detector.get()));
    // uchardet returns an empty name when it has no guess. ASCII bytes mean the same in UTF-8, so
    // nothing is misread.
    if (name.isEmpty() || name.compare("ASCII", Qt::CaseInsensitive) == 0)
        return TEncoding::UTF8();
    return TEncoding::FromName(name);
}

void RegisterUchardetEncodingDetector()
{
    RegisterEncodingDetector(std::make_unique<TUchardetEncodingDetector>());
}

} // namespace Tallowin
