// The separators that number and date texts are read and written with, as a small value type,
// and the process-wide copy that holds the user's choices.
#pragma once

#include <QChar>

class QLocale;

namespace Tallowin {

/// The separators of one number and date notation. A plain value, copied freely between threads.
/// Nothing reads the process locale implicitly: whoever wants the user's locale builds the
/// settings with FromLocale and passes them on (or stores them with SetUserFormatSettings).
struct TFormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';

    /// The invariant notation: "." decimal, "," thousands, "/" date and ":" time separator.
    static TFormatSettings Invariant() { return {}; }
    /// The notation of the given locale (decimal and group separators; "/" and ":" stay).
    static TFormatSettings FromLocale(const QLocale &locale);

    bool operator==(const TFormatSettings &) const = default;
};

/// The user's notation, used where a text is read "in the user's format". Invariant until the
/// application stores the user's choice; readable from any thread.
TFormatSettings UserFormatSettings();
void SetUserFormatSettings(const TFormatSettings &settings);

} // namespace Tallowin
