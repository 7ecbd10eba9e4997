#include "values/TFormatSettings.h"

#include <QLocale>

#include <atomic>
#include <cstdint>

namespace Tallowin {

namespace {

// The four separators packed into one word, so that the number texts that ask for them (once for
// every REAL cell the grid shows) read them without a lock and never see half of a change.
std::uint64_t Pack(const TFormatSettings &settings)
{
    return std::uint64_t(settings.DecimalSeparator.unicode()) |
           std::uint64_t(settings.ThousandSeparator.unicode()) << 16 |
           std::uint64_t(settings.DateSeparator.unicode()) << 32 |
           std::uint64_t(settings.TimeSeparator.unicode()) << 48;
}

TFormatSettings Unpack(std::uint64_t packed)
{
    TFormatSettings settings;
    settings.DecimalSeparator = QChar(char16_t(packed & 0xFFFF));
    settings.ThousandSeparator = QChar(char16_t(packed >> 16 & 0xFFFF));
    settings.DateSeparator = QChar(char16_t(packed >> 32 & 0xFFFF));
    settings.TimeSeparator = QChar(char16_t(packed >> 48 & 0xFFFF));
    return settings;
}

std::atomic<std::uint64_t> &UserFormatStorage()
{
    static std::atomic<std::uint64_t> settings{Pack(TFormatSettings())};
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
    return Unpack(UserFormatStorage().load(std::memory_order_acquire));
}

void SetUserFormatSettings(const TFormatSettings &settings)
{
    UserFormatStorage().store(Pack(settings), std::memory_order_release);
}

} // namespace Tallowin
