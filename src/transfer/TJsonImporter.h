// The JSON file importer: finds the array of records in a JSON file of any of the usual
// shapes, describes its columns and appends its records to a dataset.
#pragma once

#include "transfer/TQeltDataImporter.h"

#include <memory>

namespace Tallowin {

class TJsonDocument;
class TJsonValue;

/// The shapes, tested in this order: a root array (its elements); an object with a "rows"
/// array (that array, with columns its "columns" may declare); an object with array members
/// (the selected one; every array member is a table when there are several); an object without
/// arrays (itself as the only record). Only object elements are imported; other elements count
/// as records but are skipped. Member lookups are exact and take the first member of a name.
/// Main thread.
class TJsonImporter : public TQeltDataImporter
{
public:
    TJsonImporter();
    ~TJsonImporter() override;

    qint32 Count() const override;
    /// "The file does not contain JSON" without a parsed text; "The file contains no rows to
    /// import" without records.
    void Analyze() override;
    /// Resets, reads the file in its encoding (a byte-order mark, else the detected one),
    /// parses it and analyses it. Malformed JSON is reported by Analyze.
    void LoadFromFile(const QString &fileName) override;
    /// Resets, reads the whole stream from its start as UTF-8, parses it and analyses it.
    void LoadFromStream(QIODevice &stream) override;
    /// Appends the records: "Row %d: %s" for a record that raises (it is cancelled, the import
    /// goes on), "Row %d is not an object and was skipped" for other elements; progress after
    /// each object, stopping when the handler cancels.
    void Import(TDataSet &dataSet) override;

    /// Forgets records, tables, selection, owned values and columns; clears DeclaredColumns
    /// and Canceled.
    void Reset();

private:
    void LoadUtf8(const QByteArray &utf8);
    void FindRows();
    void ReadDeclaredColumns();
    void InferColumns();

    std::unique_ptr<TJsonDocument> FRoot; // absent when the text is not JSON
    /// The array of records, a view into FRoot or FOwnedRows; null without records.
    std::unique_ptr<TJsonValue> FRows;
    std::unique_ptr<TJsonDocument> FOwnedRows; // the single-object shape's one-record array
    bool FRowsFromRowsKey = false;
};

} // namespace Tallowin
