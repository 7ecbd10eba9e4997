#include "values/TFormatSettings.h"

#include <QLocale>

#include <mutex>

namespace Tallowin {

namespace {

std::mutex &UserFormatLock()
{
    static std::mutex lock;
    return lock;
}

TFormatSettings &UserFormatStorage()
{
    static TFormatSettings settings;
    return settings;
}

// A locale's separator may in principle be longer than one character; only a single
// character can act as a separator here, so anything else keeps the invariant one.
QChar SingleChar(const QString &text, QChar fallback)
{
    return text.size() == 1 ? text.front() : fallback;
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings result;
    result.DecimalSeparator = SingleChar(locale.decimalPoint(), result.DecimalSeparator);
    result.ThousandSeparator = SingleChar(locale.groupSeparator(), result.ThousandSeparator);
    return result;
}

TFormatSettings UserFormatSettings()
{
    std::lock_guard guard(UserFormatLock());
    return UserFormatStorage();
}

void SetUserFormatSettings(const TFormatSettings &settings)
{
    std::lock_guard guard(UserFormatLock());
    UserFormatStorage() = settings;
}

} // namespace Tallowin
