// The JSON dataset document: column descriptions and rows in one document that becomes a dataset
// again with the same field types.
#pragma once

#include "transfer/TDataSetExporter.h"
#include "values/TFieldType.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace Tallowin {

/// Writes {"columns": [{"name", "type", "size"}, ...], "rows": [{field: value, ...}, ...]} as
/// UTF-8 without byte-order mark. Fields of types without a type name (TimeStamp among them),
/// and Blob and Graphic fields without IncludeBlobs, are in neither array; NULL values leave
/// their key out. The document is written as it goes, one row at a time, and the text equals
/// the one the whole tree would give: indented by the JSON library with 2 blanks per level, or
/// compact and pure ASCII (control characters and every character above 127 escaped, the latter
/// as \u sequences). Because the
/// footer runs after a failure too, a failed export still leaves a whole document with the rows
/// written before it. Main thread only.
class TJSONExporter : public TDataSetExporter
{
public:
    /// How values that are themselves JSON are written.
    enum TJsonValues : qint8 {
        /// JSON text values and JSONB blobs embedded as JSON.
        JsonEmbedded = 0,
        /// JSON text as a string, JSONB blobs as their JSON text in a string.
        JsonAsText = 1,
        /// Nothing is JSON: binary values Base64, texts strings (the clipboard copy).
        JsonNever = 2,
    };

    bool Indented() const { return FIndented; }
    void SetIndented(bool value) { FIndented = value; }
    int JsonValues() const { return FJsonValues; }
    /// 0, 1 or 2; anything else counts as 2.
    void SetJsonValues(int value) { FJsonValues = value; }

    TJSONExporter();
    ~TJSONExporter() override;

    /// The "type" of a field type; empty for a type that is not exported.
    static QString TypeName(TFieldType type);

protected:
    void BeginExport(QIODevice &stream) override;
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;
    void WriteFooter(QIODevice &stream) override;

private:
    struct TColumn
    {
        TField *Field = nullptr;
        size_t Index = 0;         // the field's position in ExportFields
        std::string Key;          // the key as written, with its colon (and blank when indented)
        size_t Group = 0;         // the first column of this name
        std::vector<size_t> Same; // for that first column: every column of the name, in order
    };
    struct TWriter;
    void WriteDocumentStart();
    void WriteValue(const TColumn &column);
    void WriteString(const QString &text);
    void WriteBinary(TField *field, const QByteArray &bytes);
    /// Writes what has gathered once it is large; everything when all is set.
    void Flush(QIODevice &stream, bool all);

    bool FIndented = true;
    int FJsonValues = JsonEmbedded;
    int FMode = JsonEmbedded;
    std::vector<TColumn> FColumns;
    bool FSameNames = false;            // some name is given more than once
    std::vector<quint64> FGroupWritten; // per column: the row that wrote its name's key
    bool FStarted = false;
    bool FHeaderWritten = false;
    qint64 FRowsWritten = 0;
    std::string FOut; // written but not yet on the stream
    std::unique_ptr<TWriter> FWriter;
};

/// Exports the dataset's visible data fields, every record, to the file (replaced); no
/// progress, no error log. jsonValues as TJSONExporter::JsonValues.
void ExportDataSetToJSONFile(TDataSet *dataSet, const QString &fileName, bool includeBlobs, bool indented,
                             int jsonValues);

} // namespace Tallowin
