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
/// from a file, through LoadDataPacketFile; it is read as a stream, and the attributes of its rows
/// are kept (up to the holding limit) so that the import need not read the file again while it is
/// unchanged. Other documents stay loaded as a tree until Reset. Main thread.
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
    /// propagate; no progress is reported. The file is read once as a stream and checked whole, its
    /// rows' attributes kept, before any record is appended; a packet whose rows hold more than the
    /// holding limit is read a second time instead, so memory stays bounded.
    static void LoadDataPacketFile(TDataSet &dataSet, const QString &fileName);
    /// The most bytes of row attributes a load keeps (512 MiB unless set); tests lower it.
    static qint64 PacketHoldingLimit();
    static void SetPacketHoldingLimit(qint64 bytes);
    /// Whether the loaded data packet's rows are kept, so that Import need not read the file again.
    bool HoldsPacketRows() const { return FHeldRows != nullptr; }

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
    /// The rows of a loaded data packet (TXmlImporter.cpp).
    struct THeldPacketRows;

private:
    enum class TLayout { Generic, DataPacket, Cache };

    /// Reads the device whole: a data packet is summed up without a tree (its rows kept when
    /// holdPacketRows), anything else is loaded as one.
    void LoadDevice(QIODevice &device, bool holdPacketRows);
    /// Steps 2 to 6 of LoadDataPacketFile with the packet's fields already read: its rows from
    /// heldRows when given, else read from the file.
    static void ImportDataPacket(TDataSet &dataSet, const QString &fileName, const std::vector<TPacketField> &fields,
                                 const THeldPacketRows *heldRows);
    void ReadDataPacketColumns();
    void ReadCacheLines();
    void ReadElementRows();
    void InferColumns();
    /// The value of the named field in a record; nullopt for none.
    std::optional<QStringView> GetRowValue(const TXmlElement &record, const QString &fieldName) const;

    std::unique_ptr<TXmlDocument> FDocument;    // null until a document other than a packet is loaded
    std::vector<TPacketField> FPacketFields;    // of a data packet
    std::unique_ptr<THeldPacketRows> FHeldRows; // a data packet's rows read by the load, when kept
    QString FFileName;                          // empty when loaded from a stream
    std::vector<TXmlElement> FRows;             // the record elements of the cache and generic layouts
    TLayout FLayout = TLayout::Generic;
    qint32 FDataPacketRows = 0;
    QStringList FCacheNames;
};

} // namespace Tallowin
