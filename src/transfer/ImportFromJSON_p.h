// The record reader behind FillRecordFromJSON, prepared once per dataset so that importers
// filling many records look each field's name up once per document.
#pragma once

#include "platform/json/TJsonDocument.h"
#include "transfer/ImportFromJSON.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <vector>

namespace Tallowin {

/// The tree of bytes read as UTF-8 text: bytes that are not UTF-8 are first read as the UTF-8
/// decoder reads them (U+FFFD for each fault). Null when the text is not JSON.
std::unique_ptr<TJsonDocument> ParseUtf8Leniently(QByteArray bytes);

/// The writable data fields of a dataset and how each takes a JSON value. Valid while the
/// dataset keeps its field list (FieldListVersion); the dataset's thread.
class TJsonRecordReader
{
public:
    TJsonRecordReader(TDataSet &dataSet, TQeltJsonDocumentToBytes converter);

    /// Fills the current record from one row object (FillRecordFromJSON).
    void Fill(const TJsonValue &row);

private:
    struct TTarget
    {
        TField *Field = nullptr;
        std::string Name;
        std::uint32_t NameId = TJsonValue::NoName;
    };
    void SetField(TField &field, const TJsonValue &value) const;

    std::vector<TTarget> FTargets;
    TQeltJsonDocumentToBytes FConverter;
    TJsonValue FIdsOf; // a value of the document the cached name ids belong to
};

} // namespace Tallowin
