/*
 * Collects a dataset's records column by column in memory and writes them as a single XML document
 * at the end. WriteHeader chooses the columns and their FIELD attributes, WriteRecord reads a
 * record through ValueOf and appends it to the columns, and WriteFooter has unfit columns
 * re-encoded before Save writes everything. The steps share FColumns and FRowCount: each column
 * must hold one end and one NULL flag for every counted row. BeginExport has to come first, since
 * the footer writes nothing without it.
 */
#include "transfer/TXMLExporter.h"

#include "datasets/TDLDataSet.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ExportValues_p.h"

#include <QScopeGuard>
#include <QXmlStreamWriter>

namespace Tallowin {

using namespace ExportValues;

namespace {

/// What the FIELD element of a type says; an empty FieldType leaves the type out.
struct TPacketType
{
    QLatin1StringView FieldType;
    QLatin1StringView SubType;
    // Asks WriteHeader for a WIDTH attribute holding the field's Size().
    bool HasWidth = false;
};

TPacketType PacketType(TFieldType type)
{
    using FT = TFieldType;
    using L = QLatin1StringView;
    switch (type) {
    case FT::ftString:
    case FT::ftWideString:
        return {L("string"), L(), true};
    case FT::ftInteger:
        return {L("i4"), L(), false};
    case FT::ftLargeint:
        return {L("i8"), L(), false};
    case FT::ftBoolean:
        return {L("boolean"), L(), false};
    case FT::ftFloat:
        return {L("r8"), L(), false};
    case FT::ftCurrency:
        return {L("r8"), L("Money"), false};
    case FT::ftDate:
        return {L("date"), L(), false};
    case FT::ftTime:
        return {L("time"), L(), false};
    case FT::ftDateTime:
        return {L("dateTime"), L(), false};
    case FT::ftMemo:
    case FT::ftWideMemo:
        return {L("bin.hex"), L("Text"), false};
    case FT::ftBlob:
        return {L("bin.base64"), L("TypedBinary"), false};
    case FT::ftGraphic:
        return {L("bin.base64"), L("Graphics"), false};
    case FT::ftGuid:
        return {L("uuid"), L(), false};
    // The empty FieldType returned here is what WriteHeader tests to skip the column.
    default:
        return {};
    }
}

/// TAB, LF, CR and U+0020 to U+FFFD, by UTF-16 code unit.
bool IsXMLText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Surrogates (D800 to DFFF) lie below FFFD and pass one by one, paired or not; a lone one
        // surfaces only as the writer's error in Save. U+0001 and U+FFFE fail.
        if (u < 0x20 ? (u != 0x09 && u != 0x0A && u != 0x0D) : u > 0xFFFD)
            return false;
    }
    return true;
}

bool IsAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

} // namespace

// A NULL adds no characters but still an end and a flag, which keeps Ends and Nulls at one entry
// per row. The values "ab", NULL and "c" give Text "abc", Ends 2, 2, 3 and Nulls false, true,
// false.
void TXMLExporter::TColumn::Append(const std::optional<QString> &value)
{
    if (value)
        Text += *value;
    Ends.push_back(Text.size());
    Nulls.push_back(!value);
}

QString TXMLExporter::TColumn::Value(size_t r) const
{
    if (Nulls[r])
        return QString();
    // A value starts where the row before it ended: with Ends 2, 2, 3, row 2 runs from 2 to 3.
    const qsizetype start = r == 0 ? 0 : Ends[r - 1];
    // An empty value must stay a non-null text.
    if (Ends[r] == start)
        return QStringLiteral("");
    // Points into Text instead of copying, which spares an allocation per value; the callers here
    // use the result at once, before Text is replaced.
    return QString::fromRawData(Text.constData() + start, Ends[r] - start);
}

QString TXMLExporter::MakeAttrName(const QString &fieldName, const QStringList &taken)
{
    QString base = fieldName;
    // Works by UTF-16 unit, so a character outside the basic plane becomes two underscores.
    for (QChar &c : base) {
        if (!IsAsciiLetterOrDigit(c))
            c = u'_';
    }
    QString name = base;
    // The counter goes onto base, not onto the last try. With "UNIT_PRICE" and "Unit_Price1"
    // taken, the field "Unit Price" first gives "Unit_Price", then "Unit_Price1", and settles on
    // "Unit_Price2".
    for (int counter = 1; taken.contains(name, Qt::CaseInsensitive); ++counter)
        name = base + QString::number(counter);
    return name;
}

void TXMLExporter::BeginExport(QIODevice &stream)
{
    Q_UNUSED(stream);
    FColumns.clear();
    FRowCount = 0;
    // Lets WriteFooter write a document; without it the footer returns at once.
    FStarted = true;
}

void TXMLExporter::WriteHeader(QIODevice &stream)
{
    Q_UNUSED(stream);
    QStringList taken;
    for (TField *field : ExportFields()) {
        const TFieldType type = field->DataType();
        const TPacketType packet = PacketType(type);
        if (!IsCSVSupportedType(type) || packet.FieldType.isEmpty() || (IsBlobType(type) && !IncludeBlobs()))
            continue;
        TColumn column;
        column.Field = field;
        column.AttrName = MakeAttrName(field->FieldName(), taken);
        // Only exported columns reach this point, so a skipped field uses up no name.
        taken.push_back(column.AttrName);
        column.Attributes.emplace_back(QStringLiteral("fieldtype"), packet.FieldType);
        column.Attributes.emplace_back(QStringLiteral("attrname"), column.AttrName);
        if (field->FieldName() != column.AttrName)
            column.Attributes.emplace_back(QStringLiteral("fieldname"), field->FieldName());
        if (packet.HasWidth)
            column.Attributes.emplace_back(QStringLiteral("WIDTH"), QString::number(field->Size()));
        if (!packet.SubType.isEmpty())
            column.Attributes.emplace_back(QStringLiteral("SUBTYPE"), packet.SubType);
        FColumns.push_back(std::move(column));
    }
}

