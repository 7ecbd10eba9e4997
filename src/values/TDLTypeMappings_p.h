// ASCII case rules of declared type names, shared by the type-mapping lists of this subsystem.
#pragma once

#include <QString>

namespace Tallowin::Detail {

/// Upper-cases the ASCII letters a-z only; every other character stays.
inline QString AsciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &ch : result) {
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(static_cast<char16_t>(ch.unicode() - (u'a' - u'A')));
    }
    return result;
}

/// Equal when equal after AsciiUpper.
inline bool AsciiSameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

/// Orders by AsciiUpper, code unit by code unit: negative, 0 or positive.
inline int AsciiCompareText(const QString &a, const QString &b)
{
    return AsciiUpper(a).compare(AsciiUpper(b), Qt::CaseSensitive);
}

} // namespace Tallowin::Detail
