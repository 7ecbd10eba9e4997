// The options of the JSON export: how values are written, whether binary columns go along, and
// whether the document is indented.
#pragma once

#include "transfer/TExportOptions.h"

namespace Tallowin {

/// The JSON export's choices, kept under "JSONExportValues", "JSONExportIncludeBlobs" and
/// "JSONExportIndented". Owned by the export command; main thread.
class TJsonExportOptions : public TExportOptions
{
    Q_OBJECT
public:
    /// Values embedded as JSON values, or written as JSON-escaped strings.
    enum class TJsonExportValues { jevEmbedded, jevText };
    Q_ENUM(TJsonExportValues)

private:
    Q_PROPERTY(Tallowin::TJsonExportOptions::TJsonExportValues JsonValues READ JsonValues WRITE SetJsonValues)
    Q_PROPERTY(bool IncludeBlobs READ IncludeBlobs WRITE SetIncludeBlobs)
    Q_PROPERTY(bool Indented READ Indented WRITE SetIndented)

public:
    Q_INVOKABLE explicit TJsonExportOptions(QObject *parent = nullptr) : TExportOptions(parent) {}

    TJsonExportValues JsonValues() const { return FJsonValues; }
    void SetJsonValues(TJsonExportValues value);
    bool IncludeBlobs() const { return FIncludeBlobs; }
    void SetIncludeBlobs(bool value);
    bool Indented() const { return FIndented; }
    void SetIndented(bool value);

    /// The exporter's value mode: 1 for jevText, else 0.
    int ValueFormat() const { return FJsonValues == TJsonExportValues::jevText ? 1 : 0; }

    /// Reads the three keys: exactly "text" gives jevText (anything else jevEmbedded); the
    /// Booleans are Boolean texts defaulting to on.
    void Load(const IKeyValueSettings &settings);
    /// Writes "embedded" or "text" and the Booleans as "-1" or "0".
    void Save(IKeyValueSettings &settings) const;

private:
    TJsonExportValues FJsonValues = TJsonExportValues::jevEmbedded;
    bool FIncludeBlobs = true;
    bool FIndented = true;
};

} // namespace Tallowin
