// Date, time and date-time fields that show and accept ISO texts and the configured numeric
// forms of stored dates.
#pragma once

#include "platform/dataaccess/TFieldClasses.h"

namespace Tallowin {

/// The system's ftDateTime field (and the base of its date and time fields). Owned by its
/// dataset; used on the dataset's thread.
class TDLDateTimeField : public TDateTimeField
{
public:
    TDLDateTimeField() : TDateTimeField(TFieldType::ftDateTime) {}

protected:
    explicit TDLDateTimeField(TFieldType dataType) : TDateTimeField(dataType) {}
    /// The ISO text of the value (date, time or both); empty for null. Display and edit text
    /// are the same.
    void GetText(QString &text, bool displayText) const override;
    /// Empty text makes the field null. Other text is read as an ISO date, time or date-time, or
    /// as a number of the configured numeric kind; text that cannot be read raises
    /// "Invalid date/time value: <text>" and leaves the field unchanged.
    void SetAsStringValue(const QString &value) override;
};

class TDLDateField : public TDLDateTimeField
{
public:
    TDLDateField() : TDLDateTimeField(TFieldType::ftDate) {}
};

class TDLTimeField : public TDLDateTimeField
{
public:
    TDLTimeField() : TDLDateTimeField(TFieldType::ftTime) {}
};

/// Whether a date or time text can be read by TextToDateTime (which gives 0 for what it cannot
/// read, and also for 1899-12-30 00:00 itself).
bool IsReadableDateTimeText(const QString &text);

} // namespace Tallowin
