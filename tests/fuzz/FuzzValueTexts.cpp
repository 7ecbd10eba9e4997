// The date and number texts: every kind of stored number and every text reads without raising,
// and a date read is one the conversions can show.
#include "FuzzInput.h"
#include "values/DayCount.h"
#include "values/NumberParsing.h"
#include "values/StoredDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Tallowin;
    const QString text = Fuzz::InputText(data, size);
    double number = 0;
    (void)TryStrToFloat(text, number, TFormatSettings::Invariant());
    (void)TryStrToFloatGrouped(text, number, TFormatSettings::Invariant());
    for (const TNumTimeType kind :
         {TNumTimeType::ntJulianDay, TNumTimeType::ntUnixTimeSec, TNumTimeType::ntUnixTimeMilliSec,
          TNumTimeType::ntUnixTimeMicroSec, TNumTimeType::ntBorland, TNumTimeType::ntMicrosoftTicks}) {
        const TDateTime value = TextToDateTime(text, kind, TFormatSettings::Invariant());
        (void)DateTimeToISOText(value); // raises for a value no date shows
    }
    return 0;
}
