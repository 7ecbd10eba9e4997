// The XML file importer: client-dataset data packets with their declared columns, CACHE
// documents of lines and cells, and any XML whose root holds repeated record elements.
#pragma once

#include "transfer/TQeltDataImporter.h"
#include "transfer/TXmlDocument.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace Tallowin {

/// The layouts, tested in this order on the document element: "DATAPACKET" (records under
/// ROWDATA, columns declared under METADATA/FIELDS), "CACHE" (the LINE elements of LINES after
/// the first, whose CELL texts name the columns) and any other element (its child elements of the
/// chosen name, columns guessed from their attributes and child elements). Element and attribute
/// names are looked up exactly; the comparisons said to ignore case do. A data packet imports only
/// from a file, through LoadDataPacketFile; it is read as a stream, its rows counted but never held.
/// Other documents stay loaded as a tree until Reset. Main thread.
class TXmlImporter : public TQeltDataImporter
{
public:
    TXmlImporter();
    ~TXmlImporter() override;

    /// A data packet's ROWDATA children, else the record elements.
    qint32 Count() const override;
    /// Describes the loaded document by its layout; "The file contains no rows to import" for a
    /// cache or generic document without records.
    void Analyze() override;
    /// Resets, remembers the file name, loads the document and analyses it. "The file does not
    /// contain XML" for a file that is not well-formed XML or holds no element; a file that cannot
    /// be opened raises the file error.
    void LoadFromFile(const QString &fileName) override;
    /// The same from the stream's start, with no file name.
    void LoadFromStream(QIODevice &stream) override;
    /// A data packet: "A DATAPACKET can only be imported from a file" when it came from a stream,
    /// else LoadDataPacketFile. Other layouts: one appended record per record element; a field
    /// without a value is NULL, an empty value is '' in text fields and NULL elsewhere, other values
    /// go through SetFieldFromText; "Row %d: %s" for a record that raises (it is cancelled, the
    /// import goes on); progress after each record, stopping when the handler cancels.
    void Import(TDataSet &dataSet) override;

    /// Forgets the document, file name, rows, names, tables, selection, columns and flags.
    void Reset();

    /// Loads a data packet file into the dataset, its controls disabled meanwhile: nothing for a
    /// missing file, a file that is not well-formed XML or one without DATAPACKET. A dataset
    /// without fields takes one per FIELD ("Unsupported data type " + fieldtype for one it cannot
    /// hold); then CallCreateTable, Open, one record per ROWDATA child, values by field name when
    /// any FIELD name matches a field (else by position), and First. Errors end the load and
    /// propagate; no progress is reported. The file is read as a stream twice (checked whole, then
    /// read), so memory does not grow with it.
    static void LoadDataPacketFile(TDataSet &dataSet, const QString &fileName);

    /// What a data packet's METADATA/FIELDS child says about its column.
    struct TPacketField
    {
        bool IsField = false; // the element is a FIELD
        QString AttrName;
        QString Name; // fieldname, else attrname
        QString FieldType;
        QString SubType;
        QString Width; // as written
        bool Base64 = false;
    };

private:
    enum class TLayout { Generic, DataPacket, Cache };

    /// Reads the device whole: a data packet is summed up without a tree, anything else is
    /// loaded as one.
    void LoadDevice(QIODevice &device);
    /// Steps 2 to 6 of LoadDataPacketFile with the packet's fields already read.
    static void ImportDataPacket(TDataSet &dataSet, const QString &fileName, const std::vector<TPacketField> &fields);
    void ReadDataPacketColumns();
    void ReadCacheLines();
    void ReadElementRows();
    void InferColumns();
    /// The value of the named field in a record; nullopt for none.
    std::optional<QStringView> GetRowValue(const TXmlElement &record, const QString &fieldName) const;

    std::unique_ptr<TXmlDocument> FDocument; // null until a document other than a packet is loaded
    std::vector<TPacketField> FPacketFields; // of a data packet
    QString FFileName;                       // empty when loaded from a stream
    std::vector<TXmlElement> FRows;          // the record elements of the cache and generic layouts
    TLayout FLayout = TLayout::Generic;
    qint32 FDataPacketRows = 0;
    QStringList FCacheNames;
};

} // namespace Tallowin
