/*
 * Keeps the process's one detector in a function-local slot, which starts with the base class, and
 * forwards the free detection functions to it. The base class ignores its input and answers UTF-8.
 * Installing swaps the slot without a lock, so it must be done before other threads detect
 * anything.
 */
#include "foundation/TEncodingDetector.h"

#include "foundation/ECustomException.h"

#include <typeinfo>

namespace Tallowin {

namespace {

std::unique_ptr<TEncodingDetector> &InstalledDetector()
{
    static std::unique_ptr<TEncodingDetector> detector = std::make_unique<TEncodingDetector>();
    return detector;
}

} // namespace

TEncoding TEncodingDetector::GetStreamEncoding(QIODevice &) const
{
    return TEncoding::UTF8();
}

TEncoding TEncodingDetector::GetFileEncoding(const QString &) const
{
    return TEncoding::UTF8();
}

TEncoding TEncodingDetector::GetBytesEncoding(QByteArrayView) const
{
    return TEncoding::UTF8();
}

void SetEncodingDetector(std::unique_ptr<TEncodingDetector> detector)
{
    if (!detector)
        return;
    std::unique_ptr<TEncodingDetector> &installed = InstalledDetector();
    const TEncodingDetector &current = *installed;
    // The exact dynamic type decides: a plain TEncodingDetector in the slot may be replaced, a
    // descendant makes the next non-null call throw.
    if (typeid(current) != typeid(TEncodingDetector))
        throw ECustomException(QStringLiteral("Encoding detector already assigned"));
    installed = std::move(detector);
}

TEncoding DetectFileEncoding(const QString &fileName)
{
    return InstalledDetector()->GetFileEncoding(fileName);
}

TEncoding DetectBytesEncoding(QByteArrayView bytes)
{
    return InstalledDetector()->GetBytesEncoding(bytes);
}

} // namespace Tallowin
