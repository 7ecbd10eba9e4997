/*
 * Turns a floating-point field's value into text and keeps its scale within bounds. Both SetScale
 * versions end in SetScaleValue, which announces real changes only; GetText tries a format text
 * first, then currency digits, then general notation.
 */
#include "datasets/TDLFloatField.h"

#include <QLocale>

#include <algorithm>

namespace Tallowin {

QString FormatFloatText(const QString &format, double value)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts "0" and "#" alike and stops at the first other character: "#,##0.0#" gives two
    // decimals and grouping.
    if (point >= 0)
        for (qsizetype i = point + 1;
             i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    const bool grouped = format.left(point >= 0 ? point : format.size()).contains(QLatin1Char(','));
    QLocale locale;
    if (grouped)
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    else
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

void TDLFloatField::SetScaleValue(int value)
{
    if (value == FScale)
        return;
    FScale = value;
    NotifyPropertyChanged(QStringLiteral("Scale"));
}

void TDLFloatField::SetScale(int value)
{
    // Needs a Precision() of at least 0; with 15, a value of 20 becomes 15 and -3 becomes 0.
    SetScaleValue(std::clamp(value, 0, Precision()));
}

void TDLCurrencyField::SetScale(int value)
{
    // No lower bound here, so -1 passes through and GetText then uses 2 digits.
    SetScaleValue(std::min(value, Precision()));
}

void TDLFloatField::GetText(QString &text, bool displayText) const
{
    QVariant data;
    if (!GetData(&data)) {
        text.clear();
        return;
    }
    const double value = data.toDouble();
    const QString format = displayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    if (!format.isEmpty()) {
        text = FormatFloatText(format, value);
        return;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (Currency()) {
        const int digits = FScale < 0 ? 2 : FScale;
        text = displayText ? QLocale().toCurrencyString(value, QString(), digits) : locale.toString(value, 'f', digits);
        return;
    }
    text = locale.toString(value, 'g', Precision());
}

} // namespace Tallowin
