/*
 * Keeps the target and source description of an export, announcing real changes only, and converts
 * option values between Booleans and their stored texts.
 */
#include "transfer/TExportOptions.h"

#include "foundation/IKeyValueSettings.h"

namespace Tallowin {

void TExportOptions::SetFileName(const QString &value)
{
    if (value == FFileName)
        return;
    FFileName = value;
    NotifyPropertyChanged(QStringLiteral("FileName"));
}

void TExportOptions::SetSource(const QString &value)
{
    if (value == FSource)
        return;
    FSource = value;
    NotifyPropertyChanged(QStringLiteral("Source"));
}

bool ReadBooleanText(const QString &text, bool fallback)
{
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    // Numbers are tried first: "-1" and " 2 " give true, "0" gives false. A number too large for
    // qlonglong does not parse, matches neither word and ends in the fallback.
    const qlonglong number = trimmed.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool LoadBooleanOption(const IKeyValueSettings &settings, const QString &key, bool fallback)
{
    return ReadBooleanText(settings.GetValues(key), fallback);
}

} // namespace Tallowin