// The text of the field's current value, or nullopt for NULL. What the dataset reports as
// suspicious is taken first, as Base64 of its bytes or as its text, and only then does the field's
// type decide the conversion.
std::optional<QString> TXMLExporter::ValueOf(TField *field)
{
    TDLDataSet *dl = DLDataSet();
    if (field->IsNull())
        return std::nullopt;
    if (dl != nullptr) {
        if (dl->SuspiciousValueAsBytes(field, FBytes))
            return Base64WithLineBreaks(FBytes);
        if (dl->SuspiciousValueAsText(field, FScratch))
            return FScratch;
    }
    const TFieldType type = field->DataType();
    if (IsBlobType(type)) {
        if (dl != nullptr)
            dl->RequestFullData(field);
        // NULL is tested again after the full data was requested, so a value that is NULL by then
        // gets no attribute instead of an empty one.
        if (field->IsNull())
            return std::nullopt;
        return Base64WithLineBreaks(field->AsBytes());
    }
    // Exact on any locale, where the field's text has 15 digits and the locale's separator.
    if (IsDoubleType(type))
        return ShortestDoubleText(field->AsFloat());
    return field->AsString();
}

void TXMLExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(stream);
    Q_UNUSED(recordNumber);
    // The row joins the document only once every value is read, so a failure leaves whole rows.
    FRow.clear();
    for (const TColumn &column : FColumns)
        FRow.push_back(ValueOf(column.Field));
    // FRow[i] belongs to FColumns[i], as the loop above filled FRow in column order.
    for (size_t i = 0; i < FColumns.size(); ++i)
        FColumns[i].Append(FRow[i]);
    // Raised only after every column has its entry, because Save and EncodeInvalidColumns index
    // Nulls and Ends up to this count.
    ++FRowCount;
}

// One unfit character in a single row re-encodes the whole column, since the encoding attribute
// sits on the FIELD element and speaks for all its rows.
void TXMLExporter::EncodeInvalidColumns()
{
    for (TColumn &column : FColumns) {
        // NULLs add nothing to the text, so the text holds exactly the characters of the values.
        if (IsXMLText(column.Text))
            continue;
        TColumn encoded;
        for (size_t r = 0; r < FRowCount; ++r) {
            if (column.Nulls[r])
                encoded.Append(std::nullopt);
            else
                encoded.Append(Base64WithLineBreaks(column.Value(r).toUtf8()));
        }
        // Nulls stays as it is: the rows keep their order and a NULL remains a NULL. The temporary
        // column has no Field, AttrName or Attributes, so it cannot replace the old one whole.
        column.Text = std::move(encoded.Text);
        column.Ends = std::move(encoded.Ends);
        column.Attributes.emplace_back(QStringLiteral("encoding"), QStringLiteral("base64"));
    }
}

void TXMLExporter::Save(QIODevice &stream)
{
    // QXmlStreamWriter's own declaration says encoding="UTF-8"; the packet's says "utf-8".
    WriteBytes(stream, QByteArrayLiteral("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"));
    QXmlStreamWriter writer(&stream);
    writer.setAutoFormatting(false);
    writer.writeStartElement(QStringLiteral("DATAPACKET"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    writer.writeStartElement(QStringLiteral("METADATA"));
    writer.writeStartElement(QStringLiteral("FIELDS"));
    for (const TColumn &column : FColumns) {
        // The writer keeps an empty element's tag open for attributes until the next element or
        // end is written, so FIELD and ROW need no end call.
        writer.writeEmptyElement(QStringLiteral("FIELD"));
        for (const auto &[name, value] : column.Attributes)
            writer.writeAttribute(name, value);
    }
    // Closes FIELDS, then METADATA.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("ROWDATA"));
    const QString row = QStringLiteral("ROW");
    for (size_t r = 0; r < FRowCount; ++r) {
        writer.writeEmptyElement(row);
        for (const TColumn &column : FColumns) {
            // A NULL leaves its attribute out, while an empty value writes an empty one; a record
            // of NULLs alone is still a bare ROW, which keeps the row count.
            if (!column.Nulls[r])
                writer.writeAttribute(column.AttrName, column.Value(r));
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    // The writer drops what it cannot encode (a lone surrogate) and what the device refuses, and
    // only says so here.
    if (writer.hasError()) {
        const QString reason = stream.errorString().isEmpty()
                                   ? QStringLiteral("A value holds a character that UTF-8 cannot encode.")
                                   : stream.errorString();
        throw ECustomException(QStringLiteral("Cannot write the XML document. %1").arg(reason));
    }
}

void TXMLExporter::WriteFooter(QIODevice &stream)
{
    if (!FStarted)
        return;
    // Cleared before any work, so a second call writes nothing even when this one throws.
    FStarted = false;
    // Frees the collected values on both ways out, including an exception from Save.
    const auto release = qScopeGuard([this] {
        FColumns.clear();
        FRowCount = 0;
    });
    // Has to precede Save, which writes the FIELD attributes ahead of the rows and so must already
    // know which columns are encoded.
    EncodeInvalidColumns();
    Save(stream);
}

void ExportDataSetToXML(TDataSet *dataSet, const QString &fileName, bool includeBlobs)
{
    TXMLExporter exporter;
    // Both settings come before Export, because WriteHeader consults IncludeBlobs while choosing
    // the columns.
    exporter.SetDataSet(dataSet);
    exporter.SetIncludeBlobs(includeBlobs);
    exporter.Export(fileName);
}

} // namespace Tallowin
