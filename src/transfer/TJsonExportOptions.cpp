/*
 * Keeps the JSON export choices in memory and copies them to and from a key-value store. Load goes
 * through the setters, which return early on an equal value, so a notification follows only a real
 * change. Save reads the fields directly and uses the same keys, so what it writes loads back as
 * the same choice.
 */
#include "transfer/TJsonExportOptions.h"

#include "foundation/IKeyValueSettings.h"

namespace Tallowin {

namespace {

const QString ValuesKey = QStringLiteral("JSONExportValues");
const QString IncludeBlobsKey = QStringLiteral("JSONExportIncludeBlobs");
const QString IndentedKey = QStringLiteral("JSONExportIndented");
const QString TextValue = QStringLiteral("text");

} // namespace

void TJsonExportOptions::SetJsonValues(TJsonExportValues value)
{
    if (value == FJsonValues)
        return;
    FJsonValues = value;
    NotifyPropertyChanged(QStringLiteral("JsonValues"));
}

void TJsonExportOptions::SetIncludeBlobs(bool value)
{
    if (value == FIncludeBlobs)
        return;
    FIncludeBlobs = value;
    NotifyPropertyChanged(QStringLiteral("IncludeBlobs"));
}

void TJsonExportOptions::SetIndented(bool value)
{
    if (value == FIndented)
        return;
    FIndented = value;
    NotifyPropertyChanged(QStringLiteral("Indented"));
}

void TJsonExportOptions::Load(const IKeyValueSettings &settings)
{
    // The comparison is case-sensitive: "Text" or an empty value loads as jevEmbedded, just like
    // the "embedded" that Save writes.
    SetJsonValues(settings.GetValues(ValuesKey) == TextValue ? TJsonExportValues::jevText
                                                             : TJsonExportValues::jevEmbedded);
    SetIncludeBlobs(LoadBooleanOption(settings, IncludeBlobsKey, true));
    SetIndented(LoadBooleanOption(settings, IndentedKey, true));
}

void TJsonExportOptions::Save(IKeyValueSettings &settings) const
{
    settings.SetValues(ValuesKey, FJsonValues == TJsonExportValues::jevText ? TextValue : QStringLiteral("embedded"));
    settings.SetValues(IncludeBlobsKey, BooleanText(FIncludeBlobs));
    settings.SetValues(IndentedKey, BooleanText(FIndented));
}

} // namespace Tallowin
