#include "values/SQLiteValueInfo.h"

namespace Tallowin {

TSQLiteAffinity AffinityFromDeclaredType(const QString &declaredType)
{
    const QString upper = declaredType.toUpper();
    const auto has = [&upper](const char *part) { return upper.contains(QLatin1String(part)); };
    if (has("INT"))
        return TSQLiteAffinity::afInteger;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return TSQLiteAffinity::afText;
    if (has("BLOB") || upper.isEmpty())
        return TSQLiteAffinity::afBlob;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return TSQLiteAffinity::afReal;
    return TSQLiteAffinity::afNumeric;
}

TSQLiteStrictType StrictTypeFromDeclaredType(const QString &declaredType)
{
    const QString upper = declaredType.trimmed().toUpper();
    if (upper == QLatin1String("INT") || upper == QLatin1String("INTEGER"))
        return TSQLiteStrictType::stInt;
    if (upper == QLatin1String("REAL"))
        return TSQLiteStrictType::stReal;
    if (upper == QLatin1String("TEXT"))
        return TSQLiteStrictType::stText;
    if (upper == QLatin1String("BLOB"))
        return TSQLiteStrictType::stBlob;
    if (upper == QLatin1String("ANY"))
        return TSQLiteStrictType::stAny;
    return TSQLiteStrictType::stNone;
}

} // namespace Tallowin
