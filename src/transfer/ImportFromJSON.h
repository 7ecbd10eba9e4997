// The JSON dataset document read back: typed fields from its "columns", records from its
// "rows", and the record reader and field factory that the file importers share.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace Tallowin {

class TDataSet;
class TField;
class TJsonValue;

/// Turns JSON text into the bytes a Blob or Graphic field stores (JSONB, say); empty for none.
using TQeltJsonDocumentToBytes = std::function<QByteArray(const QString &jsonText)>;

/// Reads the whole stream from its start as UTF-8 and fills the dataset (JSONObjectToDataSet).
/// "The file does not contain a JSON object" when the text is no JSON object.
void ImportJSONDataSet(TDataSet &dataSet, QIODevice &stream, const TQeltJsonDocumentToBytes &converter = {});

/// A dataset without fields takes one field per complete "columns" element ("Unsupported data
/// type <name>" before any row is read); a dataset with fields keeps them. Then CallCreateTable,
/// Open, one appended and posted record per "rows" element, First. A failing row raises after
/// its own pending record is cancelled; the rows posted before it stay.
void JSONObjectToDataSet(TDataSet &dataSet, const TJsonValue &object, const TQeltJsonDocumentToBytes &converter = {});

/// The field a type name (any letter case) stands for, of the dataset layer's classes, not yet
/// named or attached; null for a name it does not know. Text types give a wide string field
/// for a size other than 0, else a wide memo field.
std::unique_ptr<TField> CreateFieldForTypeName(const QString &typeName, int size);

/// Runs the dataset's invokable CreateTable() when its class has one; else does nothing.
void CallCreateTable(TDataSet &dataSet);

/// Fills the current record (insert or edit state) from one row object: every data field that
/// is not read-only takes the first member of exactly its name; a missing member or null clears
/// it. Errors: "Invalid class typecast" for a JSON value of the wrong kind, "Range check error"
/// for a 32-bit field and a number beyond 32 bits, "Invalid date/time value: <text>".
void FillRecordFromJSON(TDataSet &dataSet, const TJsonValue &row, const TQeltJsonDocumentToBytes &converter = {});

} // namespace Tallowin
