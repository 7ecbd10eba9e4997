// The XML data packet of a dataset (DATAPACKET version 2.0): the column descriptions under
// METADATA and one ROW per record with an attribute per column, as client datasets read them.
#pragma once

#include "transfer/TDataSetExporter.h"
#include "values/TFieldType.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace Tallowin {

/// The document is built in memory and written by the footer: the bytes EF BB BF, the declaration
/// `<?xml version="1.0" encoding="utf-8" standalone="yes"?>`, then DATAPACKET(Version) >
/// METADATA > FIELDS > FIELD* and ROWDATA > ROW*, with no whitespace between elements. FIELD
/// attributes in the order fieldtype, attrname, fieldname (when it differs), WIDTH (text
/// columns), SUBTYPE, encoding; ROW attributes in column order, none for NULL. Types without a
/// fieldtype (Smallint, Word, AutoInc, FixedChar, TimeStamp, FixedWideChar and those outside the
/// exportable set) are left out, Blob and Graphic without IncludeBlobs too. A column with a value
/// XML cannot carry is written as Base64 of each value's UTF-8 bytes, marked encoding="base64".
/// Floating-point values are the shortest text that reads back to the same double, with ".", on
/// any locale. Because the footer runs after a failure too, a failed export still writes a whole
/// document with the records before it. Main thread only.
class TXMLExporter : public TDataSetExporter
{
public:
    /// The attribute name of a field: ASCII letters and digits kept, everything else "_"; while
    /// that equals (ignoring case) one of taken, the first free counter 1, 2, ... is appended.
    static QString MakeAttrName(const QString &fieldName, const QStringList &taken);

protected:
    void BeginExport(QIODevice &stream) override;
    void WriteHeader(QIODevice &stream) override;
    void WriteRecord(QIODevice &stream, qint64 recordNumber) override;
    void WriteFooter(QIODevice &stream) override;

private:
    /// One FIELD element with the column's values, one per ROW. The values are kept end to end in
    /// one text (a million small texts would cost an allocation each).
    struct TColumn
    {
        TField *Field = nullptr; // the dataset's
        QString AttrName;
        std::vector<std::pair<QString, QString>> Attributes; // of the FIELD element, in order
        QString Text;                                        // the values of all rows, end to end
        std::vector<qsizetype> Ends;                         // per row, where its value ends in Text
        std::vector<bool> Nulls;                             // per row, whether it has no value (no attribute)

        void Append(const std::optional<QString> &value);
        /// The value of row r over Text (valid until Text changes); null for NULL.
        QString Value(size_t r) const;
    };

    /// Re-encodes every column holding a character XML cannot carry.
    void EncodeInvalidColumns();
    std::optional<QString> ValueOf(TField *field);
    void Save(QIODevice &stream);

    bool FStarted = false;
    std::vector<TColumn> FColumns;
    size_t FRowCount = 0;
    std::vector<std::optional<QString>> FRow; // the record being read
    QByteArray FBytes;
    QString FScratch;
};

/// Every record and visible data field of the dataset into the file (created or replaced).
void ExportDataSetToXML(TDataSet *dataSet, const QString &fileName, bool includeBlobs);

} // namespace Tallowin
