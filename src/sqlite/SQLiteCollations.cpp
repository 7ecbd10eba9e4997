#include "sqlite/SQLiteCollations.h"

#include "values/NumberParsing.h"
#include "values/TFormatSettings.h"

#include <QCollator>
#include <QString>

#include <cmath>

namespace Tallowin {

namespace {

// QCollator is not to be shared between threads: one pair per thread that compares.
QCollator &Collator(bool caseSensitive)
{
    thread_local QCollator noCase = [] {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }();
    thread_local QCollator withCase = [] {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);
        return collator;
    }();
    return caseSensitive ? withCase : noCase;
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int CompareTextNoCase(QStringView a, QStringView b)
{
    return Sign(Collator(false).compare(a, b));
}

int CompareTextCase(QStringView a, QStringView b)
{
    return Sign(Collator(true).compare(a, b));
}

int CompareNumericStrings(QStringView a, QStringView b)
{
    const TFormatSettings format = UserFormatSettings();
    double x = 0;
    double y = 0;
    // An unordered pair would answer "less" both ways and break the engine's sort: NaN is text.
    if (TryStrToFloat(a.toString(), x, format) && TryStrToFloat(b.toString(), y, format) && !std::isnan(x) &&
        !std::isnan(y)) {
        if (x < y)
            return -1;
        return x > y ? 1 : 0;
    }
    return CompareTextNoCase(a, b);
}

} // namespace Tallowin
