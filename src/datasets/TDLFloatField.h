// Float and currency fields with a scale: the digits after the decimal point shown.
#pragma once

#include "platform/dataaccess/TFieldClasses.h"

namespace Tallowin {

/// The system's ftFloat field. Scale is -1 until set (the SQL dataset sets it to the declared
/// scale of the column). Owned by its dataset; used on the dataset's thread.
class TDLFloatField : public TFloatField
{
public:
    TDLFloatField() : TFloatField(TFieldType::ftFloat) {}
    int Scale() const { return FScale; }
    /// Clamped to 0..Precision; a change is announced as "Scale".
    virtual void SetScale(int value);

protected:
    explicit TDLFloatField(TFieldType dataType) : TFloatField(dataType) {}
    /// Empty for null; DisplayFormat (display, or when there is no EditFormat) or EditFormat
    /// when set; otherwise currency/fixed (currency fields) or general format with Scale digits.
    void GetText(QString &text, bool displayText) const override;
    void SetScaleValue(int value);

private:
    int FScale = -1;
};

/// The system's ftCurrency field: negative scales stay (-1 returns to the locale's currency digits).
class TDLCurrencyField : public TDLFloatField
{
public:
    TDLCurrencyField() : TDLFloatField(TFieldType::ftCurrency) { SetCurrency(true); }
    void SetScale(int value) override;
};

/// A float as text by a format text: the digits after "." in the format give the decimals, a ","
/// in the integer part groups thousands; the user's locale gives the separators.
QString FormatFloatText(const QString &format, double value);

} // namespace Tallowin
